#include "FileSnapshot.h"

#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/sendfile.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

QString systemError(int code) {
    return QString::fromLocal8Bit(std::strerror(code));
}

QString notRegular(const QString& path) {
    return QStringLiteral("%1: not a regular file; it is not read").arg(path);
}

// Copies everything `from` holds to `to`, in the kernel where it can.
bool copyAll(int from, int to) {
    for (;;) {
        const ssize_t sent = sendfile(to, from, nullptr, 1 << 30);
        if (sent > 0)
            continue;
        if (sent == 0)
            return true;
        if (errno == EINTR)
            continue;
        if (errno != EINVAL && errno != ENOSYS)
            return false;
        break;
    }
    char buffer[1 << 16];
    for (;;) {
        const ssize_t got = read(from, buffer, sizeof buffer);
        if (got == 0)
            return true;
        if (got < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        for (ssize_t done = 0; done < got;) {
            const ssize_t put = write(to, buffer + done, static_cast<size_t>(got - done));
            if (put < 0 && errno != EINTR)
                return false;
            if (put > 0)
                done += put;
        }
    }
}

} // namespace

FileSnapshot::~FileSnapshot() {
    close();
}

FileSnapshot::FileSnapshot(FileSnapshot&& other) noexcept
    : descriptor(other.descriptor), bytes(other.bytes) {
    other.descriptor = -1;
    other.bytes = 0;
}

FileSnapshot& FileSnapshot::operator=(FileSnapshot&& other) noexcept {
    if (this != &other) {
        close();
        descriptor = other.descriptor;
        bytes = other.bytes;
        other.descriptor = -1;
        other.bytes = 0;
    }
    return *this;
}

void FileSnapshot::close() {
    if (descriptor >= 0)
        ::close(descriptor);
    descriptor = -1;
    bytes = 0;
}

QByteArray FileSnapshot::name() const {
    return isTaken() ? "/proc/self/fd/" + QByteArray::number(descriptor) : QByteArray();
}

bool FileSnapshot::take(const QString& path, QString* error) {
    close();
    // A FIFO would hold the window until something wrote to it, a device may never end.
    const QFileInfo info(path);
    if (info.exists() && !info.isFile()) {
        *error = notRegular(path);
        return false;
    }
    // Without blocking, should the name have become a FIFO since.
    const int file =
        open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (file < 0) {
        *error = QStringLiteral("Unable to open file: %1").arg(path);
        return false;
    }
    struct stat opened {};
    if (fstat(file, &opened) != 0 || !S_ISREG(opened.st_mode)) {
        ::close(file);
        *error = notRegular(path);
        return false;
    }
    const int copy = memfd_create("scatterview-snapshot", MFD_CLOEXEC | MFD_ALLOW_SEALING);
    if (copy < 0) {
        const int code = errno;
        ::close(file);
        *error = QStringLiteral("%1: no memory for a copy of the file (%2); it is not read")
                     .arg(path, systemError(code));
        return false;
    }
    const bool copied = copyAll(file, copy);
    const int copyError = errno;
    ::close(file);
    struct stat held {};
    if (!copied || fstat(copy, &held) != 0 ||
        fcntl(copy, F_ADD_SEALS, F_SEAL_WRITE | F_SEAL_SHRINK | F_SEAL_GROW | F_SEAL_SEAL) != 0) {
        ::close(copy);
        *error = QStringLiteral("Unable to read file: %1 (%2)")
                     .arg(path, systemError(copied ? errno : copyError));
        return false;
    }
    descriptor = copy;
    bytes = held.st_size;
    return true;
}
