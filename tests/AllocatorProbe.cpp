// scatterview-allocatorprobe [ARGUMENT...]
//
// Sets the allocator up as the program does and plays a data set's life on its heap: a frame's
// 64 MiB in blocks of 64 KiB (the size the software rasteriser bins a frame into) with a small
// block after every 4 MiB that stays in use, as a program's scattered objects do; then those
// frame blocks freed and the free memory handed back, as after a removal; then, new data
// announced, the same 64 MiB again. It prints, a line each: the arguments it runs with after its
// name, the C library's tunables in its environment ("-" when there are none), whether the
// restart's own variable is left in its environment, its name in the process list, the KiB of its
// heap in huge pages once filled, the KiB of its heap that the system may still gather into huge
// pages in the background once memory went back, and the KiB of its heap in huge pages once
// filled again.
#include "Allocator.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

namespace {

// Sums a field of the heap's mappings in /proc/self/smaps: their "AnonHugePages", or with
// `flag`, the "Size" of those whose flags hold it.
long heapKiB(const char* flag = nullptr) {
    std::ifstream maps("/proc/self/smaps");
    std::string line;
    bool inHeap = false;
    long size = 0, total = 0;
    while (std::getline(maps, line)) {
        // A mapping's first line starts with its address range; its fields follow as
        // "Name:   value kB", its flags as "VmFlags: rd wr ...".
        const size_t colon = line.find(':');
        if (colon == std::string::npos || line.find(' ') < colon) {
            inHeap = line.size() >= 6 && line.compare(line.size() - 6, 6, "[heap]") == 0;
            continue;
        }
        if (!inHeap)
            continue;
        const std::string field = line.substr(0, colon);
        const long value = std::strtol(line.c_str() + colon + 1, nullptr, 10);
        if (field == "Size")
            size = value;
        else if (!flag && field == "AnonHugePages")
            total += value;
        else if (flag && field == "VmFlags" &&
                 (line + " ").find(std::string(" ") + flag + " ") != std::string::npos)
            total += size;
    }
    return total;
}

std::vector<char*> fill(std::vector<char*>* pinned) {
    std::vector<char*> blocks;
    for (int k = 0; k < 1024; ++k) {
        blocks.push_back(static_cast<char*>(std::malloc(64 << 10)));
        std::memset(blocks.back(), 1, 64 << 10);
        if (pinned && k % 64 == 63)
            pinned->push_back(static_cast<char*>(std::malloc(64)));
    }
    return blocks;
}

void release(const std::vector<char*>& blocks) {
    for (char* block : blocks)
        std::free(block);
}

} // namespace

int main(int argc, char** argv) {
    platform::setUpAllocator(argv);
    std::string arguments;
    for (int k = 1; k < argc; ++k)
        arguments += (k > 1 ? " " : "") + std::string(argv[k]);
    std::string name;
    std::getline(std::ifstream("/proc/self/comm"), name);

    std::vector<char*> pinned;
    std::vector<char*> frame = fill(&pinned);
    const long filled = heapKiB();
    release(frame);
    platform::returnFreedMemory();
    const long gatherable = heapKiB("hg");
    platform::prepareForNewData();
    frame = fill(nullptr);
    const long refilled = heapKiB();
    release(frame);
    release(pinned);

    const char* tunables = std::getenv("GLIBC_TUNABLES");
    std::printf("%s\n%s\n%s\n%s\n%ld\n%ld\n%ld\n", arguments.c_str(), tunables ? tunables : "-",
                std::getenv("SCATTERVIEW_TUNABLES_BEFORE_RESTART") ? "left" : "gone", name.c_str(),
                filled, gatherable, refilled);
    return 0;
}
