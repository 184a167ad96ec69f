#pragma once

#include <vtkPolyDataReader.h>
#include <vtkSmartPointer.h>

#include <string>

class FileSnapshot;
class vtkPolyData;

// The legacy reader, reading a file's bytes from a snapshot of them instead of the file itself.
// Its file name stays the file's. It reads the snapshot once, in `read`; should the pipeline ask
// it to run again later, it gives what it read then, and never opens the file or the name of a
// snapshot that is gone.
class SnapshotReader : public vtkPolyDataReader {
public:
    static SnapshotReader* New();
    vtkTypeMacro(SnapshotReader, vtkPolyDataReader)

        SnapshotReader(const SnapshotReader&) = delete;
    SnapshotReader& operator=(const SnapshotReader&) = delete;

    // Reads `snapshot` now, as the reader would read the file.
    void read(const FileSnapshot& snapshot);

    int ReadMeshSimple(const std::string& fileName, vtkDataObject* output) override;

protected:
    SnapshotReader();
    ~SnapshotReader() override;

private:
    std::string snapshotName; // set only while `read` runs
    vtkSmartPointer<vtkPolyData> held;
};
