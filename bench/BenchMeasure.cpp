#include "BenchMeasure.h"

#include <QStringList>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <fstream>
#include <malloc.h>

namespace benchmeasure {

double statusMegabytes(const char* field) {
    std::ifstream status("/proc/self/status");
    std::string line;
    const size_t length = std::strlen(field);
    while (std::getline(status, line))
        if (line.compare(0, length, field) == 0)
            return std::stod(line.substr(length + 1)) / 1024.0;
    return 0;
}

double startMemory() {
    malloc_trim(0);
    std::ofstream("/proc/self/clear_refs") << "5";
    return statusMegabytes("VmRSS");
}

double peakSince(double start) {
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
    auto& slot = figures()[path][measure];
    const auto found = slot.find(points);
    slot[points] = found == slot.end() ? value : std::min(found->second, value);
}

double recordTimes(const std::string& path, const std::string& measure, int points,
                   const Stopwatch& watch) {
    const double time = watch.elapsed();
    record(path, measure, points, time);
    record(path, measure + " cpu", points, watch.used());
    return time;
}

void printSummary(const std::vector<std::string>& measures, const std::vector<int>& counts,
                  const char* memory) {
    auto isMemory = [](const std::string& measure) {
        const std::string suffix = "memory";
        return measure.size() >= suffix.size() &&
               measure.compare(measure.size() - suffix.size(), suffix.size(), suffix) == 0;
    };
    std::printf("\nSmallest figures (time in ms: wall clock, and processor time of all threads "
                "(cpu); memory: %s)\n",
                memory);
    std::printf("%-24s %10s %14s %14s %8s\n", "measure", "points", "program", "bare", "ratio");
    for (const std::string& measure : measures)
        for (int points : counts) {
            const double program = figures()["program"][measure][points];
            const double bare = figures()["bare"][measure][points];
            const double scale = isMemory(measure) ? 1 : 1000;
            std::printf("%-24s %10d %14.1f %14.1f %8.2f\n", measure.c_str(), points,
                        program * scale, bare * scale, bare > 0 ? program / bare : 0.0);
        }
    if (std::find(counts.begin(), counts.end(), 100000) == counts.end() ||
        std::find(counts.begin(), counts.end(), 1000000) == counts.end())
        return;
    std::printf("\nGrowth from 100 000 to 1 000 000 points (the point count grows 10x)\n");
    for (const std::string& measure : measures)
        for (const char* path : {"program", "bare"}) {
            const double small = figures()[path][measure][100000];
            const double large = figures()[path][measure][1000000];
            std::printf("%-24s %-8s %8.2fx\n", measure.c_str(), path,
                        small > 0 ? large / small : 0);
        }
}

std::vector<QString> takeOption(std::vector<char*>& arguments, const std::string& name) {
    const std::string prefix = "--" + name + "=";
    std::vector<QString> values;
    for (auto it = arguments.begin(); it != arguments.end(); ++it) {
        const std::string argument = *it;
        if (argument.rfind(prefix, 0) != 0)
            continue;
        for (const QString& value :
             QString::fromStdString(argument.substr(prefix.size())).split(','))
            values.push_back(value);
        arguments.erase(it);
        break;
    }
    return values;
}

BareWindow::BareWindow(int width, int height) {
    window->SetSize(width, height);
    window->SetMultiSamples(0);
    window->AddRenderer(renderer);
    window->Render();
}

void BareWindow::render() {
    renderer->ResetCameraClippingRange();
    window->Render();
    window->WaitForCompletion();
}

} // namespace benchmeasure
