// scatterview-addprobe [--check PROGRAM] PATH
//
// Adds one data set the way the window does (init with the open panel choosing PATH) in a
// process of its own, so that a test can count a crash instead of dying of it, and prints its
// description and the number of glyph points it draws, a line each. With --check, PROGRAM runs
// as the file check.
#include "DataSet.h"
#include "OpenPanel.h"
#include "ReadGuard.h"

#include <vtkGlyph3D.h>
#include <vtkLogger.h>
#include <vtkPolyData.h>

#include <QCoreApplication>
#include <QStringList>

#include <cstdio>

int main(int argc, char** argv) {
    QCoreApplication application(argc, argv);
    QStringList arguments = QCoreApplication::arguments().mid(1);
    if (arguments.size() == 3 && arguments.front() == QLatin1String("--check")) {
        ReadGuard::setCheckProgram(arguments.at(1));
        arguments = arguments.mid(2);
    }
    if (arguments.size() != 1) {
        std::fprintf(stderr, "usage: scatterview-addprobe [--check PROGRAM] PATH\n");
        return 2;
    }
    vtkLogger::SetStderrVerbosity(vtkLogger::VERBOSITY_OFF);
    const QString path = arguments.front();
    platform::OpenPanel::setRunner(
        [&path](const platform::OpenPanel&) { return QStringList{path}; });
    DataSet dataSet;
    if (!dataSet.init())
        return 3;
    dataSet.glyph()->Update();
    std::printf("%s\n%lld\n", dataSet.description().toLocal8Bit().constData(),
                static_cast<long long>(dataSet.glyph()->GetOutput()->GetNumberOfPoints()));
    return 0;
}
