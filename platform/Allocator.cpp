#include "Allocator.h"

#include <QTimer>

#include <cstdlib>
#include <fstream>
#include <string>

#include <malloc.h>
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

// The C library reads its allocator's tunables from this variable once, when a program starts.
const char* const tunablesVariable = "GLIBC_TUNABLES";
// The tunable that has the allocator ask the system for huge pages wherever it maps memory.
const char* const hugePagesTunable = "glibc.malloc.hugetlb";
// Set across the restart only: "-" when the program was started without tunables, else "+" and
// the tunables it was started with.
const char* const restartVariable = "SCATTERVIEW_TUNABLES_BEFORE_RESTART";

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
#if defined(__SANITIZE_ADDRESS__)
    // The sanitizer's own allocator serves every block.
    static_cast<void>(argv);
#else
    if (const char* before = std::getenv(restartVariable)) {
        // The processes this one starts get the environment the program was started with.
        restoreTunables(before);
        return;
    }
    const char* current = std::getenv(tunablesVariable);
    const std::string tunables = current ? current : "";
    if (!argv || !argv[0] || tunables.find(hugePagesTunable) != std::string::npos ||
        !hugePagesOnRequest())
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
#endif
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
}

void returnFreedMemorySoon() {
    QTimer::singleShot(returnDelayMs, [] { returnFreedMemory(); });
}

} // namespace platform
