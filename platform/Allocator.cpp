#include "Allocator.h"

#include <QTimer>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include <malloc.h>
#include <sys/mman.h>
#include <unistd.h>

namespace platform {

namespace {

// Blocks this large and larger are mapped for themselves and unmapped when freed: a data set's
// largest arrays at a million points. Everything smaller is served from the heap, where freed
// blocks stay mapped. The software rasteriser bins every frame into blocks of 64 KiB, tens of
// megabytes of them, freed once the frame is drawn: left as the library sets itself up, most of
// them went back to the system at once and were faulted in again at the next frame.
constexpr int mappedBlockBytes = 64 << 20;
// Free memory at the top of the heap is kept up to this much.
constexpr int keptTopBytes = 512 << 20;
// How long after a request the free memory is handed back.
constexpr int returnDelayMs = 1000;

#if defined(__SANITIZE_ADDRESS__)
constexpr bool libraryAllocator = false; // the sanitizer's own allocator serves every block
#else
constexpr bool libraryAllocator = true;
#endif

// The C library reads its allocator's tunables from this variable once, when a program starts.
const char* const tunablesVariable = "GLIBC_TUNABLES";
// The tunable that has the allocator ask the system for huge pages wherever it maps memory.
const char* const hugePagesTunable = "glibc.malloc.hugetlb";
// Set across the restart only: "-" when the program was started without tunables, else "+" and
// the tunables it was started with.
const char* const restartVariable = "SCATTERVIEW_TUNABLES_BEFORE_RESTART";

// Whether this process runs with the allocator asking for huge pages (it was restarted for them).
bool hugePagesAsked = false;

// Whether the system gives huge pages to memory that asks for them.
bool hugePagesOnRequest() {
    std::ifstream setting("/sys/kernel/mm/transparent_hugepage/enabled");
    std::string modes;
    std::getline(setting, modes);
    return modes.find("[always]") != std::string::npos ||
           modes.find("[madvise]") != std::string::npos;
}

void restoreTunables(const std::string& before) {
    if (!before.empty() && before[0] == '+')
        setenv(tunablesVariable, before.c_str() + 1, 1);
    else
        unsetenv(tunablesVariable);
    unsetenv(restartVariable);
}

// Restarts the program once with the huge-pages tunable added, unless it is set already (by the
// user, or by the restart that started this process).
void useHugePages(char** argv) {
    if (!libraryAllocator)
        return;
    if (const char* before = std::getenv(restartVariable)) {
        // The processes this one starts get the environment the program was started with.
        restoreTunables(before);
        hugePagesAsked = true;
        return;
    }
    const char* current = std::getenv(tunablesVariable);
    const std::string tunables = current ? current : "";
    // A tool that watches the program from inside it (a memory checker or profiler preloaded
    // into it) would not follow a restart: the program then goes on as it was started.
    const char* preloaded = std::getenv("LD_PRELOAD");
    if (!argv || !argv[0] || tunables.find(hugePagesTunable) != std::string::npos ||
        (preloaded && *preloaded) || !hugePagesOnRequest())
        return;
    const std::string before = current ? "+" + tunables : "-";
    const std::string with =
        (tunables.empty() ? std::string() : tunables + ":") + hugePagesTunable + "=1";
    setenv(restartVariable, before.c_str(), 1);
    setenv(tunablesVariable, with.c_str(), 1);
    // Started from its own file, so that it keeps its name in the process list.
    char file[4096];
    const ssize_t length = readlink("/proc/self/exe", file, sizeof file - 1);
    if (length > 0) {
        file[length] = '\0';
        execv(file, argv);
    }
    execv("/proc/self/exe", argv); // the file was moved or replaced since the program started
    // Not restarted: the program goes on with the pages it has.
    restoreTunables(before);
}

// Gives `advice` for the whole heap, where the allocator asked for huge pages.
void adviseHeap(int advice) {
    if (!hugePagesAsked)
        return;
    std::vector<std::pair<unsigned long, unsigned long>> heap;
    std::ifstream maps("/proc/self/maps");
    std::string line;
    const std::string name = "[heap]";
    while (std::getline(maps, line)) {
        unsigned long start = 0, end = 0;
        if (line.size() > name.size() &&
            line.compare(line.size() - name.size(), name.size(), name) == 0 &&
            std::sscanf(line.c_str(), "%lx-%lx", &start, &end) == 2)
            heap.emplace_back(start, end);
    }
    for (const auto& [start, end] : heap)
        madvise(reinterpret_cast<void*>(start), end - start, advice);
}

} // namespace

void setUpAllocator(char** argv) {
    useHugePages(argv);
    // Under the address sanitizer its own allocator serves every block and these do nothing.
    mallopt(M_MMAP_THRESHOLD, mappedBlockBytes);
    mallopt(M_TRIM_THRESHOLD, keptTopBytes);
}

void returnFreedMemory() {
    malloc_trim(0);
    // What stays of the heap is scattered blocks still in use: the system would gather each one's
    // neighbourhood into a whole huge page again, in the background, and the memory handed back
    // would creep back. The heap stays in small pages until new data comes.
    adviseHeap(MADV_NOHUGEPAGE);
}

void prepareForNewData() {
    adviseHeap(MADV_HUGEPAGE);
}

void returnFreedMemorySoon() {
    QTimer::singleShot(returnDelayMs, [] { returnFreedMemory(); });
}

} // namespace platform
