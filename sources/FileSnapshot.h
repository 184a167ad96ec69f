#pragma once

#include <QByteArray>
#include <QString>

// One copy of a file's bytes, taken in one pass over the file and then sealed: from then on
// nothing, this process included, can change, grow or shrink it, whatever happens to the file.
// It lives in memory, not on disk, and readers open it by `name()` as they would a file; it is
// freed when the last holder closes it. A file that another program rewrites while it is copied
// gives whatever bytes the copy met, and those are the bytes every reader of the snapshot sees.
class FileSnapshot {
public:
    FileSnapshot() = default;
    ~FileSnapshot();
    FileSnapshot(FileSnapshot&& other) noexcept;
    FileSnapshot& operator=(FileSnapshot&& other) noexcept;
    FileSnapshot(const FileSnapshot&) = delete;
    FileSnapshot& operator=(const FileSnapshot&) = delete;

    // Copies the file at `path`. What is not a regular file (a directory, a FIFO, a device) is
    // refused before it is opened, and again if the name turns out to open something else.
    // Returns false, with the reason in `error`, when no snapshot was taken.
    bool take(const QString& path, QString* error);

    bool isTaken() const { return descriptor >= 0; }
    // Its size in bytes.
    qint64 size() const { return bytes; }
    // The descriptor that holds it; a process it is handed to can open it as /proc/self/fd/N.
    int fileDescriptor() const { return descriptor; }
    // A name that opens it in this process, as long as it lives.
    QByteArray name() const;

private:
    void close();

    int descriptor = -1;
    qint64 bytes = 0;
};
