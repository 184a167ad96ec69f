#include "SnapshotReader.h"

#include "FileSnapshot.h"

#include <vtkObjectFactory.h>
#include <vtkPolyData.h>

vtkStandardNewMacro(SnapshotReader);

SnapshotReader::SnapshotReader() : held(vtkSmartPointer<vtkPolyData>::New()) {}

SnapshotReader::~SnapshotReader() = default;

void SnapshotReader::read(const FileSnapshot& snapshot) {
    snapshotName = snapshot.name().toStdString();
    // Whatever the reader held of an earlier read is not what this snapshot holds.
    Modified();
    Update();
    snapshotName.clear();
}

int SnapshotReader::ReadMeshSimple(const std::string& /*fileName*/, vtkDataObject* output) {
    if (snapshotName.empty()) {
        output->ShallowCopy(held);
        return 1;
    }
    const int read = Superclass::ReadMeshSimple(snapshotName, output);
    held->ShallowCopy(output);
    return read;
}
