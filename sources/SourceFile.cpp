/*
 * Opens a file for reading only when it is a regular file, checked once by name before the open
 * and once by descriptor after it. It keeps the descriptor and the size the file had at that
 * moment. `head` uses positioned reads, so the file offset that later copying starts from stays
 * where it was.
 */
#include "SourceFile.h"

#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

QString notRegular(const QString& path) {
    return QStringLiteral("%1: not a regular file; it is not read").arg(path);
}

} // namespace

SourceFile::~SourceFile() {
    if (descriptor >= 0)
        close(descriptor);
}

bool SourceFile::open(const QString& path, QString* error) {
    // A FIFO would hold the window until something wrote to it, a device may never end.
    const QFileInfo info(path);
    if (info.exists() && !info.isFile()) {
        *error = notRegular(path);
        return false;
    }
    // Without blocking, should the name have become a FIFO since.
    const int file =
        ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (file < 0) {
        *error = QStringLiteral("Unable to open file: %1").arg(path);
        return false;
    }
    struct stat opened {};
    // fstat judges what was actually opened, so a name that became a FIFO or a device after the
    // name check is still refused, and its descriptor is closed.
    if (fstat(file, &opened) != 0 || !S_ISREG(opened.st_mode)) {
        close(file);
        *error = notRegular(path);
        return false;
    }
    // A failed open leaves an earlier descriptor held; only a successful one closes and replaces
    // it.
    if (descriptor >= 0)
        close(descriptor);
    descriptor = file;
    bytes = opened.st_size;
    return true;
}

QByteArray SourceFile::head(qint64 count) const {
    QByteArray first(static_cast<int>(count), Qt::Uninitialized);
    qint64 got = 0;
    // Short reads continue until `count` bytes or end of file; EINTR retries, and any other error
    // stops. The buffer is then cut to what arrived: count 4096 on a 1000-byte file gives 1000
    // bytes.
    while (got < count) {
        const ssize_t n =
            pread(descriptor, first.data() + got, static_cast<size_t>(count - got), got);
        if (n > 0)
            got += n;
        else if (n == 0 || errno != EINTR)
            break;
    }
    first.truncate(static_cast<int>(got));
    return first;
}
