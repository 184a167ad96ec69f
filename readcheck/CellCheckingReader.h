#pragma once

#include <vtkPolyDataReader.h>
#include <vtkSmartPointer.h>

#include <functional>
#include <string>

class vtkCellArray;
struct CellSection;

// The legacy reader, reading a file section by section as the toolkit's own reader does, except
// that each cell list is judged from its own numbers before it becomes a cell array. The toolkit
// turns a list into cells by walking its counts, so a list whose counts run past its end makes
// that walk read past the list, and a list that declares one thing and holds another gives cells
// nobody wrote. A list that does not hold together stops the reading, and `cellFault` says what is
// wrong with it:
// - in the legacy layout every count is at least 0, and the counts with their ids fill exactly
//   the size the list declares, in exactly the number of cells it declares;
// - in the layout of offsets and connectivity the offsets start at 0, never go back, and end at
//   the connectivity's size.
// It keeps the toolkit reader's class name, so that every message names the reader as before.
class CellCheckingReader : public vtkPolyDataReader {
public:
    static CellCheckingReader* New();
    CellCheckingReader(const CellCheckingReader&) = delete;
    CellCheckingReader& operator=(const CellCheckingReader&) = delete;

    // What is wrong with the first cell list that does not hold together ("the polygon cells do
    // not add up to the size the list declares"); empty when every list read holds together.
    const std::string& cellFault() const { return fault; }

    // Tells whether an error or a warning has been reported since the reading began: a list
    // whose numbers were read with a warning (too few of them) is not judged, as the numbers it
    // lacks were never written, nor made into cells.
    void setProblemsReported(std::function<bool()> reported) { problemsReported = reported; }

    int ReadMeshSimple(const std::string& fileName, vtkDataObject* output) override;

protected:
    CellCheckingReader() = default;
    ~CellCheckingReader() override = default;

private:
    // Reads the sections of polygonal data, up to the point or cell data that ends them. False
    // when the reading stopped on an error, with nothing more to say.
    bool readSections(vtkPolyData* output);
    // Reads one cell list, in the file's layout; false when it cannot be read or does not hold
    // together, with the reason given.
    bool readCells(const CellSection& section, vtkSmartPointer<vtkCellArray>& cells);
    bool readLegacyCells(const CellSection& section, vtkSmartPointer<vtkCellArray>& cells);
    bool readOffsetCells(const CellSection& section, vtkSmartPointer<vtkCellArray>& cells);

    std::string fault;
    std::function<bool()> problemsReported;
};
