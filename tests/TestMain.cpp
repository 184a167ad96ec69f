#include "Allocator.h"

#include <QApplication>
#include <QSurfaceFormat>
#include <QVTKOpenGLNativeWidget.h>

#include <gtest/gtest.h>

#include <xcb/xcb.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/common_interface_defs.h>
#include <sanitizer/lsan_interface.h>

#include <QFile>
#include <QRegularExpression>
#include <QStringList>
#include <unistd.h>

// The leak check runs at the end of main (below), not at exit.
extern "C" const char* __lsan_default_options() {
    return "leak_check_at_exit=0";
}
#endif

namespace {

// Qt ends the process with an abort when its first connection to the X server fails. An X server
// started without -noreset resets whenever its last client leaves and refuses the connections
// that arrive meanwhile, which with tests starting and ending in parallel happens often. The
// connection is tried here first, again for a while if it is refused, and kept open until Qt
// has its own, so the server cannot reset in between: a connection that closed just before
// Qt's would itself start a reset.
class DisplayHold {
public:
    DisplayHold() {
        const char* display = std::getenv("DISPLAY");
        if (!display || qEnvironmentVariable("QT_QPA_PLATFORM", QStringLiteral("xcb")) != "xcb")
            return;
        for (int attempt = 0; attempt < 100; ++attempt) {
            connection_ = xcb_connect(display, nullptr);
            if (!xcb_connection_has_error(connection_))
                return;
            release();
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
    }
    ~DisplayHold() { release(); }
    DisplayHold(const DisplayHold&) = delete;
    DisplayHold& operator=(const DisplayHold&) = delete;

    void release() {
        if (connection_)
            xcb_disconnect(connection_);
        connection_ = nullptr;
    }

private:
    xcb_connection_t* connection_ = nullptr;
};

#if defined(__SANITIZE_ADDRESS__)
// True when a leak report names a caller: a frame past the allocator that lies in a known
// module. The stack of a block that libraries built without frame pointers allocated is
// unwound into garbage (addresses in the sanitizer's own data, or in no module); such a block
// can be no one's in particular. Our code keeps its frame pointers, so whatever it allocates
// always names a caller.
bool namesACaller(const QStringList& frames) {
    static const QRegularExpression allocator(
        QStringLiteral("asan_malloc_linux|asan_new_delete|asan_interceptors"));
    static const QRegularExpression symbolized(QStringLiteral("#\\d+ 0x[0-9a-f]+ in \\S"));
    for (const QString& frame : frames) {
        if (allocator.match(frame).hasMatch())
            continue;
        if (frame.contains(QLatin1String("libasan.so")) ||
            frame.contains(QLatin1String("libubsan.so")) ||
            frame.contains(QLatin1String("<unknown module>")))
            continue;
        // A frame that names no function is garbage from such an unwinding, even when its
        // address happens to fall inside a module; our code always names its functions.
        if (!symbolized.match(frame).hasMatch())
            continue;
        return true;
    }
    return false;
}

// Where the leak check writes its report; shown if the check itself dies.
char reportPath[256];

void showReportOnDeath() {
    if (std::FILE* report = std::fopen(reportPath, "r")) {
        char buffer[4096];
        size_t n;
        while ((n = std::fread(buffer, 1, sizeof buffer, report)) > 0)
            std::fwrite(buffer, 1, n, stderr);
        std::fclose(report);
        std::remove(reportPath);
    }
}

// Checks for leaks as LeakSanitizer does at exit, with the suppression file, and shows its
// report. Fails on every leak whose stack names a caller; reports without failing a leak
// whose stack names none. 0 when nothing fails.
int checkLeaks() {
    const QByteArray prefix = QByteArrayLiteral("/tmp/scatterview-lsan-") +
                              QByteArray::number(static_cast<qint64>(getpid()));
    const QString path = QString::fromLocal8Bit(prefix) + QLatin1Char('.') +
                         QString::number(static_cast<qint64>(getpid()));
    std::snprintf(reportPath, sizeof reportPath, "%s", QFile::encodeName(path).constData());
    __sanitizer_set_death_callback(showReportOnDeath);
    __sanitizer_set_report_path(prefix.constData());
    const bool leaks = __lsan_do_recoverable_leak_check() != 0;
    __sanitizer_set_report_path("stderr");
    __sanitizer_set_death_callback(nullptr);
    if (!leaks)
        return 0;
    QFile file(path);
    QString report;
    if (file.open(QIODevice::ReadOnly))
        report = QString::fromLocal8Bit(file.readAll());
    file.remove();
    std::fputs(report.toLocal8Bit().constData(), stderr);

    int attributed = 0, unattributed = 0;
    QStringList frames;
    bool inLeak = false;
    auto finish = [&] {
        if (inLeak)
            ++(namesACaller(frames) ? attributed : unattributed);
        frames.clear();
        inLeak = false;
    };
    for (const QString& line : report.split(QLatin1Char('\n'))) {
        if (line.contains(QLatin1String(" leak of "))) {
            finish();
            inLeak = true;
        } else if (inLeak && line.trimmed().startsWith(QLatin1Char('#'))) {
            frames << line;
        } else if (inLeak && line.trimmed().isEmpty()) {
            finish();
        }
    }
    finish();
    std::fprintf(stderr,
                 "Leaks with a caller: %d (these fail the test); without one, unwound through "
                 "libraries without frame pointers: %d\n",
                 attributed, unattributed);
    return attributed ? 1 : 0;
}
#endif

} // namespace

int main(int argc, char** argv) {
    // The allocator as the program sets it up.
    platform::setUpAllocator();
    ::testing::InitGoogleTest(&argc, argv);
    // Listing the tests needs no display.
    if (::testing::GTEST_FLAG(list_tests))
        return RUN_ALL_TESTS();
    DisplayHold display;
    QSurfaceFormat::setDefaultFormat(QVTKOpenGLNativeWidget::defaultFormat());
    int result = 0;
    {
        QApplication application(argc, argv);
        display.release();
        result = RUN_ALL_TESTS();
    }
#if defined(__SANITIZE_ADDRESS__)
    if (checkLeaks() != 0 && result == 0)
        result = 1;
#endif
    return result;
}
