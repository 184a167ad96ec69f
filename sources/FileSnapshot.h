#pragma once

#include <QByteArray>
#include <QString>

class SourceFile;

// One copy of a file's bytes (or of the few bytes of its first line), taken in one pass over
// the file and then sealed: from then on nothing, this process included, can change, grow or
// shrink it, whatever happens to the file. It lives in memory, not on disk, and readers open it
// by `name()` as they would a file; it is freed when the last holder closes it. A file that
// another program rewrites while it is copied gives whatever bytes the copy met, and those are
// the bytes every reader of the snapshot sees.
class FileSnapshot {
public:
    FileSnapshot() = default;
    ~FileSnapshot();
    FileSnapshot(FileSnapshot&& other) noexcept;
    FileSnapshot& operator=(FileSnapshot&& other) noexcept;
    FileSnapshot(const FileSnapshot&) = delete;
    FileSnapshot& operator=(const FileSnapshot&) = delete;

    enum class Outcome { Taken, Failed, PastLimit };

    // Copies everything `file` holds, from its start to its end, when that is at most `limit`
    // bytes: a file that grows past it while it is copied gives PastLimit, and no snapshot.
    // Failed, with the reason in `error` naming the file `path`, when no copy could be made.
    Outcome take(const SourceFile& file, const QString& path, qint64 limit, QString* error);
    // Holds `bytes`; false, with the system's reason in `error`, when no copy could be made.
    bool take(const QByteArray& bytes, QString* error);

    bool isTaken() const { return descriptor >= 0; }
    // Its size in bytes.
    qint64 size() const { return bytes; }
    // The descriptor that holds it; a process it is handed to can open it as /proc/self/fd/N.
    int fileDescriptor() const { return descriptor; }
    // A name that opens it in this process, as long as it lives.
    QByteArray name() const;

private:
    void close();
    // A sealed copy of what `fill` writes into a new one; false, with the system's reason in
    // `error`, when none was made or `fill` failed.
    template <class Fill> bool make(Fill fill, int* error);

    int descriptor = -1;
    qint64 bytes = 0;
};
