#include "ReadGuard.h"

#include "ReadCheckReport.h"
#include "SourceFile.h"

#include <vtkOutputWindow.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLocale>

#include <algorithm>
#include <fstream>
#include <limits>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace {

const QString checkProgramName = QStringLiteral("scatterview-readcheck");

// The stand-in that tests put in the check's place, if any.
QString& checkProgramOverride() {
    static QString program;
    return program;
}

// How long the check may take to start, until it says it is ready to read. Loading its
// libraries is slow on a busy machine and says nothing about the file.
int& startupLimitMs() {
    static int limit = 30000;
    return limit;
}

// What the reader's first line must begin with; the reader refuses any other file on it.
constexpr char legacyHeader[] = "# vtk DataFile Version";
// The bytes the reader reads for the first line at most, and one more: enough for the reader's
// own word on a first line that is not the header.
constexpr qint64 firstLineBytes = 256;

void reportError(const QString& text) {
    vtkOutputWindow::GetInstance()->DisplayErrorText(text.toLocal8Bit().constData());
}

// The check program: beside the running program first, else where the build put it.
QString checkProgram() {
    if (!checkProgramOverride().isEmpty())
        return checkProgramOverride();
    if (QCoreApplication::instance()) {
        const QFileInfo beside(QCoreApplication::applicationDirPath() + QLatin1Char('/') +
                               checkProgramName);
        if (beside.isExecutable())
            return beside.filePath();
    }
    return QStringLiteral(SCATTERVIEW_READCHECK_PATH);
}

struct Verdict {
    bool clean = false;
    int messages = 0;
};

// Sends the check's messages to this process's output window; clean when its last line says
// the file is.
Verdict relayReport(const QByteArray& output) {
    Verdict verdict;
    for (const QByteArray& line : output.split('\n')) {
        if (line.isEmpty())
            continue;
        ReadCheckReport::Kind kind;
        std::string text;
        if (!ReadCheckReport::parse(line.toStdString(), kind, text))
            continue;
        if (kind == ReadCheckReport::Kind::Ready)
            continue;
        verdict.clean = kind == ReadCheckReport::Kind::Clean;
        if (!verdict.clean)
            ++verdict.messages;
        if (kind == ReadCheckReport::Kind::Error)
            vtkOutputWindow::GetInstance()->DisplayErrorText(text.c_str());
        else if (kind == ReadCheckReport::Kind::Warning)
            vtkOutputWindow::GetInstance()->DisplayWarningText(text.c_str());
    }
    return verdict;
}

// How one run of the check ended.
struct Run {
    bool started = false;
    bool ready = false; // it said it had started
    bool timedOut = false;
    int status = 0; // as waitpid gives it
    QByteArray output;
    QString error; // why it did not start
};

// Runs the check with the snapshot as its standard input and its output on a pipe, stopping it
// at the time limit. The check is spawned, not forked: copying the page tables of a program with
// a 3-D view costs more than the whole check.
Run runCheck(const std::vector<std::string>& arguments, const std::vector<std::string>& environment,
             const FileSnapshot& snapshot, int timeLimitMs) {
    Run run;
    int pipeEnds[2];
    if (pipe2(pipeEnds, O_CLOEXEC) != 0) {
        run.error = QString::fromLocal8Bit(std::strerror(errno));
        return run;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, snapshot.fileDescriptor(), STDIN_FILENO);
    posix_spawn_file_actions_adddup2(&actions, pipeEnds[1], STDOUT_FILENO);
    std::vector<char*> argv, envp;
    for (const std::string& a : arguments)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    for (const std::string& e : environment)
        envp.push_back(const_cast<char*>(e.c_str()));
    envp.push_back(nullptr);
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    close(pipeEnds[1]);
    if (spawned != 0) {
        close(pipeEnds[0]);
        run.error = QString::fromLocal8Bit(std::strerror(spawned));
        return run;
    }
    run.started = true;

    // The time limit counts from the check's first line, which it writes once it has started.
    QElapsedTimer clock;
    clock.start();
    auto remaining = [&] {
        return (run.ready ? timeLimitMs : startupLimitMs()) - static_cast<int>(clock.elapsed());
    };
    // The output until the check closes it by ending.
    bool open = true;
    while (open) {
        const int wait = remaining();
        if (wait <= 0)
            break;
        pollfd readable{pipeEnds[0], POLLIN, 0};
        if (poll(&readable, 1, wait) < 0 && errno != EINTR)
            break;
        if (!readable.revents)
            continue;
        char buffer[4096];
        const ssize_t n = read(pipeEnds[0], buffer, sizeof buffer);
        if (n > 0) {
            run.output.append(buffer, static_cast<int>(n));
            if (!run.ready && run.output.contains('\n')) {
                run.ready = true;
                clock.restart();
            }
        } else if (n == 0 || errno != EINTR)
            open = false;
    }
    close(pipeEnds[0]);
    // Then its end, within what is left of the time limit.
    for (;;) {
        const pid_t done = waitpid(pid, &run.status, WNOHANG);
        if (done == pid || (done < 0 && errno != EINTR))
            break;
        if (remaining() <= 0) {
            run.timedOut = true;
            kill(pid, SIGKILL);
            while (waitpid(pid, &run.status, 0) < 0 && errno == EINTR) {
            }
            break;
        }
        poll(nullptr, 0, 1);
    }
    return run;
}

// This process's environment for the check.
std::vector<std::string> checkEnvironment(qint64 bytes) {
    std::vector<std::string> environment;
    for (char** e = environ; *e; ++e)
        environment.emplace_back(*e);
#if defined(__SANITIZE_ADDRESS__)
    // A sanitized check cannot bound its address space, which the sanitizer reserves by the
    // terabyte; its allocator's own bounds stand in.
    const qint64 budgetMb = ReadGuard::memoryBudget(bytes) / (1024 * 1024);
    const std::string bounds =
        ":allocator_may_return_null=1:max_allocation_size_mb=" + std::to_string(budgetMb) +
        ":hard_rss_limit_mb=" + std::to_string(budgetMb + 2048);
    bool found = false;
    for (std::string& e : environment) {
        if (e.rfind("ASAN_OPTIONS=", 0) == 0) {
            e += bounds;
            found = true;
        }
    }
    if (!found)
        environment.push_back("ASAN_OPTIONS=" + bounds.substr(1));
#else
    (void)bytes;
#endif
    return environment;
}

// Whether the check reads the snapshot completely and cleanly; its messages and the reason go
// to the toolkit's output window.
bool checkedCleanly(const QString& path, const FileSnapshot& snapshot) {
    const qint64 bytes = snapshot.size();
    const int timeLimit = ReadGuard::timeLimitMs(bytes);

    const QString program = checkProgram();
    const std::vector<std::string> arguments = {
        QFile::encodeName(program).toStdString(), QFile::encodeName(path).toStdString(),
        std::to_string(ReadGuard::memoryBudget(bytes)),
        std::to_string((startupLimitMs() + timeLimit) / 1000 + 1)};
    const Run run = runCheck(arguments, checkEnvironment(bytes), snapshot, timeLimit);
    if (!run.started) {
        reportError(QStringLiteral("%1: the file check %2 could not be started (%3); the file is "
                                   "not read")
                        .arg(path, program, run.error));
        return false;
    }
    const Verdict verdict = relayReport(run.output);
    if (run.timedOut && !run.ready) {
        reportError(QStringLiteral("%1: the file check did not start within %2 s; the file is "
                                   "not read")
                        .arg(path)
                        .arg(startupLimitMs() / 1000.0));
        return false;
    }
    if (run.timedOut) {
        reportError(QStringLiteral("%1: reading took longer than %2 s; the file is not read")
                        .arg(path)
                        .arg(timeLimit / 1000.0));
        return false;
    }
    if (WIFSIGNALED(run.status)) {
        reportError(
            QStringLiteral("%1: the reader crashed on this file (signal %2); it is not read")
                .arg(path)
                .arg(WTERMSIG(run.status)));
        return false;
    }
    const int exitCode = WIFEXITED(run.status) ? WEXITSTATUS(run.status) : -1;
    if (verdict.clean && exitCode == 0)
        return true;
    if (verdict.messages == 0)
        reportError(QStringLiteral("%1: the file check ended with status %2 and no verdict; the "
                                   "file is not read")
                        .arg(path)
                        .arg(exitCode));
    return false;
}

// The memory this process can take now for a copy of a file and its reading: what the system
// reports available, or less where the process's own limits leave less (its address space, its
// control group).
qint64 spareMemory() {
    qint64 spare = std::numeric_limits<qint64>::max();
    auto lower = [&spare](qint64 bytes) { spare = std::min(spare, std::max<qint64>(bytes, 0)); };
    std::ifstream meminfo("/proc/meminfo");
    std::string key;
    qint64 kilobytes = 0;
    while (meminfo >> key >> kilobytes) {
        if (key == "MemAvailable:")
            lower(kilobytes * 1024);
        meminfo.ignore(std::numeric_limits<std::streamsize>::max(), '\n');
    }
    struct rlimit addressSpace {};
    if (getrlimit(RLIMIT_AS, &addressSpace) == 0 && addressSpace.rlim_cur != RLIM_INFINITY) {
        std::ifstream statm("/proc/self/statm");
        qint64 pages = 0;
        statm >> pages;
        lower(static_cast<qint64>(addressSpace.rlim_cur) - pages * sysconf(_SC_PAGESIZE));
    }
    // The control group's own limit, where it has one: "0::/its/path" names it.
    std::ifstream group("/proc/self/cgroup");
    for (std::string line; std::getline(group, line);) {
        if (line.rfind("0::", 0) != 0)
            continue;
        const std::string folder = "/sys/fs/cgroup" + line.substr(3);
        std::ifstream maximum(folder + "/memory.max");
        std::ifstream current(folder + "/memory.current");
        qint64 most = 0;
        qint64 used = 0;
        if (maximum >> most && current >> used)
            lower(most - used);
    }
    return spare;
}

QString tooLarge(const QString& path, qint64 bytes, qint64 spare) {
    return QStringLiteral("%1: the file is %2 (%3 bytes), more than the %4 of memory available "
                          "to copy and read it; it is not read")
        .arg(path, QLocale().formattedDataSize(bytes))
        .arg(bytes)
        .arg(QLocale().formattedDataSize(spare));
}

// A file whose first line is not the legacy header is not a legacy file, whatever follows: the
// check reads that line alone, for the reader's own word on it, and the rest is never copied.
void refuseFirstLine(const QString& path, const QByteArray& head) {
    FileSnapshot firstLine;
    QString error;
    if (!firstLine.take(head, &error)) {
        reportError(QStringLiteral("%1: no memory for a copy of its first line (%2); it is not "
                                   "read")
                        .arg(path, error));
        return;
    }
    // The reader refuses such a line; should the check not have said so, this does.
    if (checkedCleanly(path, firstLine))
        reportError(QStringLiteral("Unrecognized file type for file: %1").arg(path));
}

} // namespace

namespace ReadGuard {

qint64 memoryBudget(qint64 bytes) {
    // The reader holds a few times a file's size: text numbers become doubles, and cell lists
    // are widened to 64-bit offsets and ids. The fixed part covers the reader's own needs.
    return 256 * 1024 * 1024 + 16 * bytes;
}

int timeLimitMs(qint64 bytes) {
    // Counted once the check has started: two seconds, then a rate of 10 MB/s, a quarter of the
    // slowest valid files (text, about 40 MB/s): a file that runs out of time held the window
    // about as long as reading a valid one of its size, which takes the check and the read,
    // would have.
    const qint64 ms = 2000 + bytes / 10000;
    return ms > 3600 * 1000 ? 3600 * 1000 : static_cast<int>(ms);
}

QString setCheckProgram(const QString& program) {
    QString previous = checkProgramOverride();
    checkProgramOverride() = program;
    return previous;
}

int setStartupLimitMs(int ms) {
    const int previous = startupLimitMs();
    startupLimitMs() = ms;
    return previous;
}

FileSnapshot checkedSnapshot(const QString& path) {
    SourceFile file;
    QString error;
    if (!file.open(path, &error)) {
        reportError(error);
        return {};
    }
    // Judged before anything is copied, whatever the file's size: what is not a legacy file, and
    // what is larger than the memory there is for its copy and its reading.
    const QByteArray head = file.head(firstLineBytes);
    if (!head.startsWith(legacyHeader)) {
        refuseFirstLine(path, head);
        return {};
    }
    const qint64 spare = spareMemory();
    if (file.size() > spare) {
        reportError(tooLarge(path, file.size(), spare));
        return {};
    }
    FileSnapshot snapshot;
    switch (snapshot.take(file, path, spare, &error)) {
    case FileSnapshot::Outcome::Taken:
        break;
    case FileSnapshot::Outcome::PastLimit:
        reportError(QStringLiteral("%1: the file grew past the %2 of memory available to copy "
                                   "and read it while it was copied; it is not read")
                        .arg(path, QLocale().formattedDataSize(spare)));
        return {};
    case FileSnapshot::Outcome::Failed:
        reportError(error);
        return {};
    }
    if (!checkedCleanly(path, snapshot))
        return {};
    return snapshot;
}

} // namespace ReadGuard
