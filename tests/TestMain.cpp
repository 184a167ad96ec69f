#include <QApplication>
#include <QSurfaceFormat>
#include <QVTKOpenGLNativeWidget.h>

#include <gtest/gtest.h>

#include <xcb/xcb.h>

#include <chrono>
#include <cstdlib>
#include <thread>

namespace {

// Qt ends the process with an abort when its first connection to the X server fails, and under
// load the shared virtual server now and then fails one (seen once in 600 starts of a test, 12
// at a time). The connection is tried here first, again for a while if it fails, so that a
// passing refusal does not abort a test that has not begun.
void waitForTheDisplay() {
    const char* display = std::getenv("DISPLAY");
    if (!display || qEnvironmentVariable("QT_QPA_PLATFORM", QStringLiteral("xcb")) != "xcb")
        return;
    for (int attempt = 0; attempt < 100; ++attempt) {
        xcb_connection_t* connection = xcb_connect(display, nullptr);
        const bool connected = !xcb_connection_has_error(connection);
        xcb_disconnect(connection);
        if (connected)
            return;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
}

} // namespace

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    // Listing the tests needs no display.
    if (::testing::GTEST_FLAG(list_tests))
        return RUN_ALL_TESTS();
    waitForTheDisplay();
    QSurfaceFormat::setDefaultFormat(QVTKOpenGLNativeWidget::defaultFormat());
    QApplication application(argc, argv);
    return RUN_ALL_TESTS();
}
