#pragma once

#include <QByteArray>
#include <QString>

// A file opened once, for reading, to be looked at and then copied: what is not a regular file
// (a directory, a FIFO, a device) is refused before it is opened, and again if the name turns out
// to open something else. Closed when it goes.
class SourceFile {
public:
    SourceFile() = default;
    ~SourceFile();
    SourceFile(const SourceFile&) = delete;
    SourceFile& operator=(const SourceFile&) = delete;

    // Opens the file at `path`; false, with the reason in `error`, when it is not opened.
    bool open(const QString& path, QString* error);

    // Its size in bytes when it was opened.
    qint64 size() const { return bytes; }
    // Its first bytes, at most `count` of them, read without moving the position copying starts
    // from.
    QByteArray head(qint64 count) const;
    int fileDescriptor() const { return descriptor; }

private:
    int descriptor = -1;
    qint64 bytes = 0;
};
