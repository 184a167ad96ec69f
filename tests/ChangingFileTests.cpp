// A file that changes while it is added: another program rewrites it in place, cuts it short or
// removes it between the file check and the program's own reading, or keeps rewriting it all
// through the add. The data set shows what the check accepted, or the failure text; never a
// crash, never numbers the check did not see. Each add runs in a process of its own
// (scatterview-addprobe), so that a crash is a failed test, not the end of the suite; a stand-in
// check (scatterview-standin-check) changes the file at the moment that matters.
#include "DataSet.h"
#include "DataSetTestSupport.h"
#include "TestSupport.h"

#include <vtkAlgorithm.h>
#include <vtkGlyph3D.h>
#include <vtkPolyData.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <atomic>
#include <fcntl.h>
#include <optional>
#include <thread>
#include <unistd.h>

using namespace testing_support;

namespace {

const char* header = "# vtk DataFile Version 3.0\nchanging\nASCII\nDATASET POLYDATA\n";

// Three points with a value each.
const QByteArray valid = QByteArray(header) +
                         "POINTS 3 float\n0 0 0\n1 2 3\n4 5 6\nVERTICES 3 6\n1 0\n1 1\n1 2\n"
                         "POINT_DATA 3\nSCALARS value float 1\nLOOKUP_TABLE default\n1 2 4\n";
const QString validNumbers = " [0.000000...4.000000, 0.000000...5.000000, 0.000000...6.000000] "
                             "[1.000000...4.000000]";
// Two other points with other values.
const QByteArray otherValid = QByteArray(header) +
                              "POINTS 2 float\n10 10 10\n20 20 20\nPOINT_DATA 2\n"
                              "SCALARS value float 1\nLOOKUP_TABLE default\n7 9\n";
// The legacy reader dies on this cell list, shorter than its header says.
const QByteArray crashing = QByteArray(header) + "VERTICES 1 2\n1\n";
// A sphere glyph has 50 points.
const qint64 sphereGlyphPoints = 3 * 50;
const QString failureNumbers = " [1.000000...-1.000000, 1.000000...-1.000000, "
                               "1.000000...-1.000000] [0.000000...1.000000]";

// What one add in a process of its own showed, and how that process ended.
struct Add {
    bool crashed = false;
    int exitCode = 0;
    QString description;
    qint64 glyphPoints = -1;
    QString errors;
};

Add addInItsOwnProcess(const QString& path, const QProcessEnvironment& environment) {
    QProcess probe;
    probe.setProcessEnvironment(environment);
    probe.start(QStringLiteral(SCATTERVIEW_ADDPROBE_PATH),
                {QStringLiteral("--check"), QStringLiteral(SCATTERVIEW_STANDIN_CHECK_PATH), path});
    Add add;
    if (!probe.waitForFinished(120000)) {
        probe.kill();
        probe.waitForFinished();
        add.crashed = true;
        add.errors = QStringLiteral("the add did not end");
        return add;
    }
    add.crashed = probe.exitStatus() == QProcess::CrashExit;
    add.exitCode = probe.exitCode();
    const QStringList lines = QString::fromLocal8Bit(probe.readAllStandardOutput()).split('\n');
    if (lines.size() >= 2) {
        add.description = lines.at(0);
        add.glyphPoints = lines.at(1).toLongLong();
    }
    add.errors = QString::fromLocal8Bit(probe.readAllStandardError());
    return add;
}

// The numbers of a description: what follows the path.
QString numbersOf(const QString& description, const QString& path) {
    return description.startsWith(path) ? description.mid(path.size()) : description;
}

} // namespace

// The file changes once, right after the check has read it and before the program reads it.
TEST(ChangingFiles, TheDataSetShowsWhatTheCheckAccepted) {
    QTemporaryDir dir;
    const QString otherPath = dir.filePath("other.bytes");
    const QString crashingPath = dir.filePath("crashing.bytes");
    const QString halfPath = dir.filePath("half.bytes");
    ASSERT_TRUE(writeFile(otherPath, otherValid));
    ASSERT_TRUE(writeFile(crashingPath, crashing));
    ASSERT_TRUE(writeFile(halfPath, valid.left(valid.size() / 2)));
    struct Case {
        const char* name;
        QByteArray checked;  // the file as the check reads it
        QString rewrittenAs; // the bytes it has afterwards, or empty: removed
        QString numbers;     // what the data set must show
        qint64 glyphPoints;
    };
    const Case cases[] = {
        {"rewritten as a file the reader dies on", valid, crashingPath, validNumbers,
         sphereGlyphPoints},
        {"cut to its first half", valid, halfPath, validNumbers, sphereGlyphPoints},
        {"rewritten with other numbers", valid, otherPath, validNumbers, sphereGlyphPoints},
        {"removed", valid, QString(), validNumbers, sphereGlyphPoints},
        {"refused, then rewritten as a valid file", crashing, otherPath, failureNumbers, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = dir.filePath(QString::fromLatin1(c.name).replace(' ', '-') + ".vtk");
        ASSERT_TRUE(writeFile(path, c.checked));
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("SCATTERVIEW_STANDIN_REWRITE"), c.rewrittenAs);
        const Add add = addInItsOwnProcess(path, environment);
        EXPECT_FALSE(add.crashed) << "the add crashed\n" << add.errors.toStdString();
        EXPECT_EQ(add.exitCode, 0) << add.errors.toStdString();
        EXPECT_EQ(add.description, path + c.numbers);
        EXPECT_EQ(add.glyphPoints, c.glyphPoints);
        // The stand-in did change the file.
        EXPECT_EQ(QFile::exists(path), !c.rewrittenAs.isEmpty());
    }
}

// Once added, the data set holds what it read: running its reader again reads neither the file,
// which has changed since, nor the copy the check read, which is gone.
TEST(ChangingFiles, TheFileIsReadOnceAndItsCopyIsFreedAfterTheAdd) {
    QTemporaryDir dir;
    const QString path = dir.filePath("read-once.vtk");
    ASSERT_TRUE(writeFile(path, valid));
    const auto dataSet = loadDataSet(path);
    ASSERT_NE(dataSet, nullptr);
    EXPECT_EQ(dataSet->description(), path + validNumbers);

    // No copy of the file is left open.
    for (const QFileInfo& descriptor : QDir(QStringLiteral("/proc/self/fd")).entryInfoList())
        EXPECT_FALSE(descriptor.symLinkTarget().contains(QLatin1String("scatterview-snapshot")))
            << descriptor.filePath().toStdString();

    ASSERT_TRUE(writeFile(path, otherValid));
    vtkAlgorithm* reader = dataSet->glyph()->GetInputAlgorithm(0, 0)->GetInputAlgorithm(0, 0);
    ASSERT_TRUE(reader->IsA("vtkPolyDataReader"));
    reader->Modified();
    dataSet->glyph()->Update();
    auto* points = vtkPolyData::SafeDownCast(reader->GetOutputDataObject(0));
    ASSERT_NE(points, nullptr);
    double bounds[6];
    points->GetBounds(bounds);
    EXPECT_EQ(points->GetNumberOfPoints(), 3);
    EXPECT_EQ(bounds[1], 4.0);
    EXPECT_EQ(dataSet->glyph()->GetOutput()->GetNumberOfPoints(), sphereGlyphPoints);
}

// A writer rewrites the file in place every 2 ms, alternately whole and as a file the reader
// dies on, each time in two writes, while files are added. Whatever an add met, it shows
// exactly what adding the very bytes its check read shows: their numbers or the failure text.
TEST(ChangingFiles, AWriterRewritingTheFileWhileItIsAddedNeverCrashesOrShowsUncheckedNumbers) {
    QTemporaryDir dir;
    const QString path = dir.filePath("rewritten.vtk");
    // More points than the small file, so that a read takes long enough to be overtaken.
    QByteArray whole = QByteArray(header) + "POINTS 2000 float\n";
    for (int i = 0; i < 2000; ++i)
        whole += QByteArray::number(i % 37) + ' ' + QByteArray::number(i % 11) + ' ' +
                 QByteArray::number(i % 5) + '\n';
    whole += "POINT_DATA 2000\nSCALARS value float 1\nLOOKUP_TABLE default\n";
    for (int i = 0; i < 2000; ++i)
        whole += QByteArray::number(1 + i % 13) + '\n';
    ASSERT_TRUE(writeFile(path, whole));

    std::atomic<bool> stop{false};
    std::thread writer([&] {
        const QByteArray encoded = QFile::encodeName(path);
        for (int round = 0; !stop; ++round) {
            const QByteArray& bytes = round % 2 ? crashing : whole;
            const int file = open(encoded.constData(), O_WRONLY | O_TRUNC | O_CLOEXEC);
            if (file >= 0) {
                const int half = bytes.size() / 2;
                bool written = write(file, bytes.constData(), half) == half;
                written = written && write(file, bytes.constData() + half, bytes.size() - half) ==
                                         bytes.size() - half;
                close(file);
                if (!written)
                    break;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
    });

    const int adds = 16;
    std::vector<Add> seen;
    for (int i = 0; i < adds; ++i) {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("SCATTERVIEW_STANDIN_KEEP"),
                           dir.filePath(QStringLiteral("checked-%1.bytes").arg(i)));
        seen.push_back(addInItsOwnProcess(path, environment));
    }
    stop = true;
    writer.join();

    for (int i = 0; i < adds; ++i) {
        SCOPED_TRACE(i);
        const Add& add = seen[static_cast<size_t>(i)];
        ASSERT_FALSE(add.crashed) << "the add crashed\n" << add.errors.toStdString();
        ASSERT_EQ(add.exitCode, 0) << add.errors.toStdString();
        // The bytes the check read, added again now that nothing changes them.
        const QString checked = dir.filePath(QStringLiteral("checked-%1.vtk").arg(i));
        ASSERT_TRUE(
            QFile::rename(dir.filePath(QStringLiteral("checked-%1.bytes").arg(i)), checked));
        const auto reference = loadDataSet(checked);
        ASSERT_NE(reference, nullptr);
        EXPECT_EQ(numbersOf(add.description, path), numbersOf(reference->description(), checked));
    }
}
