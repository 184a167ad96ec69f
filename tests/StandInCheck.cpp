// scatterview-standin-check: runs the real file check, with what a test asks of it around it.
//
// Takes the file check's arguments (NAME, and the limits) and its standard input, runs the real
// check on them and ends as it ended. Two environment variables add to that:
//   SCATTERVIEW_STANDIN_KEEP=FILE     before the check, copies the bytes given to it to FILE;
//   SCATTERVIEW_STANDIN_REWRITE=FILE  after the check, rewrites NAME in place with the bytes of
//                                     FILE, or removes NAME when FILE is empty;
//   SCATTERVIEW_STANDIN_NO_THREADS=1  the check is killed (SIGSYS) the moment it starts a thread.
// So a test can change a file at the one moment that matters, between the check and the
// program's own reading, and can know the very bytes that were checked.
#include <cerrno>
#include <csignal>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <linux/audit.h>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <sched.h>
#include <string>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

std::string slurp(int descriptor) {
    std::string bytes;
    char buffer[65536];
    for (off_t at = 0;;) {
        const ssize_t got = pread(descriptor, buffer, sizeof buffer, at);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            return bytes;
        bytes.append(buffer, static_cast<size_t>(got));
        at += got;
    }
}

bool put(const char* path, const std::string& bytes) {
    const int file = open(path, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (file < 0)
        return false;
    bool written = write(file, bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size());
    written = close(file) == 0 && written;
    return written;
}

// From now on, and across exec, a new thread ends the process: the C library starts threads
// with clone3, which is refused here so that it falls back to clone, whose flags can be read.
bool forbidThreads() {
#if defined(__x86_64__)
    sock_filter filter[] = {
        BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, arch)),
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, AUDIT_ARCH_X86_64, 1, 0),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_KILL_PROCESS),
        BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, nr)),
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, __NR_clone3, 0, 1),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ERRNO | ENOSYS),
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, __NR_clone, 1, 0),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
        BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, args[0])),
        BPF_JUMP(BPF_JMP | BPF_JSET | BPF_K, CLONE_THREAD, 0, 1),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_KILL_PROCESS),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
    };
    sock_fprog program{static_cast<unsigned short>(sizeof filter / sizeof *filter), filter};
    return prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) == 0 &&
           prctl(PR_SET_SECCOMP, SECCOMP_MODE_FILTER, &program) == 0;
#else
    return false;
#endif
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 2)
        return 2;
    if (const char* keep = std::getenv("SCATTERVIEW_STANDIN_KEEP"))
        if (!put(keep, slurp(STDIN_FILENO)))
            return 2;
    const pid_t check = fork();
    if (check == 0) {
        const char* noThreads = std::getenv("SCATTERVIEW_STANDIN_NO_THREADS");
        if (noThreads && *noThreads == '1' && !forbidThreads())
            _exit(127);
        argv[0] = const_cast<char*>(SCATTERVIEW_READCHECK_PATH);
        execv(argv[0], argv);
        _exit(127);
    }
    int status = 0;
    while (waitpid(check, &status, 0) < 0 && errno == EINTR) {
    }
    if (const char* rewrite = std::getenv("SCATTERVIEW_STANDIN_REWRITE")) {
        if (*rewrite == '\0') {
            unlink(argv[1]);
        } else {
            const int source = open(rewrite, O_RDONLY | O_CLOEXEC);
            const std::string bytes = source >= 0 ? slurp(source) : std::string();
            if (source >= 0)
                close(source);
            // In place: the same file, truncated and written again.
            const int file = open(argv[1], O_WRONLY | O_TRUNC | O_CLOEXEC);
            if (file >= 0) {
                if (write(file, bytes.data(), bytes.size()) < 0)
                    std::perror("rewrite");
                close(file);
            }
        }
    }
    if (WIFSIGNALED(status))
        raise(WTERMSIG(status));
    return WIFEXITED(status) ? WEXITSTATUS(status) : 1;
}
