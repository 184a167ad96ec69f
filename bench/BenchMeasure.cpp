/*
 * Holds the measuring machinery of the benchmark programs. Options are taken out of the arguments
 * before Google Benchmark reads the rest, and each run is registered as repeated single iterations
 * timed by hand. Every figure goes into one process-wide map keyed by path, measure and point
 * count. After the runs, the main process starts itself again with the plain option and a
 * temporary file; that child writes its bare figures there and the parent reads them back under
 * the plain path before the summary.
 */
#include "BenchMeasure.h"

#include "Allocator.h"
#include "LinearFog.h"
#include "ProcessFigures.h"
#include "ToolkitOutputWindow.h"

#include <vtkCamera.h>

#include <QApplication>
#include <QFile>
#include <QProcess>
#include <QStringList>
#include <QSurfaceFormat>
#include <QTemporaryFile>
#include <QTextStream>
#include <QVTKOpenGLNativeWidget.h>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <malloc.h>

namespace benchmeasure {

// These strings key the figures map; registerRun tells a program run by its name ending in
// programPath.
const char* const programPath = "program";
const char* const barePath = "bare";
const char* const plainBarePath = "plain bare";

namespace {

// The option that names the process running the bare baseline alone, and its figures' file.
const std::string plainOption = "--bare-as-the-c-library-comes";

bool endsWith(const std::string& text, const std::string& suffix) {
    return text.size() >= suffix.size() &&
           text.compare(text.size() - suffix.size(), suffix.size(), suffix) == 0;
}

// Zero when the divisor is zero or less, so a figure never measured (read as 0) gives 0 rather
// than a division by zero.
double ratio(double over, double under) {
    return under > 0 ? over / under : 0.0;
}

void writeFigures(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Text)) {
        std::fprintf(stderr, "cannot write the figures to %s\n", qPrintable(path));
        return;
    }
    QTextStream out(&file);
    // Seventeen significant digits so the parent reads back the same doubles the child measured.
    out.setRealNumberPrecision(17);
    // Only the bare path is written, one line per figure: measure, point count and value,
    // separated by tabs.
    for (const auto& [measure, byPoints] : figures()[barePath])
        for (const auto& [points, values] : byPoints)
            for (double value : values)
                out << QString::fromStdString(measure) << '\t' << points << '\t' << value << '\n';
}

// Records the bare figures that the other process wrote, under `plainBarePath`.
void readFigures(const QString& path) {
    QFile file(path);
    // No file means the child wrote nothing, and the plain column then stays 0.
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return;
    QTextStream in(&file);
    while (!in.atEnd()) {
        const QStringList fields = in.readLine().split('\t');
        // Lines that do not split into three fields are skipped.
        if (fields.size() == 3)
            record(plainBarePath, fields[0].toStdString(), fields[1].toInt(), fields[2].toDouble());
    }
}

// Each list falls back to its default when its option is absent.
Options takeOptions(int argc, char** argv, std::vector<int> counts, std::vector<std::string> sets) {
    Options options;
    options.arguments.assign(argv, argv + argc);
    for (const QString& value : takeOption(options.arguments, "points", &options.given))
        options.counts.push_back(value.toInt());
    if (options.counts.empty())
        options.counts = std::move(counts);
    for (const QString& value : takeOption(options.arguments, "sets", &options.given))
        options.sets.push_back(value.toStdString());
    if (options.sets.empty())
        options.sets = std::move(sets);
    for (const QString& value : takeOption(options.arguments, "shapes", &options.given))
        options.shapes.push_back(value.toStdString());
    if (options.shapes.empty())
        options.shapes = {"sphere", "cube"};
    const std::vector<QString> rounds = takeOption(options.arguments, "rounds", &options.given);
    options.rounds = rounds.empty() ? 0 : rounds.front().toInt();
    // Taken without recording it in `given`, so the arguments passed on to a child never carry it
    // twice.
    const std::vector<QString> file = takeOption(options.arguments, plainOption.substr(2), nullptr);
    options.figuresFile = file.empty() ? QString() : file.front();
    // Static, so the pointer stays valid for as long as the arguments vector is used; inserted
    // after the program's name.
    static char interleave[] = "--benchmark_enable_random_interleaving=true";
    options.arguments.insert(options.arguments.begin() + 1, interleave);
    int count = static_cast<int>(options.arguments.size());
    // Initialize removes the flags it recognises and lowers `count`, so the resize drops the
    // leftover tail of the vector.
    benchmark::Initialize(&count, options.arguments.data());
    options.arguments.resize(static_cast<size_t>(count));
    return options;
}

bool finishRuns(const Options& options) {
    if (options.bareOnly()) {
        writeFigures(options.figuresFile);
        return false;
    }
    QTemporaryFile file;
    // Without a temporary file the plain column stays empty, yet the summary still prints.
    if (!file.open())
        return true;
    // The child gets the plain option with the file's name, then every option the parent was
    // given, so it measures the same counts, sets, shapes and rounds; Google Benchmark's own flags
    // are not passed on.
    QStringList arguments{QString::fromStdString(plainOption + "=") + file.fileName()};
    for (const std::string& option : options.given)
        arguments << QString::fromStdString(option);
    std::printf("\nThe bare baseline again, in a process whose allocator is as the C library "
                "comes:\n");
    // Flushed so the heading appears before the child's output, which is forwarded into this
    // process's channels.
    std::fflush(stdout);
    QProcess process;
    process.setProcessChannelMode(QProcess::ForwardedChannels);
    process.start(QCoreApplication::applicationFilePath(), arguments);
    // Waits with no time limit; on failure the message is printed and whatever the file holds is
    // still read.
    if (!process.waitForFinished(-1) || process.exitCode() != 0)
        std::fprintf(stderr, "the bare baseline's own process failed: %s\n",
                     qPrintable(process.errorString()));
    readFigures(file.fileName());
    return true;
}

} // namespace

// Only the first matching argument is taken, and the loop stops at once because erase invalidates
// the iterator; "--points=1000,10000" gives {"1000", "10000"}.
std::vector<QString> takeOption(std::vector<char*>& arguments, const std::string& name,
                                std::vector<std::string>* given) {
    const std::string prefix = "--" + name + "=";
    std::vector<QString> values;
    for (auto it = arguments.begin(); it != arguments.end(); ++it) {
        const std::string argument = *it;
        // True only when the argument starts with the prefix.
        if (argument.rfind(prefix, 0) != 0)
            continue;
        for (const QString& value :
             QString::fromStdString(argument.substr(prefix.size())).split(','))
            values.push_back(value);
        if (given)
            given->push_back(argument);
        arguments.erase(it);
        break;
    }
    return values;
}

// Scans the raw arguments before any option parsing, matching the plain option by prefix since it
// is followed by "=" and a file name.
bool setUpAllocatorUnlessPlain(int argc, char** argv) {
    for (int k = 1; k < argc; ++k)
        if (std::strncmp(argv[k], plainOption.c_str(), plainOption.size()) == 0)
            return true;
    platform::setUpAllocator();
    return false;
}

int Options::roundsAt(int points, int small, int medium, int large) const {
    // With no rounds given, 10 000 points takes `small` and 50 000 takes `medium`; each limit is
    // inclusive.
    return rounds > 0 ? rounds : points <= 10000 ? small : points <= 100000 ? medium : large;
}

void registerRun(const Options& options, const std::string& name, int points, int repetitions,
                 std::function<void(benchmark::State&)> run) {
    // The child measures only the bare baseline, so program runs are never registered there.
    if (options.bareOnly() && endsWith(name, programPath))
        return;
    // Each repetition is one call of `run`, which must set its own iteration time; only the
    // aggregates are reported, while every figure is kept in the figures map.
    benchmark::RegisterBenchmark(name.c_str(), std::move(run))
        ->Arg(points)
        ->Iterations(1)
        ->Repetitions(repetitions)
        ->ReportAggregatesOnly(true)
        ->UseManualTime()
        ->Unit(benchmark::kMillisecond);
}

Application::Application(int& argc, char** argv, std::vector<int> counts,
                         std::vector<std::string> sets) {
    // The default format is set before the application is made, so the program's views get it.
    QSurfaceFormat::setDefaultFormat(QVTKOpenGLNativeWidget::defaultFormat());
    application = std::make_unique<QApplication>(argc, argv);
    platform::ToolkitOutputWindow::install();
    // After QApplication, which takes its own arguments out of `argc` and `argv`, so only the rest
    // are read here.
    options_ = takeOptions(argc, argv, std::move(counts), std::move(sets));
}

Application::~Application() = default;

bool Application::run() const {
    // Shutdown comes before the child starts, so the child's report follows this process's report.
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return finishRuns(options_);
}

double statusMegabytes(const char* field) {
    const long long kilobytes = processfigures::figure("/proc/self/status", field);
    // A negative figure means the field was not read, and it counts as 0 MB.
    return kilobytes < 0 ? 0 : static_cast<double>(kilobytes) / 1024.0;
}

double startMemory() {
    // Freed heap goes back to the system first, so memory left over from an earlier run does not
    // count as resident at the start.
    malloc_trim(0);
    processfigures::resetPeakResident();
    return statusMegabytes("VmRSS");
}

double peakSince(double start) {
    // The peak after the reset less the start: start at 200 MB and peak at 350 MB gives 150.
    return statusMegabytes("VmHWM") - start;
}

double processSeconds() {
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + 1e-9 * static_cast<double>(now.tv_nsec);
}

double Stopwatch::elapsed() const {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - wall).count();
}

Figures& figures() {
    static Figures all;
    return all;
}

void record(const std::string& path, const std::string& measure, int points, double value) {
    // Missing levels are made empty first; values are appended in the order measured.
    figures()[path][measure][points].push_back(value);
}

double recordTimes(const std::string& path, const std::string& measure, int points,
                   const Stopwatch& watch) {
    const double time = watch.elapsed();
    record(path, measure, points, time);
    record(path, measure + " cpu", points, watch.used());
    return time;
}

double smallest(const std::string& path, const std::string& measure, int points) {
    // Asking for a figure never measured adds an empty list and gives 0.
    const std::vector<double>& values = figures()[path][measure][points];
    return values.empty() ? 0.0 : *std::min_element(values.begin(), values.end());
}

double spread(const std::string& path, const std::string& measure, int points) {
    const std::vector<double>& values = figures()[path][measure][points];
    // Figures 10, 12 and 15 give a spread of 1.5.
    return values.empty() ? 0.0
                          : ratio(*std::max_element(values.begin(), values.end()),
                                  *std::min_element(values.begin(), values.end()));
}

void printSummary(const std::vector<std::string>& measures, const std::vector<int>& counts,
                  const char* memory) {
    const char* const paths[] = {programPath, barePath, plainBarePath};
    std::printf("\nSmallest figures (time in ms: wall clock, and processor time of all threads "
                "(cpu); memory: %s).\n"
                "bare: the baseline with the allocator set up as the program sets it up; plain: "
                "the baseline with the allocator as the C library comes. /bare, /plain: the "
                "program's figure divided by theirs. Spread: the largest figure over the "
                "rounds divided by the smallest.\n",
                memory);
    std::printf("%-30s %8s %10s %10s %10s %7s %7s %7s %7s %7s\n", "measure", "points", "program",
                "bare", "plain", "/bare", "/plain", "spread", "spread", "spread");
    std::printf("%-30s %8s %10s %10s %10s %7s %7s %7s %7s %7s\n", "", "", "", "", "", "", "",
                "program", "bare", "plain");
    for (const std::string& measure : measures)
        for (int points : counts) {
            double figure[3], spreads[3];
            for (int k = 0; k < 3; ++k) {
                figure[k] = smallest(paths[k], measure, points);
                spreads[k] = spread(paths[k], measure, points);
            }
            // Times are recorded in seconds and printed in ms, so 0.0123 prints as 12.3; memory is
            // printed in MB as recorded.
            const double scale = endsWith(measure, "memory") ? 1 : 1000;
            std::printf("%-30s %8d %10.1f %10.1f %10.1f %7.2f %7.2f %7.2f %7.2f %7.2f\n",
                        measure.c_str(), points, figure[0] * scale, figure[1] * scale,
                        figure[2] * scale, ratio(figure[0], figure[1]), ratio(figure[0], figure[2]),
                        spreads[0], spreads[1], spreads[2]);
        }
    // The growth table needs both counts to have been measured.
    if (std::find(counts.begin(), counts.end(), 100000) == counts.end() ||
        std::find(counts.begin(), counts.end(), 1000000) == counts.end())
        return;
    std::printf("\nGrowth from 100 000 to 1 000 000 points (the point count grows 10x)\n");
    std::printf("%-30s %9s %9s %9s\n", "measure", "program", "bare", "plain");
    for (const std::string& measure : measures) {
        std::printf("%-30s", measure.c_str());
        for (const char* path : paths)
            std::printf(" %8.2fx",
                        ratio(smallest(path, measure, 1000000), smallest(path, measure, 100000)));
        std::printf("\n");
    }
}

BareWindow::BareWindow(int width, int height) {
    window->SetSize(width, height);
    window->SetMultiSamples(0);
    window->AddRenderer(renderer);
    // A first frame, drawn before any measured frame.
    window->Render();
}

void BareWindow::render() {
    // The clipping range is reset first because the fog reads it.
    renderer->ResetCameraClippingRange();
    if (fog) {
        // From 30 % to 60 % of the way between the near and far planes, as the view fades.
        const double* range = renderer->GetActiveCamera()->GetClippingRange();
        // With a clipping range of 10 to 110, the fog runs from 40 to 70.
        platform::LinearFog::enable(renderer, static_cast<float>(0.7 * range[0] + 0.3 * range[1]),
                                    static_cast<float>(0.4 * range[0] + 0.6 * range[1]));
    }
    window->Render();
    // Waiting makes a timer stopped after render include the drawing itself.
    window->WaitForCompletion();
}

} // namespace benchmeasure
