/*
 * Checks one file. `check` routes the toolkit's errors and warnings into a `Report` through a
 * `ReportingOutputWindow`, then reads the file with `CellCheckingReader`. The reader drops arrays
 * read after any problem, by asking the report. When reading raised nothing, `checkData` inspects
 * the output for empty geometry, non-finite values, mismatched array lengths and cells naming
 * missing points. Only a file with no problem gets a Clean line.
 */
#include "ReadCheck.h"

#include "CellCheckingReader.h"
#include "ReadCheckReport.h"

#include <vtkCellArray.h>
#include <vtkCellData.h>
#include <vtkDataArray.h>
#include <vtkDoubleArray.h>
#include <vtkFloatArray.h>
#include <vtkLogger.h>
#include <vtkNew.h>
#include <vtkObjectFactory.h>
#include <vtkOutputWindow.h>
#include <vtkPointData.h>
#include <vtkPoints.h>
#include <vtkPolyData.h>
#include <vtkSmartPointer.h>

#include <cmath>
#include <new>
#include <string>
#include <utility>

namespace {

using ReadCheckReport::Kind;

// Messages past this many are counted, not written: a bad file can make the reader repeat one
// complaint for every line.
constexpr int maxMessages = 100;

// Writes the report's lines. The reader names the file by the name it opened; the report names
// it as the user knows it.
class Report {
public:
    Report(std::FILE* out, std::string source, std::string name)
        : out(out), source(std::move(source)), name(std::move(name)) {}

    // Every non-clean message marks the report as having problems, even one past the cap that is
    // not written. Clean lines are neither capped nor counted.
    void write(Kind kind, const std::string& text) {
        if (kind != Kind::Clean)
            problems = true;
        if (kind != Kind::Clean && ++messages > maxMessages)
            return;
        const std::string line = ReadCheckReport::line(kind, named(text));
        std::fwrite(line.data(), 1, line.size(), out);
        std::fflush(out);
    }

    void finish() {
        if (messages > maxMessages)
            write(Kind::Warning, std::to_string(messages - maxMessages) + " more messages");
    }

    bool problems = false;

private:
    // Replaces every occurrence of the reader's name with the user's. The search resumes after the
    // inserted text, so a user name containing the reader's name is not rewritten again.
    std::string named(std::string text) const {
        if (source.empty() || source == name)
            return text;
        for (size_t at = text.find(source); at != std::string::npos;
             at = text.find(source, at + name.size()))
            text.replace(at, source.size(), name);
        return text;
    }

    std::FILE* out;
    const std::string source;
    const std::string name;
    int messages = 0;
};

// Takes the toolkit's errors and warnings into the report instead of showing them.
class ReportingOutputWindow : public vtkOutputWindow {
public:
    static ReportingOutputWindow* New();
    vtkTypeMacro(ReportingOutputWindow, vtkOutputWindow)

        void DisplayText(const char* text) override {
        // Messages that arrive before `report` is set are ignored, as are types other than errors
        // and warnings.
        if (!report || !text)
            return;
        switch (GetCurrentMessageType()) {
        case MESSAGE_TYPE_ERROR:
            report->write(Kind::Error, text);
            break;
        case MESSAGE_TYPE_WARNING:
        case MESSAGE_TYPE_GENERIC_WARNING:
            report->write(Kind::Warning, text);
            break;
        default:
            break;
        }
    }

    Report* report = nullptr;

protected:
    ReportingOutputWindow() { PromptUserOff(); }
};

vtkStandardNewMacro(ReportingOutputWindow);

template <class T> vtkIdType nonFinite(const T* values, vtkIdType count) {
    vtkIdType bad = 0;
    for (vtkIdType i = 0; i < count; ++i)
        if (!std::isfinite(values[i]))
            ++bad;
    return bad;
}

// How many of the array's values are not finite numbers; integers always are.
vtkIdType nonFinite(vtkDataArray* array) {
    // Only float and double arrays are scanned, through their raw values. Every component of every
    // tuple is scanned, and any other type counts as 0.
    if (auto* floats = vtkFloatArray::FastDownCast(array))
        return nonFinite(floats->GetPointer(0), floats->GetNumberOfValues());
    if (auto* doubles = vtkDoubleArray::FastDownCast(array))
        return nonFinite(doubles->GetPointer(0), doubles->GetNumberOfValues());
    return 0;
}

void checkArrays(vtkDataSetAttributes* attributes, vtkIdType expected, const char* where,
                 const std::string& path, Report& report) {
    for (int i = 0; i < attributes->GetNumberOfArrays(); ++i) {
        vtkDataArray* array = attributes->GetArray(i);
        if (!array)
            continue;
        const std::string name = array->GetName() ? array->GetName() : "(unnamed)";
        // Each array must hold one tuple per point, or per cell for cell data.
        if (array->GetNumberOfTuples() != expected)
            report.write(Kind::Error, path + ": the " + where + " array " + name + " has " +
                                          std::to_string(array->GetNumberOfTuples()) +
                                          " values for " + std::to_string(expected) + " " + where +
                                          "s");
        if (const vtkIdType bad = nonFinite(array))
            report.write(Kind::Error, path + ": " + std::to_string(bad) + " values of the " +
                                          where + " array " + name + " are not finite numbers");
    }
}

void checkCells(vtkCellArray* cells, vtkIdType points, const char* kind, const std::string& path,
                Report& report) {
    vtkDataArray* connectivity = cells ? cells->GetConnectivityArray() : nullptr;
    // No cells of this kind, or none with ids, leaves nothing to check.
    if (!connectivity || connectivity->GetNumberOfValues() == 0)
        return;
    double range[2];
    connectivity->GetRange(range, 0);
    // Ids must lie in [0, points). With 4 points, an id of 4 or of -1 is reported.
    if (range[0] < 0 || range[1] >= static_cast<double>(points))
        report.write(Kind::Error, path + ": " + kind + " cells name points the file does not hold");
}

void checkData(vtkPolyData* data, const std::string& path, Report& report) {
    const vtkIdType points = data->GetNumberOfPoints();
    // Without points the remaining checks would say nothing new, so they are skipped.
    if (points == 0) {
        report.write(Kind::Error, path + ": the file holds no points");
        return;
    }
    if (vtkDataArray* coordinates = data->GetPoints()->GetData())
        if (const vtkIdType bad = nonFinite(coordinates))
            report.write(Kind::Error, path + ": " + std::to_string(bad) +
                                          " point coordinates are not finite numbers");
    checkArrays(data->GetPointData(), points, "point", path, report);
    checkArrays(data->GetCellData(), data->GetNumberOfCells(), "cell", path, report);
    checkCells(data->GetVerts(), points, "vertex", path, report);
    checkCells(data->GetLines(), points, "line", path, report);
    checkCells(data->GetPolys(), points, "polygon", path, report);
    checkCells(data->GetStrips(), points, "strip", path, report);
}

} // namespace

namespace ReadCheck {

bool check(const std::string& source, const std::string& path, std::FILE* out) {
    Report report(out, source, path);
    // Silences the logger on standard error, so the messages reach the report only through the
    // window.
    vtkLogger::SetStderrVerbosity(vtkLogger::VERBOSITY_OFF);
    vtkNew<ReportingOutputWindow> window;
    window->report = &report;
    vtkOutputWindow::SetInstance(window);

    try {
        vtkNew<CellCheckingReader> reader;
        reader->SetFileName(source.c_str());
        // Captures `report` by reference. The reader lives only inside the try block, within the
        // report's lifetime.
        reader->setProblemsReported([&report] { return report.problems; });
        reader->Update();
        if (!reader->cellFault().empty())
            report.write(Kind::Error, path + ": " + reader->cellFault());
        // The output is inspected only when reading raised nothing, since a failed read may leave
        // partial data.
        if (!report.problems) {
            if (vtkPolyData* data = reader->GetOutput())
                checkData(data, path, report);
            else
                report.write(Kind::Error, path + ": the reader gave no data");
        }
    } catch (const std::bad_alloc&) {
        // Thrown when a declared size asks for more memory than can be had, as in the legacy cell
        // buffer.
        report.write(Kind::Error, path + ": reading the file needs more memory than a file of its "
                                         "size can fill");
    }
    report.finish();
    // Unsets the window before it and the report go out of scope.
    vtkOutputWindow::SetInstance(nullptr);
    if (report.problems)
        return false;
    report.write(Kind::Clean, path);
    return true;
}

} // namespace ReadCheck
