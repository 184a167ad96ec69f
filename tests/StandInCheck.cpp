// scatterview-standin-check: runs the real file check, with what a test asks of it around it.
//
// Takes the file check's arguments (NAME, and the limits) and its standard input, runs the real
// check on them and ends as it ended. Two environment variables add to that:
//   SCATTERVIEW_STANDIN_KEEP=FILE     before the check, copies the bytes given to it to FILE;
//   SCATTERVIEW_STANDIN_REWRITE=FILE  after the check, rewrites NAME in place with the bytes of
//                                     FILE, or removes NAME when FILE is empty.
// So a test can change a file at the one moment that matters, between the check and the
// program's own reading, and can know the very bytes that were checked.
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <string>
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

} // namespace

int main(int argc, char** argv) {
    if (argc < 2)
        return 2;
    if (const char* keep = std::getenv("SCATTERVIEW_STANDIN_KEEP"))
        if (!put(keep, slurp(STDIN_FILENO)))
            return 2;
    const pid_t check = fork();
    if (check == 0) {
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
