#pragma once

#include <QString>

// Decides, before a file enters the program, whether the legacy reader reads it completely and
// cleanly. The file is read first by a small program of its own (scatterview-readcheck), under
// a time limit and a memory limit that grow with the file's size, so that a file that crashes
// the reader, hangs it or makes it claim all memory harms only that process. Whatever that
// check or the reader in it reported goes to the toolkit's output window.
namespace ReadGuard {

// True when the file at `path` reads completely and cleanly: a regular file that the reader
// reads without an error or a warning, with points, finite numbers only, and as many values as
// it declares. False for everything else, with the reason in the toolkit's output window.
bool readsCleanly(const QString& path);

// The bounds the check runs under for a file of `bytes` bytes.
qint64 memoryBudget(qint64 bytes);
int timeLimitMs(qint64 bytes);

} // namespace ReadGuard
