#include "BenchMeasure.h"

#include <QStringList>

#include <algorithm>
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
