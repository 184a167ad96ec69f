#pragma once

#include <QCursor>

#include <vector>

namespace platform {

// Shows the busy cursor over every window of the application while it lives. Guards nest.
class BusyCursor {
public:
    BusyCursor();
    ~BusyCursor();
    BusyCursor(const BusyCursor&) = delete;
    BusyCursor& operator=(const BusyCursor&) = delete;

    // Keeps the busy cursor up until the events posted so far have been handled, so that a
    // redisplay the work has asked for is drawn under it too.
    static void holdThroughPostedEvents();
};

// Shows the usual cursor while it lives, whatever busy cursors are up around it, and puts
// them back when it goes: for a panel that waits on the user in the middle of some work.
class BusyCursorPause {
public:
    BusyCursorPause();
    ~BusyCursorPause();
    BusyCursorPause(const BusyCursorPause&) = delete;
    BusyCursorPause& operator=(const BusyCursorPause&) = delete;

private:
    std::vector<QCursor> paused; // innermost first
};

} // namespace platform
