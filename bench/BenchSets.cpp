/*
 * Makes each benchmark subject by writing a scattered-point file and loading it once through the
 * program's window. That load copies the planes its data set computes and the bounds of its
 * glyphs, then the data set is removed again. The two boxes and the camera follow from those
 * bounds and from the set's size.
 */
#include "BenchSets.h"

#include "BenchWindow.h"
#include "DataSet.h"
#include "ScatterFile.h"

#include <vtkActor.h>
#include <vtkCamera.h>
#include <vtkPlanes.h>
#include <vtkRenderer.h>

#include <QTemporaryDir>

#include <algorithm>

namespace benchsets {

Subject makeSubject(const std::string& set, int points, const QTemporaryDir& dir,
                    BenchWindow& window) {
    // Any set other than "survey" takes the random set's size and values.
    const bool survey = set == "survey";
    const std::array<double, 3> size =
        survey ? std::array<double, 3>{30, 38, 5} : std::array<double, 3>{10, 5, 2};
    Subject subject;
    subject.path = scatterfile::writeScatterFile(
        dir.filePath(QStringLiteral("%1-%2.vtk").arg(QString::fromStdString(set)).arg(points)),
        points, size, {0, 0, 0}, survey ? 1.1 : 0.5, survey ? 14.3 : 100);
    DataSet* dataSet = window.add(subject.path);
    subject.loadPlanes = vtkSmartPointer<vtkPlanes>::New();
    // The planes' arrays are held by reference, so they outlive the data set removed below.
    subject.loadPlanes->SetPoints(dataSet->planes()->GetPoints());
    subject.loadPlanes->SetNormals(dataSet->planes()->GetNormals());
    double glyphs[6];
    dataSet->glyphActor()->GetBounds(glyphs);
    window.removeAll();
    for (int k = 0; k < 2; ++k) {
        Box& box = subject.boxes[k];
        std::copy(glyphs, glyphs + 6, box.begin());
        // Only the +x face moves: a random set 10 wide gets faces at 4 and 6, and a survey 30 wide
        // gets faces at 12 and 18.
        box[1] = size[0] * (k == 0 ? 0.4 : 0.6);
    }
    // z counts five times because of the program's default z stretch; for a survey the focus is
    // (15, 19, 12.5), the reach 38 and the eye (37.8, -41.8, 58.1).
    subject.focus = {size[0] / 2, size[1] / 2, size[2] * 5 / 2};
    const double reach = std::max({size[0], size[1], size[2] * 5});
    subject.eye = {subject.focus[0] + 0.6 * reach, subject.focus[1] - 1.6 * reach,
                   subject.focus[2] + 1.2 * reach};
    return subject;
}

Subjects makeSubjects(const std::vector<std::string>& sets, const std::vector<int>& counts,
                      const QTemporaryDir& dir, BenchWindow& window) {
    Subjects subjects;
    for (const std::string& set : sets)
        for (int points : counts)
            subjects[set][points] = makeSubject(set, points, dir, window);
    return subjects;
}

void setCamera(vtkRenderer* renderer, const Subject& subject) {
    vtkCamera* camera = renderer->GetActiveCamera();
    camera->SetFocalPoint(subject.focus.data());
    camera->SetPosition(subject.eye.data());
    camera->SetViewUp(0, 0, 1);
}

} // namespace benchsets
