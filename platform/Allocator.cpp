#include "Allocator.h"

#include <QTimer>

#include <malloc.h>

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

} // namespace

void setUpAllocator() {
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
