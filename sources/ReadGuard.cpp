#include "ReadGuard.h"

namespace ReadGuard {

bool readsCleanly(const QString& path) {
    Q_UNUSED(path);
    return true;
}

} // namespace ReadGuard
