#pragma once

// Figures of this process and its machine, as the system's /proc files give them, for the tests
// and benchmarks that measure memory and input.
namespace processfigures {

// The number on the line of `file` that starts with `field` and a colon ("VmHWM:   456 kB" in
// /proc/self/status gives 456); -1 when there is none.
long long figure(const char* file, const char* field);

// Starts the peak of this process's resident memory (VmHWM) again from what it holds now; false
// when the system does not let it.
bool resetPeakResident();

} // namespace processfigures
