// Files the reader cannot read completely and correctly. Each still gives a data set, one that
// shows the failure text and no glyphs; the reason is in the toolkit's message window; nothing
// of the file was read into the program; and loading it never crashes the program or holds it
// beyond the check's time limit. A hand-made corpus first, then a fixed-seed mutation run over
// the sample files, where every mutant gives either the failure text or its true contents.
#include "BasicVTKView.h"
#include "DataSet.h"
#include "DataSetTestSupport.h"
#include "DocumentController.h"
#include "MyDocument.h"
#include "ProcessFigures.h"
#include "ReadGuard.h"
#include "SourceFile.h"
#include "TestSupport.h"
#include "ToolkitOutputWindow.h"
#include "ui_MyDocument.h"

#include <vtkAlgorithm.h>
#include <vtkFloatArray.h>
#include <vtkNew.h>
#include <vtkPointData.h>
#include <vtkPoints.h>
#include <vtkPolyData.h>
#include <vtkPolyDataReader.h>
#include <vtkPolyDataWriter.h>
#include <vtkSphereSource.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <random>
#include <sys/stat.h>
#include <unistd.h>

using namespace testing_support;

namespace {

const QString unreadBounds = " [1.000000...-1.000000, 1.000000...-1.000000, 1.000000...-1.000000] "
                             "[0.000000...1.000000]";

QString examplePath(const QString& name) {
    return QStringLiteral(SCATTERVIEW_EXAMPLES) + QLatin1Char('/') + name;
}

QByteArray contents(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QString write(const QTemporaryDir& dir, const QString& name, const QByteArray& bytes) {
    const QString path = dir.filePath(name);
    if (!writeFile(path, bytes))
        ADD_FAILURE() << "cannot write " << path.toStdString();
    return path;
}

// The first stage of the data set's pipeline: the reader when the file was read, a producer of
// empty data when it was not.
vtkAlgorithm* pipelineHead(const DataSet& dataSet) {
    vtkAlgorithm* transform = dataSet.glyph()->GetInputAlgorithm(0, 0);
    return transform->GetInputAlgorithm(0, 0);
}

vtkIdType glyphPoints(const DataSet& dataSet) {
    dataSet.glyph()->Update();
    return dataSet.glyph()->GetOutput()->GetNumberOfPoints();
}

// One load through the window's way of making a data set, with the time it took and what the
// message window showed meanwhile.
struct Load {
    std::shared_ptr<DataSet> dataSet;
    qint64 ms = 0;
    QString messages;
};

Load load(const QString& path) {
    platform::ToolkitOutputWindow* output = platform::ToolkitOutputWindow::install();
    Load result;
    QElapsedTimer clock;
    clock.start();
    result.dataSet = loadDataSet(path);
    result.ms = clock.elapsed();
    result.messages = output->text();
    return result;
}

// A hang shows as a load far beyond the check's own limit.
qint64 hangBound(const QString& path) {
    return ReadGuard::timeLimitMs(QFileInfo(path).size()) + 10000;
}

// The failure: the failure text, no glyphs, the reader never run on the file here, and a message.
void expectFailedRead(const Load& loaded, const QString& path) {
    ASSERT_NE(loaded.dataSet, nullptr);
    const DataSet& dataSet = *loaded.dataSet;
    EXPECT_EQ(dataSet.description(), path + unreadBounds);
    EXPECT_FALSE(pipelineHead(dataSet)->IsA("vtkPolyDataReader"))
        << "the file was read in the program";
    EXPECT_EQ(glyphPoints(dataSet), 0);
    EXPECT_FALSE(loaded.messages.isEmpty()) << "no message for the user";
    EXPECT_LT(loaded.ms, hangBound(path));
}

// The numbers written in a text file, as 32-bit floats: every bound and every end of the
// scalar range of a file read correctly is one of them.
std::vector<float> numbersIn(const QByteArray& text) {
    std::vector<float> numbers;
    static const QRegularExpression number(
        QStringLiteral("[-+]?(\\d+\\.?\\d*|\\.\\d+)([eE][-+]?\\d+)?"));
    auto it = number.globalMatch(QString::fromLatin1(text));
    while (it.hasNext())
        numbers.push_back(it.next().captured(0).toFloat());
    return numbers;
}

const char* header = "# vtk DataFile Version 3.0\nhand-made\nASCII\nDATASET POLYDATA\n";

QByteArray withHeader(const char* body) {
    return QByteArray(header) + body;
}

// A small valid file: three points, three vertices, one scalar each.
const char* validBody = "POINTS 3 float\n0 0 0\n1 2 3\n4 5 6\nVERTICES 3 6\n1 0\n1 1\n1 2\n"
                        "POINT_DATA 3\nSCALARS value float 1\nLOOKUP_TABLE default\n1 2 4\n";

// The valid file written by the toolkit in binary, and the offset of its first point.
QByteArray binaryFile(const QTemporaryDir& dir, int* firstPoint) {
    const QString ascii = write(dir, "valid-ascii.vtk", withHeader(validBody));
    vtkNew<vtkPolyDataReader> reader;
    reader->SetFileName(QFile::encodeName(ascii).constData());
    reader->Update();
    vtkNew<vtkPolyDataWriter> writer;
    writer->SetInputData(reader->GetOutput());
    writer->SetFileTypeToBinary();
    writer->WriteToOutputStringOn();
    writer->Write();
    const QByteArray bytes(writer->GetOutputString(),
                           static_cast<int>(writer->GetOutputStringLength()));
    const int points = bytes.indexOf("POINTS");
    *firstPoint = bytes.indexOf('\n', points) + 1;
    return bytes;
}

} // namespace

TEST(BadFiles, EveryFileOfTheCorpusGivesTheFailureTextAndAMessage) {
    QTemporaryDir dir;
    int firstPoint = 0;
    const QByteArray binary = binaryFile(dir, &firstPoint);
    QByteArray binaryNan = binary;
    const float nan = std::nanf("");
    QByteArray nanBytes(reinterpret_cast<const char*>(&nan), 4);
    std::reverse(nanBytes.begin(), nanBytes.end()); // the format is big-endian
    binaryNan.replace(firstPoint + 4, 4, nanBytes);
    // A field of 200 000 arrays: the reader looks each name up among those before it, so this
    // 4 MB file would take it minutes.
    QByteArray slowField =
        withHeader("POINTS 1 float\n0 0 0\nPOINT_DATA 1\nFIELD FieldData 200000\n");
    for (int k = 0; k < 200000; ++k)
        slowField += "a" + QByteArray::number(k) + " 1 1 float\n0\n";
    const QByteArray plumes = contents(examplePath("two-plumes.vtk"));
    const int plumeVertices = plumes.indexOf("VERTICES");
    const int plumeScalars = plumes.indexOf("LOOKUP_TABLE");

    struct Case {
        const char* name;
        QByteArray bytes;
        const char* message; // a part of what the message window shows, or null for any
    };
    const Case cases[] = {
        // The reader crashes on these (its process ends on a signal).
        {"cell list shorter than its header", withHeader("VERTICES 1 2\n1\n"),
         "Error reading ascii cell data"},
        {"two-plumes cut inside its vertices", plumes.left(plumeVertices + 40), nullptr},
        {"cell longer than its list",
         withHeader("POINTS 1 float\n0 0 0\nPOLYGONS 1 1\n2000000000\n"), nullptr},
        {"cell of 1000 points in a list of 1",
         withHeader("POINTS 1 float\n0 0 0\nPOLYGONS 1 1\n1000\n"), nullptr},
        {"FIELD where the points should be", withHeader("FIELD FieldData 1\n"), nullptr},
        // Declared sizes no file of this size can fill.
        {"a hundred million points declared, one given",
         withHeader("POINTS 100000000 float\n0 0 0\n"), nullptr},
        {"two thousand million components",
         withHeader("POINTS 1 float\n0 0 0\nPOINT_DATA 1\nSCALARS value float 2000000000\n"
                    "LOOKUP_TABLE default\n1\n"),
         nullptr},
        {"two thousand million field arrays",
         withHeader("POINTS 1 float\n0 0 0\nFIELD FieldData 2000000000\n"), nullptr},
        {"100 points declared, 6 given",
         withHeader("POINTS 100 float\n0 0 0\n1 1 1\n2 2 2\n3 3 3\n4 4 4\n5 5 5\n"),
         "Error reading ascii data"},
        {"3 scalars declared, 2 given",
         withHeader("POINTS 3 float\n0 0 0\n1 2 3\n4 5 6\nPOINT_DATA 3\nSCALARS value float 1\n"
                    "LOOKUP_TABLE default\n1 2\n"),
         "Error reading ascii data"},
        {"a field that takes minutes to read", slowField, "took longer than"},
        // Truncated.
        {"two-plumes cut inside its points", plumes.left(300), "Error reading ascii data"},
        {"two-plumes cut inside its scalars", plumes.left(plumeScalars + 40),
         "Error reading ascii data"},
        {"binary cut inside its points", binary.left(firstPoint + 20), nullptr},
        // Numbers that are none.
        {"nan among the points",
         withHeader("POINTS 2 float\n0 0 0\nnan 1 1\nPOINT_DATA 2\nSCALARS value float 1\n"
                    "LOOKUP_TABLE default\n1 2\n"),
         "Error reading ascii data"},
        {"inf among the scalars",
         withHeader("POINTS 2 float\n0 0 0\n1 1 1\nPOINT_DATA 2\nSCALARS value float 1\n"
                    "LOOKUP_TABLE default\n1 inf\n"),
         "Error reading ascii data"},
        {"binary nan among the points", binaryNan, "not finite numbers"},
        // Nothing to show.
        {"zero points", withHeader("POINTS 0 float\n"), "the file holds no points"},
        {"no points section", withHeader(""), "No points read"},
        {"empty file", QByteArray(), "Premature EOF"},
        {"not a legacy file", "hello\n", "Unrecognized file type"},
        {"unstructured grid",
         "# vtk DataFile Version 3.0\nt\nASCII\nDATASET UNSTRUCTURED_GRID\nPOINTS 1 float\n0 0 0\n",
         "Cannot read dataset type"},
        {"structured points",
         "# vtk DataFile Version 3.0\nt\nASCII\nDATASET STRUCTURED_POINTS\nDIMENSIONS 1 1 1\n",
         "Cannot read dataset type"},
        // Read without a complaint, yet not what it says.
        {"vertex of a point that does not exist",
         withHeader("POINTS 2 float\n0 0 0\n1 1 1\nVERTICES 1 2\n1 7\n"),
         "name points the file does not hold"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path =
            write(dir, QString::fromLatin1(c.name).replace(' ', '-') + ".vtk", c.bytes);
        const Load loaded = load(path);
        expectFailedRead(loaded, path);
        if (c.message) {
            EXPECT_TRUE(loaded.messages.contains(QLatin1String(c.message)))
                << loaded.messages.toStdString();
        }
    }
}

// What is not a regular file, or is not there, is refused before anything opens it: a FIFO
// would block the window until something wrote to it.
TEST(BadFiles, DirectoriesFifosDevicesAndMissingFilesAreFailedReads) {
    QTemporaryDir dir;
    const QString fifo = dir.filePath("fifo.vtk");
    ASSERT_EQ(mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    const QString directory = dir.filePath("directory.vtk");
    ASSERT_TRUE(QDir().mkpath(directory));
    const QString link = dir.filePath("link-to-fifo.vtk");
    ASSERT_TRUE(QFile::link(fifo, link));
    // The open panel gives only names of type vtk, so the device is reached through a link.
    const QString device = dir.filePath("device.vtk");
    ASSERT_TRUE(QFile::link(QStringLiteral("/dev/zero"), device));
    struct Case {
        QString path;
        const char* message;
    };
    const Case cases[] = {
        {fifo, "not a regular file"},
        {link, "not a regular file"},
        {directory, "not a regular file"},
        {device, "not a regular file"},
        {dir.filePath("missing.vtk"), "Unable to open file"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path.toStdString());
        const Load loaded = load(c.path);
        expectFailedRead(loaded, c.path);
        EXPECT_TRUE(loaded.messages.contains(QLatin1String(c.message)))
            << loaded.messages.toStdString();
    }
}

// A valid file next to the bad ones is read as ever, by the reader, to the last bit.
TEST(BadFiles, ValidFilesAreReadByTheReaderAsBefore) {
    QTemporaryDir dir;
    int firstPoint = 0;
    const QString ascii = write(dir, "valid.vtk", withHeader(validBody));
    const QString binary = write(dir, "valid-binary.vtk", binaryFile(dir, &firstPoint));
    for (const QString& path : {ascii, binary}) {
        SCOPED_TRACE(path.toStdString());
        const Load loaded = load(path);
        ASSERT_NE(loaded.dataSet, nullptr);
        EXPECT_EQ(loaded.dataSet->description(),
                  path + " [0.000000...4.000000, 0.000000...5.000000, 0.000000...6.000000] "
                         "[1.000000...4.000000]");
        vtkAlgorithm* head = pipelineHead(*loaded.dataSet);
        ASSERT_TRUE(head->IsA("vtkPolyDataReader"));
        EXPECT_EQ(loaded.messages, QString());

        // The same points and values as a reader of its own gives.
        vtkNew<vtkPolyDataReader> reference;
        reference->SetFileName(QFile::encodeName(path).constData());
        reference->Update();
        vtkPolyData* read = vtkPolyData::SafeDownCast(head->GetOutputDataObject(0));
        vtkPolyData* expected = reference->GetOutput();
        ASSERT_EQ(read->GetNumberOfPoints(), expected->GetNumberOfPoints());
        for (vtkIdType i = 0; i < read->GetNumberOfPoints(); ++i) {
            double a[3], b[3];
            read->GetPoint(i, a);
            expected->GetPoint(i, b);
            EXPECT_EQ(std::vector<double>(a, a + 3), std::vector<double>(b, b + 3)) << i;
            EXPECT_EQ(read->GetPointData()->GetScalars()->GetTuple1(i),
                      expected->GetPointData()->GetScalars()->GetTuple1(i));
        }
        EXPECT_GT(glyphPoints(*loaded.dataSet), 0);
    }
}

// Cell lists, judged from their own numbers: each cell a count and that many ids in the legacy
// layout (version 3.0), offsets into the ids in the newer one (version 5.1). Walking a list whose
// counts run past its end reads past it, so such a list never reaches the program; the file is
// refused with what is wrong with which list. Lists that hold together read as before.
namespace {

enum class Encoding { Ascii, Binary };

// The numbers one after another: as text on a line, or big-endian binary and a line break.
template <class T> QByteArray numbers(Encoding encoding, const std::vector<T>& values) {
    QByteArray bytes;
    for (const T value : values) {
        if (encoding == Encoding::Ascii) {
            bytes += QByteArray::number(value) + ' ';
            continue;
        }
        char raw[sizeof(T)];
        std::memcpy(raw, &value, sizeof(T));
        std::reverse(raw, raw + sizeof(T));
        bytes += QByteArray(raw, sizeof(T));
    }
    return bytes + '\n';
}

struct CellList {
    const char* name;
    int version; // 3: counts and ids, 5: offsets and connectivity
    const char* keyword;
    qint64 declared[2];        // cells and size (3); offsets and ids (5)
    std::vector<qint64> first; // the counts and ids (3); the offsets (5)
    std::vector<qint64> ids;   // the ids (5)
    const char* message; // what the message window shows (%1 the path), or null for a list that
                         // holds together
};

// The three points and values of the valid file around one cell list.
QByteArray cellFile(const CellList& list, Encoding encoding) {
    const bool ascii = encoding == Encoding::Ascii;
    QByteArray bytes = QByteArray("# vtk DataFile Version ") + (list.version == 3 ? "3.0" : "5.1") +
                       "\ncells\n" + (ascii ? "ASCII" : "BINARY") +
                       "\nDATASET POLYDATA\nPOINTS 3 float\n" +
                       numbers<float>(encoding, {0, 0, 0, 1, 2, 3, 4, 5, 6});
    bytes += QByteArray(list.keyword) + ' ' + QByteArray::number(list.declared[0]) + ' ' +
             QByteArray::number(list.declared[1]) + '\n';
    if (list.version == 3) {
        bytes += numbers(encoding, std::vector<qint32>(list.first.begin(), list.first.end()));
    } else {
        bytes += "OFFSETS vtktypeint64\n" + numbers(encoding, list.first);
        bytes += "CONNECTIVITY vtktypeint64\n" + numbers(encoding, list.ids);
    }
    return bytes + "POINT_DATA 3\nSCALARS value float 1\nLOOKUP_TABLE default\n" +
           numbers<float>(encoding, {1, 2, 4});
}

} // namespace

TEST(BadFiles, CellListsThatDoNotHoldTogetherAreRefusedWithWhatIsWrong) {
    const CellList lists[] = {
        {"vertices", 3, "VERTICES", {3, 6}, {1, 0, 1, 1, 1, 2}, {}, nullptr},
        {"a triangle", 3, "POLYGONS", {1, 4}, {3, 0, 1, 2}, {}, nullptr},
        {"a count past the size",
         3,
         "VERTICES",
         {1, 2},
         {2, 0},
         {},
         "%1: the vertex cells do not add up to the size the list declares"},
        {"a strip past the size",
         3,
         "TRIANGLE_STRIPS",
         {1, 3},
         {3, 0, 1},
         {},
         "%1: the strip cells do not add up to the size the list declares"},
        {"a negative count",
         3,
         "LINES",
         {1, 3},
         {-1, 0, 1},
         {},
         "%1: the line cells hold a negative count"},
        {"fewer cells than declared",
         3,
         "POLYGONS",
         {2, 4},
         {3, 0, 1, 2},
         {},
         "%1: the polygon list declares 2 cells but holds 1"},
        {"a negative size",
         3,
         "VERTICES",
         {1, -2},
         {},
         {},
         "%1: the vertex list declares a negative size"},
        {"offsets of a triangle", 5, "POLYGONS", {2, 3}, {0, 3}, {0, 1, 2}, nullptr},
        {"offsets of vertices", 5, "VERTICES", {4, 3}, {0, 1, 2, 3}, {0, 1, 2}, nullptr},
        {"offsets past the ids",
         5,
         "LINES",
         {2, 2},
         {0, 5},
         {0, 1},
         "%1: the line offsets do not end at the size of the connectivity"},
        {"offsets short of the ids",
         5,
         "TRIANGLE_STRIPS",
         {2, 4},
         {0, 3},
         {0, 1, 2, 0},
         "%1: the strip offsets do not end at the size of the connectivity"},
        {"offsets that go back",
         5,
         "POLYGONS",
         {4, 3},
         {0, 2, 1, 3},
         {0, 1, 2},
         "%1: the polygon offsets go back"},
        {"offsets that do not start at 0",
         5,
         "VERTICES",
         {3, 2},
         {1, 1, 2},
         {0, 1},
         "%1: the vertex offsets do not start at 0"},
    };
    QTemporaryDir dir;
    for (const CellList& list : lists) {
        for (const Encoding encoding : {Encoding::Ascii, Encoding::Binary}) {
            const QString name = QString::fromLatin1(list.name).replace(' ', '-') +
                                 (encoding == Encoding::Ascii ? "-ascii.vtk" : "-binary.vtk");
            SCOPED_TRACE(name.toStdString());
            const QString path = write(dir, name, cellFile(list, encoding));
            const Load loaded = load(path);
            if (list.message) {
                expectFailedRead(loaded, path);
                EXPECT_TRUE(
                    loaded.messages.contains(QString::fromLatin1(list.message).replace("%1", path)))
                    << loaded.messages.toStdString();
                continue;
            }
            ASSERT_NE(loaded.dataSet, nullptr);
            EXPECT_EQ(loaded.dataSet->description(),
                      path + " [0.000000...4.000000, 0.000000...5.000000, 0.000000...6.000000] "
                             "[1.000000...4.000000]");
            EXPECT_TRUE(pipelineHead(*loaded.dataSet)->IsA("vtkPolyDataReader"));
            EXPECT_EQ(loaded.messages, QString());
        }
    }
}

// A file is judged before it is copied: one that is not a legacy file whatever its size, and
// one larger than the memory the machine has, are refused at once, having read next to nothing
// of them. Both are sparse, so they take no disk; copying them would read every byte.
TEST(BadFiles, HugeFilesAreRefusedBeforeTheyAreCopied) {
    using processfigures::figure;
    const qint64 gib = qint64(1) << 30;
    const qint64 machine = figure("/proc/meminfo", "MemTotal") * 1024;
    ASSERT_GT(machine, 0);
    struct Case {
        const char* name;
        QByteArray start;
        qint64 size;
        QString message;
    };
    const Case cases[] = {
        {"zeros.vtk", QByteArray(), 3 * gib, QStringLiteral("Unrecognized file type")},
        {"larger-than-memory.vtk", withHeader("POINTS 1 float\n0 0 0\n"), machine + gib,
         QStringLiteral("(%1 bytes), more than the").arg(machine + gib)},
    };
    QTemporaryDir dir;
    // What any add takes the first time (the message window, the pipeline's classes) is taken
    // here, by a small file that is refused the same way.
    load(write(dir, "small.vtk", "hello\n"));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = write(dir, c.name, c.start);
        ASSERT_EQ(truncate(QFile::encodeName(path).constData(), c.size), 0);
        // The peak of resident memory starts again from here.
        ASSERT_TRUE(processfigures::resetPeakResident());
        const qint64 residentBefore = figure("/proc/self/status", "VmRSS");
        const qint64 readBefore = figure("/proc/self/io", "rchar");

        const Load loaded = load(path);
        const qint64 read = figure("/proc/self/io", "rchar") - readBefore;
        const qint64 peakKb = figure("/proc/self/status", "VmHWM") - residentBefore;

        expectFailedRead(loaded, path);
        EXPECT_TRUE(loaded.messages.contains(c.message)) << loaded.messages.toStdString();
        EXPECT_LT(read, 1 << 20) << "bytes read while the file was added";
        EXPECT_LT(peakKb, 10 * 1024) << "kB of memory taken while the file was added";
        // A copy takes seconds: 3 GB took 5 to 11 s.
        EXPECT_LT(loaded.ms, 3000);
        RecordProperty(std::string(c.name) + " ms", static_cast<int>(loaded.ms));
        RecordProperty(std::string(c.name) + " peak kB", static_cast<int>(peakKb));
    }
}

// A file that grows while it is copied, past the memory there was for it when it was judged,
// is not copied beyond that: the copy stops one byte past its limit and gives no snapshot.
TEST(BadFiles, ACopyStopsPastItsLimit) {
    QTemporaryDir dir;
    const QString path = write(dir, "thousand.vtk", QByteArray(1000, 'x'));
    SourceFile file;
    QString error;
    ASSERT_TRUE(file.open(path, &error)) << error.toStdString();
    FileSnapshot snapshot;
    EXPECT_EQ(snapshot.take(file, path, 999, &error), FileSnapshot::Outcome::PastLimit);
    EXPECT_FALSE(snapshot.isTaken());
    ASSERT_EQ(snapshot.take(file, path, 1000, &error), FileSnapshot::Outcome::Taken);
    EXPECT_EQ(snapshot.size(), 1000);
}

// The check runs the toolkit on its one thread, whatever the machine: a stand-in around it ends
// it the moment it starts a thread, on a file whose cells the toolkit's parallel loops go over.
TEST(BadFiles, TheCheckStartsNoThread) {
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "the address sanitizer watches the check's memory from a thread of its own";
#elif !defined(__x86_64__)
    GTEST_SKIP() << "the stand-in forbids threads on x86-64 only";
#else
    constexpr int count = 100000;
    QByteArray points = "POINTS " + QByteArray::number(count) + " float\n";
    QByteArray vertices =
        "VERTICES " + QByteArray::number(count) + ' ' + QByteArray::number(2 * count) + '\n';
    QByteArray values = "POINT_DATA " + QByteArray::number(count) +
                        "\nSCALARS value float 1\nLOOKUP_TABLE default\n";
    for (int i = 0; i < count; ++i) {
        points += QByteArray::number(i % 97) + ' ' + QByteArray::number(i % 89) + ' ' +
                  QByteArray::number(i % 7) + '\n';
        vertices += "1 " + QByteArray::number(i) + '\n';
        values += QByteArray::number(1 + i % 50) + '\n';
    }
    QTemporaryDir dir;
    const QString path =
        write(dir, "many-vertices.vtk", withHeader("") + points + vertices + values);
    const QString previous =
        ReadGuard::setCheckProgram(QStringLiteral(SCATTERVIEW_STANDIN_CHECK_PATH));
    qputenv("SCATTERVIEW_STANDIN_NO_THREADS", "1");
    const Load loaded = load(path);
    qunsetenv("SCATTERVIEW_STANDIN_NO_THREADS");
    ReadGuard::setCheckProgram(previous);

    ASSERT_NE(loaded.dataSet, nullptr);
    EXPECT_TRUE(pipelineHead(*loaded.dataSet)->IsA("vtkPolyDataReader"))
        << loaded.messages.toStdString();
    EXPECT_EQ(loaded.messages, QString());
    EXPECT_EQ(glyphPoints(*loaded.dataSet) % count, 0);
    EXPECT_GT(glyphPoints(*loaded.dataSet), 0);
#endif
}

// A check that has not started within its start-up limit is refused for that, not for slow
// reading.
TEST(BadFiles, ACheckThatDoesNotStartIsReportedAsSuch) {
    QTemporaryDir dir;
    const QString stalled = dir.filePath("stalled-check");
    ASSERT_TRUE(writeFile(stalled, "#!/bin/sh\nexec sleep 60\n"));
    ASSERT_TRUE(QFile::setPermissions(stalled, QFile::ReadOwner | QFile::ExeOwner));
    const QString path = write(dir, "valid.vtk", withHeader(validBody));
    const QString previous = ReadGuard::setCheckProgram(stalled);
    const int previousLimit = ReadGuard::setStartupLimitMs(300);
    const Load loaded = load(path);
    ReadGuard::setStartupLimitMs(previousLimit);
    ReadGuard::setCheckProgram(previous);

    expectFailedRead(loaded, path);
    EXPECT_TRUE(loaded.messages.contains(path + ": the file check did not start within 0.3 s"))
        << loaded.messages.toStdString();
    EXPECT_FALSE(loaded.messages.contains("took longer")) << loaded.messages.toStdString();
}

// Through the window: a bad file joins the list like any other, and switched on it draws no
// glyph; the message window has come forward with the reason.
TEST(BadFiles, ABadFileJoinsTheListAndDrawsNothing) {
    auto controller = makeDocumentController();
    MyDocument* document = openDocumentWindow(*controller);
    Ui::MyDocument* ui = document->interface();
    platform::ToolkitOutputWindow* output = platform::ToolkitOutputWindow::install();
    QTemporaryDir dir;
    const QString path =
        write(dir, "short-cells.vtk", withHeader("POINTS 1 float\n0 0 0\nVERTICES 1 2\n1\n"));
    ScriptedOpenPanel panel({path});
    QTest::mouseClick(ui->addDataSetButton, Qt::LeftButton);

    ASSERT_EQ(document->dataSets()->size(), 1u);
    DataSet* dataSet = document->dataSets()->front().get();
    EXPECT_EQ(ui->dataSetList->model()->index(0, 0).data().toString(), "short-cells.vtk");
    EXPECT_EQ(ui->descriptionText->toPlainText(), path + unreadBounds);
    ASSERT_NE(output->window(), nullptr);
    EXPECT_TRUE(output->window()->isVisible());

    dataSet->setVisible(true);
    dataSet->setGlyphVisible(true);
    const QImage image = renderedImage(document->leftVTKView);
    int drawn = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (qGray(image.pixel(x, y)) > 10)
                ++drawn;
    EXPECT_EQ(drawn, 0);
}

// Mutants of the sample files, from a fixed seed: cut short, a byte changed, a line dropped or
// doubled, a number replaced by one that is no number or is out of all proportion. Each gives
// the failure text or what the file truly holds: bounds and a scalar range made of numbers
// written in it.
namespace {

enum class Mutation { Cut, Byte, DropLine, DoubleLine, Number };

struct MutationRun {
    const char* sample;
    Mutation mutation;
};

QByteArray mutate(const QByteArray& original, Mutation mutation, std::mt19937& random) {
    auto pick = [&random](int size) {
        return static_cast<int>(std::uniform_int_distribution<int>(0, size - 1)(random));
    };
    QByteArray bytes = original;
    QList<QByteArray> lines = original.split('\n');
    switch (mutation) {
    case Mutation::Cut:
        return bytes.left(pick(bytes.size()));
    case Mutation::Byte: {
        static const char replacements[] = "0123456789-+.eE xn\n\t\0\xff#";
        bytes[pick(bytes.size())] = replacements[pick(sizeof replacements - 1)];
        return bytes;
    }
    case Mutation::DropLine:
        lines.removeAt(pick(lines.size()));
        return lines.join('\n');
    case Mutation::DoubleLine: {
        const int at = pick(lines.size());
        lines.insert(at, lines[at]);
        return lines.join('\n');
    }
    case Mutation::Number: {
        static const char* numbers[] = {"nan",        "inf",   "-inf",        "-1",     "0",
                                        "2000000000", "1e300", "99999999999", "1e-320", "0x10"};
        static const QRegularExpression number(QStringLiteral("\\b\\d+(\\.\\d+)?\\b"));
        std::vector<std::pair<int, int>> places;
        auto it = number.globalMatch(QString::fromLatin1(bytes));
        while (it.hasNext()) {
            const auto match = it.next();
            places.emplace_back(match.capturedStart(), match.capturedLength());
        }
        const auto [at, length] = places[pick(static_cast<int>(places.size()))];
        bytes.replace(at, length, numbers[pick(sizeof numbers / sizeof *numbers)]);
        return bytes;
    }
    }
    return bytes;
}

void PrintTo(const MutationRun& run, std::ostream* out) {
    *out << run.sample << " mutation " << static_cast<int>(run.mutation);
}

class MutatedSamples : public ::testing::TestWithParam<MutationRun> {};

} // namespace

TEST_P(MutatedSamples, GiveTheFailureTextOrTheirTrueContents) {
    constexpr int mutants = 30;
    const MutationRun run = GetParam();
    const QByteArray original = contents(examplePath(run.sample));
    ASSERT_FALSE(original.isEmpty());
    std::mt19937 random(8u + 16u * static_cast<unsigned>(run.mutation) +
                        static_cast<unsigned>(original.size()));
    QTemporaryDir dir;
    int failed = 0;
    for (int k = 0; k < mutants; ++k) {
        const QByteArray bytes = mutate(original, run.mutation, random);
        const QString path = write(dir, QStringLiteral("mutant-%1.vtk").arg(k), bytes);
        SCOPED_TRACE(testing::Message() << "mutant " << k << ":\n" << bytes.left(4000).constData());
        const Load loaded = load(path);
        ASSERT_NE(loaded.dataSet, nullptr);
        EXPECT_LT(loaded.ms, hangBound(path));
        const QString description = loaded.dataSet->description();
        if (description == path + unreadBounds) {
            ++failed;
            EXPECT_FALSE(pipelineHead(*loaded.dataSet)->IsA("vtkPolyDataReader"));
            EXPECT_EQ(glyphPoints(*loaded.dataSet), 0);
            EXPECT_FALSE(loaded.messages.isEmpty());
            continue;
        }
        // Read: every number of the description is one the file holds.
        ASSERT_TRUE(pipelineHead(*loaded.dataSet)->IsA("vtkPolyDataReader"));
        const std::vector<float> written = numbersIn(bytes);
        vtkPolyData* read =
            vtkPolyData::SafeDownCast(pipelineHead(*loaded.dataSet)->GetOutputDataObject(0));
        double bounds[6], range[2];
        read->GetBounds(bounds);
        read->GetScalarRange(range);
        const double values[] = {bounds[0], bounds[1], bounds[2], bounds[3],
                                 bounds[4], bounds[5], range[0],  range[1]};
        for (double value : values) {
            EXPECT_TRUE(std::isfinite(value));
            if (!read->GetPointData()->GetScalars() && (value == range[0] || value == range[1]))
                continue;
            EXPECT_NE(std::find(written.begin(), written.end(), static_cast<float>(value)),
                      written.end())
                << value << " is not written in the file; " << description.toStdString();
        }
        vtkNew<vtkSphereSource> sphere;
        sphere->Update();
        EXPECT_EQ(glyphPoints(*loaded.dataSet),
                  read->GetNumberOfPoints() * sphere->GetOutput()->GetNumberOfPoints());
    }
    RecordProperty("failed reads", failed);
}

std::string mutationRunName(const ::testing::TestParamInfo<MutationRun>& info) {
    static const char* kinds[] = {"Cut", "Byte", "DropLine", "DoubleLine", "Number"};
    const bool plumes = QByteArray(info.param.sample).startsWith("two");
    return std::string(plumes ? "TwoPlumes" : "Survey") +
           kinds[static_cast<int>(info.param.mutation)];
}

INSTANTIATE_TEST_SUITE_P(Samples, MutatedSamples,
                         ::testing::Values(MutationRun{"two-plumes.vtk", Mutation::Cut},
                                           MutationRun{"two-plumes.vtk", Mutation::Byte},
                                           MutationRun{"two-plumes.vtk", Mutation::DropLine},
                                           MutationRun{"two-plumes.vtk", Mutation::DoubleLine},
                                           MutationRun{"two-plumes.vtk", Mutation::Number},
                                           MutationRun{"survey.vtk", Mutation::Cut},
                                           MutationRun{"survey.vtk", Mutation::Byte},
                                           MutationRun{"survey.vtk", Mutation::DropLine},
                                           MutationRun{"survey.vtk", Mutation::DoubleLine},
                                           MutationRun{"survey.vtk", Mutation::Number}),
                         mutationRunName);
