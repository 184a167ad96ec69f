#pragma once

#include "FileSnapshot.h"

#include <QString>

// Decides, before a file enters the program, whether the legacy reader reads it completely and
// cleanly. A file whose first line is not the legacy header, or that is larger than the memory
// there is to copy and read it, is refused before anything of it is copied. Otherwise the file's
// bytes are copied once into a snapshot, and the snapshot is read first by a
// small program of its own (scatterview-readcheck), under a time limit and a memory limit that
// grow with its size, so that bytes that crash the reader, hang it or make it claim all memory
// harm only that process. The program then reads that same snapshot, never the file again: what
// it shows is what the check accepted, whatever the file does meanwhile. Whatever the check or
// the reader in it reported goes to the toolkit's output window.
namespace ReadGuard {

// The bytes of the file at `path`, taken once, when they read completely and cleanly: a regular
// file that the reader reads without an error or a warning, with points, finite numbers only,
// and as many values as it declares. No snapshot for everything else, with the reason in the
// toolkit's output window.
FileSnapshot checkedSnapshot(const QString& path);

// Runs `program` as the check from now on and returns the one that ran before; an empty name
// brings back scatterview-readcheck. For tests, which put stand-ins in its place.
QString setCheckProgram(const QString& program);

// Gives the check `ms` milliseconds from now on to start, until it says it reads, and returns the
// limit before. For tests, which put stand-ins that never start in its place.
int setStartupLimitMs(int ms);

// The bounds the check runs under for a file of `bytes` bytes.
qint64 memoryBudget(qint64 bytes);
int timeLimitMs(qint64 bytes);

} // namespace ReadGuard
