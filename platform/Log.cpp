/*
 * Writes each message to standard error, flushed at once, and to syslog as a user-level notice.
 */
#include "Log.h"

#include <cstdio>
#include <syslog.h>

namespace platform {

void systemLog(const QString& message) {
    const QByteArray text = message.toLocal8Bit();
    std::fprintf(stderr, "scatterview: %s\n", text.constData());
    std::fflush(stderr);
    syslog(LOG_USER | LOG_NOTICE, "%s", text.constData());
}

} // namespace platform
