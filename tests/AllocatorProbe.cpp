// scatterview-allocatorprobe [ARGUMENT...]
//
// Sets the allocator up as the program does, then fills 64 MiB of the heap in blocks of 64 KiB
// (the size the software rasteriser bins a frame into) and prints, a line each: the arguments it
// runs with after its name, the C library's tunables in its environment ("-" when there are none),
// whether the restart's own variable is left in its environment, how many KiB of its heap lie in
// huge pages, and its name in the process list.
#include "Allocator.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

namespace {

long heapHugePagesKiB() {
    std::ifstream maps("/proc/self/smaps");
    std::string line;
    bool inHeap = false;
    long total = 0;
    while (std::getline(maps, line)) {
        // A mapping's first line starts with its address range, which holds a '-'; its fields
        // after it are "Name:   value kB".
        const size_t colon = line.find(':');
        if (colon == std::string::npos || line.find(' ') < colon) {
            inHeap = line.size() >= 6 && line.compare(line.size() - 6, 6, "[heap]") == 0;
            continue;
        }
        if (inHeap && line.compare(0, colon, "AnonHugePages") == 0)
            total += std::strtol(line.c_str() + colon + 1, nullptr, 10);
    }
    return total;
}

} // namespace

int main(int argc, char** argv) {
    platform::setUpAllocator(argv);
    std::string arguments;
    for (int k = 1; k < argc; ++k)
        arguments += (k > 1 ? " " : "") + std::string(argv[k]);
    std::vector<char*> blocks;
    for (int k = 0; k < 1024; ++k) {
        blocks.push_back(static_cast<char*>(std::malloc(64 << 10)));
        std::memset(blocks.back(), 1, 64 << 10);
    }
    const long huge = heapHugePagesKiB();
    for (char* block : blocks)
        std::free(block);
    const char* tunables = std::getenv("GLIBC_TUNABLES");
    std::string name;
    std::getline(std::ifstream("/proc/self/comm"), name);
    std::printf("%s\n%s\n%s\n%ld\n%s\n", arguments.c_str(), tunables ? tunables : "-",
                std::getenv("SCATTERVIEW_TUNABLES_BEFORE_RESTART") ? "left" : "gone", huge,
                name.c_str());
    return 0;
}
