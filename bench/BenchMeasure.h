#pragma once

// What the benchmarks that compare the program with a bare toolkit baseline share: the
// allocator set up as the program sets it up, and the baseline run once more in a process of its
// own with the C library's allocator as it comes; memory and time measurements, every figure of
// each measurement, the summary, the baseline's render window and the options they take.

#include <vtkNew.h>
#include <vtkRenderWindow.h>
#include <vtkRenderer.h>

#include <QString>

#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

class QApplication;

namespace benchmark {
class State;
} // namespace benchmark

namespace benchmeasure {

// The paths a figure is recorded under: the program, the bare baseline in the same process (the
// allocator set up as the program sets it up) and the bare baseline in a process that never set
// the allocator up.
extern const char* const programPath;
extern const char* const barePath;
extern const char* const plainBarePath;

// First thing in `main`: sets the C library's allocator up as the program does, unless the
// arguments name this process as the one that runs the bare baseline with the allocator as the C
// library comes (the set-up changes the allocator for good, so that baseline needs a process of
// its own). True in that process.
bool setUpAllocatorUnlessPlain(int argc, char** argv);

// The options of a benchmark program: `--points=a,b,...`, `--sets=a,b,...`,
// `--shapes=sphere,cube` (the glyph shapes, for the benchmarks that draw both) and `--rounds=n`,
// and the one that makes a process run the bare baseline alone and write its figures to a file.
struct Options {
    // What is left for Google Benchmark, random interleaving of the runs added.
    std::vector<char*> arguments;
    std::vector<int> counts;
    std::vector<std::string> sets;
    std::vector<std::string> shapes;
    // Repetitions of each figure; 0 when not given.
    int rounds = 0;
    // Where the process that runs the bare baseline alone writes its figures; empty in the
    // program's own process.
    QString figuresFile;
    // The options as given, for that process.
    std::vector<std::string> given;

    bool bareOnly() const { return !figuresFile.isEmpty(); }
    // The rounds given, else `small` at up to 10 000 points, `medium` at up to 100 000 and
    // `large` above.
    int roundsAt(int points, int small, int medium, int large) const;
};

// Takes the option `--name=a,b,...` out of the arguments: its values, or none; the option as
// given is added to `given` when one is given.
std::vector<QString> takeOption(std::vector<char*>& arguments, const std::string& name,
                                std::vector<std::string>* given = nullptr);

// A benchmark program once the allocator is set up: the application made as the program makes
// it, the toolkit's messages shown as the program shows them, and the options read (`counts` and
// `sets` are the defaults), Google Benchmark initialised with the arguments that are left.
class Application {
public:
    Application(int& argc, char** argv, std::vector<int> counts, std::vector<std::string> sets);
    ~Application();

    const Options& options() const { return options_; }

    // Runs the registered benchmarks and ends the runs. In the process that runs the bare baseline
    // alone, writes its figures to the file and returns false. Otherwise runs that process (this
    // program again, with the same options) and records its bare figures under
    // `plainBarePath`; true when the summary can follow.
    bool run() const;

private:
    std::unique_ptr<QApplication> application;
    Options options_;
};

// Registers `run` as the benchmark `name` at `points`: `repetitions` single iterations, timed by
// hand, in milliseconds. A run of the program (its name ends in "program") is left out of the
// process that runs the bare baseline alone.
void registerRun(const Options& options, const std::string& name, int points, int repetitions,
                 std::function<void(benchmark::State&)> run);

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

// Every figure of each measurement, by path, measure and point count, in the order measured.
using Figures = std::map<std::string, std::map<std::string, std::map<int, std::vector<double>>>>;
Figures& figures();
void record(const std::string& path, const std::string& measure, int points, double value);
// Records the stopwatch's wall-clock time under `measure` and its processor time under
// `measure` + " cpu"; returns the wall-clock time.
double recordTimes(const std::string& path, const std::string& measure, int points,
                   const Stopwatch& watch);
// The smallest figure, and the largest divided by the smallest; 0 when there is none.
double smallest(const std::string& path, const std::string& measure, int points);
double spread(const std::string& path, const std::string& measure, int points);

// Prints the smallest figure of each measure at each point count, the program against both bare
// baselines, with the ratios of the program to each and the spread of each figure over the
// rounds (times in ms; measures named "... memory" in MB, described by `memory`), and their
// growth from 100 000 to 1 000 000 points when both were measured.
void printSummary(const std::vector<std::string>& measures, const std::vector<int>& counts,
                  const char* memory);

// The baseline's render window: of the program view's size, without multisampling.
struct BareWindow {
    vtkNew<vtkRenderWindow> window;
    vtkNew<vtkRenderer> renderer;
    // Depth cueing: every actor of the renderer fades to black with depth, between the distances
    // the program's view takes from the clipping range.
    bool fog = false;

    BareWindow(int width, int height);
    // Draws a frame and waits until it is finished.
    void render();
};

} // namespace benchmeasure
