#pragma once

#include <QString>

// Decides, before a file enters the program, whether the legacy reader reads it completely and
// cleanly.
namespace ReadGuard {

// True when the file at `path` reads completely and cleanly.
bool readsCleanly(const QString& path);

} // namespace ReadGuard
