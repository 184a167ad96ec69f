/*
 * Makes sealed in-memory copies, either of a file's bytes up to a size limit or of a byte array.
 * `make` creates an anonymous memory file, lets a fill callback write into it, records its size
 * and then seals it against writes, growth and shrinking. Each `take` overload passes its own
 * fill: the file one uses `copyAll`, which copies in the kernel with sendfile and falls back to
 * pread and write when sendfile refuses the pair. The descriptor belongs to one object at a time;
 * moving it leaves the source holding -1 and size 0.
 */
#include "FileSnapshot.h"

#include "SourceFile.h"

#include <algorithm>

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

// Writes all `size` bytes at `data` to `to`.
bool writeAll(int to, const char* data, size_t size) {
    // A write may put fewer bytes than asked, so the loop resumes at `done`; an interrupted write
    // is retried.
    for (size_t done = 0; done < size;) {
        const ssize_t put = write(to, data + done, size - done);
        if (put < 0 && errno != EINTR)
            return false;
        if (put > 0)
            done += static_cast<size_t>(put);
    }
    return true;
}

// PastLimit means the source held more than `limit` bytes.
enum class Copied { All, Failed, PastLimit };

// Copies what `from` holds from its start to `to`, in the kernel where it can, up to one byte
// past `limit`, which tells a file that holds more.
Copied copyAll(int from, int to, qint64 limit) {
    off_t at = 0;
    // Asks for the bytes left up to one past the limit, at most 1 GiB per call; with limit 100 the
    // first call asks for 101, and once `at` reaches 101 the loop reports PastLimit.
    auto left = [&] { return static_cast<size_t>(std::min<qint64>(limit + 1 - at, 1 << 30)); };
    for (;;) {
        if (at > limit)
            return Copied::PastLimit;
        // sendfile reads from offset `at` and advances it, leaving the source's own file position
        // alone.
        const ssize_t sent = sendfile(to, from, &at, left());
        if (sent > 0)
            continue;
        if (sent == 0)
            return Copied::All;
        if (errno == EINTR)
            continue;
        // EINVAL or ENOSYS means sendfile cannot serve this pair; the buffered loop resumes at
        // `at`, so bytes already sent are not copied twice.
        if (errno != EINVAL && errno != ENOSYS)
            return Copied::Failed;
        break;
    }
    char buffer[1 << 16];
    for (;;) {
        if (at > limit)
            return Copied::PastLimit;
        const ssize_t got = pread(from, buffer, std::min(sizeof buffer, left()), at);
        if (got == 0)
            return Copied::All;
        if (got < 0) {
            if (errno == EINTR)
                continue;
            return Copied::Failed;
        }
        if (!writeAll(to, buffer, static_cast<size_t>(got)))
            return Copied::Failed;
        at += got;
    }
}

} // namespace

FileSnapshot::~FileSnapshot() {
    close();
}

FileSnapshot::FileSnapshot(FileSnapshot&& other) noexcept
    : descriptor(other.descriptor), bytes(other.bytes) {
    // Leaves `other` empty so its destructor closes nothing.
    other.descriptor = -1;
    other.bytes = 0;
}

FileSnapshot& FileSnapshot::operator=(FileSnapshot&& other) noexcept {
    // Without this check a self-move would close the very descriptor it is about to take.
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
    // Empty when nothing is held.
    return isTaken() ? "/proc/self/fd/" + QByteArray::number(descriptor) : QByteArray();
}

template <class Fill> bool FileSnapshot::make(Fill fill, int* error) {
    close();
    // Sealing must be allowed at creation for F_ADD_SEALS to succeed later; close-on-exec keeps
    // the copy from programs this process starts.
    const int copy = memfd_create("scatterview-snapshot", MFD_CLOEXEC | MFD_ALLOW_SEALING);
    if (copy < 0) {
        *error = errno;
        return false;
    }
    struct stat held {};
    // The size is read after filling and before sealing; F_SEAL_SEAL then forbids any further
    // change to the seals. On any failure the copy is closed and the object stays empty, since
    // `close` already ran.
    if (!fill(copy) || fstat(copy, &held) != 0 ||
        fcntl(copy, F_ADD_SEALS, F_SEAL_WRITE | F_SEAL_SHRINK | F_SEAL_GROW | F_SEAL_SEAL) != 0) {
        *error = errno;
        ::close(copy);
        return false;
    }
    descriptor = copy;
    bytes = held.st_size;
    return true;
}

FileSnapshot::Outcome FileSnapshot::take(const SourceFile& file, const QString& path, qint64 limit,
                                         QString* error) {
    // Stays false only when memfd_create failed, which selects the out-of-memory message.
    bool copying = false;
    Copied copied = Copied::Failed;
    int code = 0;
    const bool made = make(
        [&](int copy) {
            copying = true;
            copied = copyAll(file.fileDescriptor(), copy, limit);
            return copied == Copied::All;
        },
        &code);
    if (made)
        return Outcome::Taken;
    // PastLimit leaves `error` untouched.
    if (copied == Copied::PastLimit)
        return Outcome::PastLimit;
    *error = !copying ? QStringLiteral("%1: no memory for a copy of the file (%2); it is not read")
                            .arg(path, systemError(code))
                      : QStringLiteral("Unable to read file: %1 (%2)").arg(path, systemError(code));
    return Outcome::Failed;
}

bool FileSnapshot::take(const QByteArray& held, QString* error) {
    int code = 0;
    if (make(
            [&held](int copy) {
                return writeAll(copy, held.constData(), static_cast<size_t>(held.size()));
            },
            &code))
        return true;
    *error = systemError(code);
    return false;
}
