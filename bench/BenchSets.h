#pragma once

// The two kinds of scattered-point file that the clipping and user-action benchmarks draw,
// binary legacy .vtk files written at start-up: "random", scattered points in 10 × 5 × 2 with
// values from 0.5 to 100 (large glyphs that overlap), and "survey", points in 30 × 38 × 5 with
// values from 1.1 to 14.3 (small glyphs against the box). Each comes with the planes a data set
// loads it with, two boxes around its glyphs whose +x face cuts the data at 40 % and at 60 % of
// its width, and a camera that looks at all of it.

#include <vtkSmartPointer.h>

#include <QString>

#include <array>
#include <map>
#include <string>
#include <vector>

class BenchWindow;
class QTemporaryDir;
class vtkPlanes;
class vtkRenderer;

namespace benchsets {

using Box = std::array<double, 6>;

struct Subject {
    QString path;
    vtkSmartPointer<vtkPlanes> loadPlanes;
    Box boxes[2];
    std::array<double, 3> focus, eye;
};

// Writes the file of `set` with `points` points into `dir`, and loads it once through `window`
// to learn the planes a data set computes for it and the bounds of its glyphs at the program's
// default scales.
Subject makeSubject(const std::string& set, int points, const QTemporaryDir& dir,
                    BenchWindow& window);

// The subject of each set at each point count: set -> points -> subject.
using Subjects = std::map<std::string, std::map<int, Subject>>;
Subjects makeSubjects(const std::vector<std::string>& sets, const std::vector<int>& counts,
                      const QTemporaryDir& dir, BenchWindow& window);

// Points the renderer's camera at the subject.
void setCamera(vtkRenderer* renderer, const Subject& subject);

} // namespace benchsets
