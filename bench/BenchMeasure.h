#pragma once

// What the benchmarks that compare the program with a bare toolkit baseline share: memory and
// time measurements, the smallest figure of each measurement, the baseline's render window and
// the options they take.

#include <vtkNew.h>
#include <vtkRenderWindow.h>
#include <vtkRenderer.h>

#include <QString>

#include <chrono>
#include <map>
#include <string>
#include <vector>

namespace benchmeasure {

// Resident memory of the process, in MB, from the field of /proc/self/status ("VmRSS" now,
// "VmHWM" the peak since the last reset).
double statusMegabytes(const char* field);

// Starts a memory measurement: freed memory goes back to the system and the peak is reset.
// Returns the resident memory at the start.
double startMemory();
// The growth of the peak since `start`.
double peakSince(double start);

// Processor time of the whole process: every thread, the software rasteriser's included.
double processSeconds();

// Wall-clock and processor time from construction. On a machine shared with other work the
// processor time is the steadier measure of cost.
struct Stopwatch {
    std::chrono::steady_clock::time_point wall = std::chrono::steady_clock::now();
    double processor = processSeconds();
    double elapsed() const;
    double used() const { return processSeconds() - processor; }
};

// The smallest figure of each measurement, by path ("program" or "bare"), measure and point
// count.
using Figures = std::map<std::string, std::map<std::string, std::map<int, double>>>;
Figures& figures();
void record(const std::string& path, const std::string& measure, int points, double value);
// Records the stopwatch's wall-clock time under `measure` and its processor time under
// `measure` + " cpu"; returns the wall-clock time.
double recordTimes(const std::string& path, const std::string& measure, int points,
                   const Stopwatch& watch);

// Prints the smallest figure of each measure at each point count, program against bare, with
// their ratio (times in ms; measures named "... memory" in MB, described by `memory`), and
// their growth from 100 000 to 1 000 000 points when both were measured.
void printSummary(const std::vector<std::string>& measures, const std::vector<int>& counts,
                  const char* memory);

// Takes the option `--name=a,b,...` out of the arguments: its values, or none.
std::vector<QString> takeOption(std::vector<char*>& arguments, const std::string& name);

// The baseline's render window: of the program view's size, without multisampling.
struct BareWindow {
    vtkNew<vtkRenderWindow> window;
    vtkNew<vtkRenderer> renderer;

    BareWindow(int width, int height);
    // Draws a frame and waits until it is finished.
    void render();
};

} // namespace benchmeasure
