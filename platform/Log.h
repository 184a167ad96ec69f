#pragma once

#include <QString>

namespace platform {

// Writes one line to the system log and to standard error.
void systemLog(const QString& message);

} // namespace platform
