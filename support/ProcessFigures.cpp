/*
 * Reads numbers from /proc files and resets the peak resident memory.
 */
#include "ProcessFigures.h"

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>

namespace processfigures {

long long figure(const char* file, const char* field) {
    std::ifstream lines(file);
    const size_t length = std::strlen(field);
    // The field must be followed at once by a colon, so "VmHWM" does not match a longer name.
    // strtoll skips the spaces after the colon.
    for (std::string line; std::getline(lines, line);)
        if (line.compare(0, length, field) == 0 && line.size() > length && line[length] == ':')
            return std::strtoll(line.c_str() + length + 1, nullptr, 10);
    return -1;
}

bool resetPeakResident() {
    std::ofstream clearRefs("/proc/self/clear_refs");
    // Writing "5" to clear_refs resets the process's peak resident size.
    clearRefs << "5";
    clearRefs.flush();
    return static_cast<bool>(clearRefs);
}

} // namespace processfigures
