// scatterview-readcheck NAME [MEMORY_BYTES [CPU_SECONDS]] < FILE
//
// Checks that the bytes of one .vtk file, given as standard input, read completely and cleanly
// (ReadCheck), and writes the report on standard output, naming the file NAME. Standard input
// must be a regular file (the program hands over its sealed copy of the file), which the reader
// opens again by name, as it does every file. The program runs the check before it reads those
// same bytes itself, so that bytes that crash the reader, hang it or make it take all memory
// only end this process. MEMORY_BYTES bounds the memory the reading may take on top of what the
// process holds at its start; CPU_SECONDS bounds its processor time. Exit status: 0 clean,
// 1 not clean, 2 bad arguments or no file on standard input.

#include "ReadCheck.h"
#include "ReadCheckReport.h"

#include <vtkSMPTools.h>

#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <unistd.h>

namespace {

// The address space the process holds now, in bytes.
unsigned long long addressSpace() {
    std::ifstream statm("/proc/self/statm");
    unsigned long long pages = 0;
    statm >> pages;
    return pages * static_cast<unsigned long long>(sysconf(_SC_PAGESIZE));
}

void limit(int resource, unsigned long long value) {
    struct rlimit bound;
    bound.rlim_cur = value;
    bound.rlim_max = value;
    setrlimit(resource, &bound);
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 2 || argc > 4) {
        std::fprintf(stderr, "usage: %s NAME [MEMORY_BYTES [CPU_SECONDS]] < FILE\n", argv[0]);
        return 2;
    }
    struct stat input {};
    if (fstat(STDIN_FILENO, &input) != 0 || !S_ISREG(input.st_mode)) {
        std::fprintf(stderr, "%s: standard input must be the file to check\n", argv[0]);
        return 2;
    }
    // Goes with the program that asked for it.
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    if (argc >= 3) {
        const unsigned long long budget = std::strtoull(argv[2], nullptr, 10);
#if !defined(__SANITIZE_ADDRESS__)
        // AddressSanitizer reserves terabytes of address space for itself; a sanitized build
        // gets its bound through the sanitizer's own options instead.
        limit(RLIMIT_AS, addressSpace() + budget);
#else
        (void)budget;
#endif
    }
    if (argc >= 4)
        limit(RLIMIT_CPU, std::strtoull(argv[3], nullptr, 10));
    // The toolkit's loops run on this thread alone: worker threads would each take a stack out
    // of the memory bound, as many as the machine has cores, so that the bound would mean less
    // the larger the machine, and none at all where their stacks alone reach it.
    if (!vtkSMPTools::SetBackend("Sequential"))
        vtkSMPTools::Initialize(1);
    // Starting a process can take long on a busy machine; the time limit counts from here.
    const std::string ready = ReadCheckReport::line(ReadCheckReport::Kind::Ready, "");
    std::fwrite(ready.data(), 1, ready.size(), stdout);
    std::fflush(stdout);
    return ReadCheck::check("/proc/self/fd/0", argv[1], stdout) ? 0 : 1;
}
