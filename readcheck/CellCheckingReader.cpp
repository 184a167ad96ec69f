/*
 * Reads legacy polygonal data files section by section, checking every cell list before it becomes
 * a cell array. `ReadMeshSimple` reads the header and the dataset keyword, then hands the polydata
 * sections to `readSections`, which walks keywords until point or cell data. Each cell list goes
 * through `readCells`, which picks the legacy or the offsets layout by file version and checks the
 * numbers with `legacyFault` or `offsetsFault`. A failed check leaves its reason in `fault` and
 * stops the reading. Every path of `ReadMeshSimple` returns 1, so failures surface only as toolkit
 * messages and `cellFault`.
 */
#include "CellCheckingReader.h"

#include <vtkCellArray.h>
#include <vtkDataArray.h>
#include <vtkFieldData.h>
#include <vtkObjectFactory.h>
#include <vtkPolyData.h>

#include <cstring>
#include <string>
#include <vector>

// One kind of cell list: the keyword that opens it in a file, and what its cells are called.
struct CellSection {
    const char* keyword; // in lower case
    const char* kind;
    const char* readError; // the reader's message for a list it cannot read
    // The `vtkPolyData` member that stores the finished cell array as cells of this kind.
    void (vtkPolyData::*set)(vtkCellArray*);
};

namespace {

// Matched by prefix. No keyword begins another, so at most one entry matches a line.
const CellSection cellSections[] = {
    {"vertices", "vertex", "Error reading vertices.", &vtkPolyData::SetVerts},
    {"lines", "line", "Error reading lines.", &vtkPolyData::SetLines},
    {"polygons", "polygon", "Error reading polygons.", &vtkPolyData::SetPolys},
    {"triangle_strips", "strip", "Error reading triangle_strips.", &vtkPolyData::SetStrips},
};

// Prefix test: a line "polygons 2 9" matches the keyword "polygons".
bool startsWith(const char* line, const char* keyword) {
    return std::strncmp(line, keyword, std::strlen(keyword)) == 0;
}

// What is wrong with a list in the legacy layout, each cell a count and that many ids, of
// `declared` cells: nothing (empty) when it holds together.
std::string legacyFault(const std::vector<int>& numbers, vtkIdType declared) {
    // Walks the list one cell at a time. `cells` is counted in the loop's increment, so it ends as
    // the number of whole cells walked. An empty list walks no cell and holds together only when
    // it declares 0.
    const vtkIdType size = static_cast<vtkIdType>(numbers.size());
    vtkIdType cells = 0;
    for (vtkIdType at = 0; at < size; ++cells) {
        const int count = numbers[static_cast<size_t>(at)];
        if (count < 0)
            return "cells hold a negative count";
        // A cell takes 1 + count slots of the size - at that remain. For example, {3, 0, 1, 2, 2,
        // 3, 4} (size 7) walks a 3-cell to at 4, then a 2-cell to at 7: two cells. {3, 0, 1}
        // fails, since 3 >= 3 - 0.
        if (count >= size - at)
            return "cells do not add up to the size the list declares";
        at += 1 + count;
    }
    if (cells != declared)
        return "list declares " + std::to_string(declared) + " cells but holds " +
               std::to_string(cells);
    return {};
}

// What is wrong with the offsets of a list in the layout of offsets and connectivity: nothing
// (empty) when they start at 0, never go back and end at the connectivity's size. Read as
// doubles, which hold every offset exactly up to any size a file can reach.
std::string offsetsFault(vtkDataArray* offsets, vtkIdType connectivitySize) {
    // For two cells of 3 and 4 points, offsets are {0, 3, 7} with a connectivity of 7. The offsets
    // thus number one more than the cells.
    double previous = 0;
    for (vtkIdType i = 0; i < offsets->GetNumberOfTuples(); ++i) {
        const double offset = offsets->GetComponent(i, 0);
        if (i == 0 && offset != 0)
            return "offsets do not start at 0";
        // Written negated, so a NaN offset also counts as going back.
        if (!(offset >= previous))
            return "offsets go back";
        previous = offset;
    }
    // `previous` now holds the last offset, or 0 when there are no offsets.
    if (previous != static_cast<double>(connectivitySize))
        return "offsets do not end at the size of the connectivity";
    return {};
}

} // namespace

vtkStandardNewMacro(CellCheckingReader);

int CellCheckingReader::ReadMeshSimple(const std::string& fileName, vtkDataObject* dataObject) {
    // Cleared on each read, so a reader used again reports only the current file's fault.
    fault.clear();
    vtkPolyData* output = vtkPolyData::SafeDownCast(dataObject);
    if (!OpenVTKFile(fileName.c_str()) || !ReadHeader(fileName.c_str()))
        return 1;
    char line[256];
    if (!ReadString(line)) {
        vtkErrorMacro(<< "Data file ends prematurely!");
        CloseVTKFile();
        return 1;
    }
    LowerCase(line);
    if (startsWith(line, "dataset")) {
        if (!ReadString(line)) {
            vtkErrorMacro(<< "Data file ends prematurely!");
            CloseVTKFile();
            return 1;
        }
        if (!startsWith(LowerCase(line), "polydata")) {
            vtkErrorMacro(<< "Cannot read dataset type: " << line);
            CloseVTKFile();
            return 1;
        }
        if (!readSections(output))
            return 1;
        if (!output->GetPoints())
            vtkWarningMacro(<< "No points read!");
        if (!(output->GetVerts() || output->GetLines() || output->GetPolys() ||
              output->GetStrips()))
            vtkWarningMacro(<< "No topology read!");
    } else if (startsWith(line, "cell_data") || startsWith(line, "point_data")) {
        // The line begins with "cell_data" or "point_data", so its first letter tells which.
        const bool cellData = line[0] == 'c';
        vtkWarningMacro(<< "No geometry defined in data file!");
        vtkIdType count = 0;
        if (!Read(&count)) {
            vtkErrorMacro(<< (cellData ? "Cannot read cell data!" : "Cannot read point data!"));
            CloseVTKFile();
            return 1;
        }
        // Without geometry there is nothing to hold the count against, unlike in `readSections`.
        if (cellData)
            ReadCellData(output, count);
        else
            ReadPointData(output, count);
    } else {
        vtkErrorMacro(<< "Unrecognized keyword: " << line);
    }
    CloseVTKFile();
    return 1;
}

bool CellCheckingReader::readSections(vtkPolyData* output) {
    // The point count read at "points", later held against a point data count. It stays 0 when the
    // file has no points section.
    vtkIdType points = 0;
    char line[256];
    while (ReadString(line)) {
        LowerCase(line);
        if (startsWith(line, "field")) {
            vtkFieldData* field = ReadFieldData();
            if (!field) {
                vtkErrorMacro(<< "Cannot read field data!");
                CloseVTKFile();
                return false;
            }
            // `SetFieldData` takes its own reference; `Delete` drops the one `ReadFieldData`
            // handed over.
            output->SetFieldData(field);
            field->Delete();
            continue;
        }
        if (startsWith(line, "points")) {
            if (!Read(&points)) {
                vtkErrorMacro(<< "Cannot read number of points!");
                CloseVTKFile();
                return false;
            }
            ReadPointCoordinates(output, points);
            continue;
        }
        const CellSection* section = nullptr;
        for (const CellSection& candidate : cellSections)
            if (startsWith(line, candidate.keyword))
                section = &candidate;
        if (section) {
            vtkSmartPointer<vtkCellArray> cells;
            // A list that was read but does not hold together leaves its reason in `fault` and
            // gets no toolkit error here. Any other failure reports the section's `readError`.
            if (!readCells(*section, cells)) {
                if (fault.empty())
                    vtkErrorMacro(<< section->readError);
                CloseVTKFile();
                return false;
            }
            (output->*section->set)(cells);
            continue;
        }
        const bool cellData = startsWith(line, "cell_data");
        if (cellData || startsWith(line, "point_data")) {
            vtkIdType count = 0;
            if (!Read(&count)) {
                vtkErrorMacro(<< (cellData ? "Cannot read cell data!" : "Cannot read point data!"));
                CloseVTKFile();
                return false;
            }
            // Cell data must match the cells of every kind read so far, taken together.
            if (count != (cellData ? output->GetNumberOfCells() : points)) {
                vtkErrorMacro(<< "Number of " << (cellData ? "cells" : "points")
                              << " don't match number data values!");
                CloseVTKFile();
                return false;
            }
            if (cellData)
                ReadCellData(output, count);
            else
                ReadPointData(output, count);
            // The first point or cell data section ends the walk; no further keywords are read
            // here.
            return true;
        }
        // Any keyword not handled above stops the reading.
        vtkErrorMacro(<< "Unrecognized keyword: " << line);
        CloseVTKFile();
        return false;
    }
    // Reaching the file's end without point or cell data still counts as success.
    return true;
}

bool CellCheckingReader::readCells(const CellSection& section,
                                   vtkSmartPointer<vtkCellArray>& cells) {
    // Files of major version 5 and up keep cells as offsets and connectivity; earlier ones use the
    // count-and-ids layout. The version is the one the header gave.
    return FileMajorVersion >= 5 ? readOffsetCells(section, cells)
                                 : readLegacyCells(section, cells);
}

bool CellCheckingReader::readLegacyCells(const CellSection& section,
                                         vtkSmartPointer<vtkCellArray>& cells) {
    vtkIdType declared = 0;
    vtkIdType size = 0;
    if (!(Read(&declared) && Read(&size)))
        return false;
    if (size < 0) {
        fault = std::string("the ") + section.kind + " list declares a negative size";
        return false;
    }
    // Sized from the file's own figure. A huge size can throw `std::bad_alloc`, which
    // `ReadCheck::check` catches.
    std::vector<int> numbers(static_cast<size_t>(size));
    if (!ReadCellsLegacy(size, numbers.data()))
        return false;
    const std::string wrong = legacyFault(numbers, declared);
    if (!wrong.empty()) {
        fault = std::string("the ") + section.kind + " " + wrong;
        return false;
    }
    // Widened to `vtkIdType`, the id type `ImportLegacyFormat` takes.
    const std::vector<vtkIdType> ids(numbers.begin(), numbers.end());
    cells = vtkSmartPointer<vtkCellArray>::New();
    // Only reached after `legacyFault` has confirmed that walking the counts stays inside `size`.
    cells->ImportLegacyFormat(ids.data(), size);
    return true;
}

bool CellCheckingReader::readOffsetCells(const CellSection& section,
                                         vtkSmartPointer<vtkCellArray>& cells) {
    vtkIdType offsetsSize = 0;
    vtkIdType connectivitySize = 0;
    if (!(Read(&offsetsSize) && Read(&connectivitySize))) {
        vtkErrorMacro("Error while reading cell array header.");
        return false;
    }
    // With no offsets there are no cells. The arrays are not read, and the connectivity size is
    // not checked.
    if (offsetsSize < 1) {
        cells = vtkSmartPointer<vtkCellArray>::New();
        return true;
    }
    if (connectivitySize < 0) {
        fault = std::string("the ") + section.kind + " list declares a negative size";
        return false;
    }
    // Each array: its keyword, its type, its values.
    auto readArray = [this](const char* keyword, vtkIdType size, const char* headerError,
                            const char* dataError) -> vtkSmartPointer<vtkDataArray> {
        // The first string must be exactly the keyword; the second names the value type.
        char buffer[256];
        if (!ReadString(buffer) || std::strcmp(LowerCase(buffer, 256), keyword) != 0 ||
            !ReadString(buffer)) {
            vtkErrorMacro(<< headerError);
            return nullptr;
        }
        LowerCase(buffer, 256);
        // Reads `size` values of one component each.
        vtkAbstractArray* read = ReadArray(buffer, size, 1);
        // An array cut short comes back all the same, with the values it lacks never written;
        // the reader only warns.
        if (read && problemsReported && problemsReported()) {
            read->Delete();
            read = nullptr;
        }
        if (!read) {
            vtkErrorMacro(<< dataError);
            return nullptr;
        }
        // The smart pointer takes its own reference before `Delete` drops `ReadArray`'s. When the
        // downcast fails, `Delete` frees the array.
        vtkSmartPointer<vtkDataArray> values = vtkDataArray::SafeDownCast(read);
        read->Delete();
        if (!values)
            vtkErrorMacro("Offsets and connectivity arrays must subclass vtkDataArray.");
        return values;
    };
    const vtkSmartPointer<vtkDataArray> offsets =
        readArray("offsets", offsetsSize, "Error reading cell array offset header.",
                  "Error reading cell array offset data.");
    if (!offsets)
        return false;
    const vtkSmartPointer<vtkDataArray> connectivity =
        readArray("connectivity", connectivitySize, "Error reading cell array connectivity header.",
                  "Error reading cell array connectivity data.");
    if (!connectivity)
        return false;
    // Held against the number of connectivity values actually read, not the declared size.
    const std::string wrong = offsetsFault(offsets, connectivity->GetNumberOfValues());
    if (!wrong.empty()) {
        fault = std::string("the ") + section.kind + " " + wrong;
        return false;
    }
    cells = vtkSmartPointer<vtkCellArray>::New();
    // The result of `SetData` becomes the result of the read.
    return cells->SetData(offsets, connectivity);
}
