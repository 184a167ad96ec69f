// The colour map editor holds the application's input from a press to its release: keys,
// shortcuts and clicks elsewhere wait until the release has been handled, then run in order.
#include "ColorPanel.h"
#include "DocumentController.h"
#include "LookupTableEditor.h"
#include "MyDocument.h"
#include "TestSupport.h"
#include "ui_MyDocument.h"

#include <QApplication>
#include <QMainWindow>
#include <QMouseEvent>
#include <QPushButton>
#include <QShortcut>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>
#include <vector>

using platform::Color;
using namespace testing_support;

namespace {

class EditorPress : public ::testing::Test {
protected:
    void SetUp() override {
        controller = makeDocumentController();
        document = openDocumentWindow(*controller);
        ASSERT_NE(document, nullptr);
        editor = document->glyphColorEditor;
        button = document->interface()->blueRedButton;
        ASSERT_TRUE(waitUntil([this] { return editor->isVisible() && editor->width() > 0; }));
        w = editor->width();
    }

    // Mouse events in Qt's widget coordinates: a stop's marker point is (position × width, 5).
    void send(QEvent::Type type, QPointF at, Qt::MouseButton button = Qt::LeftButton,
              Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        const Qt::MouseButton changed = type == QEvent::MouseMove ? Qt::NoButton : button;
        const Qt::MouseButtons held = type == QEvent::MouseButtonRelease ? Qt::NoButton : button;
        QMouseEvent event(type, at, editor->mapToGlobal(at.toPoint()), changed, held, modifiers);
        QApplication::sendEvent(editor, &event);
    }

    // The preset without its green stop: five stops, none of them white.
    void loadFiveStops() {
        QTest::mouseClick(button, Qt::LeftButton);
        const QPointF green(0.4 * w, 5.0);
        send(QEvent::MouseButtonPress, green, Qt::LeftButton, Qt::ShiftModifier);
        send(QEvent::MouseButtonRelease, green, Qt::LeftButton, Qt::ShiftModifier);
        processEvents();
        ASSERT_EQ(editor->colors().size(), 5u);
    }

    bool holdsThePreset() const {
        const Color preset[] = {Color::blueColor(),   Color::cyanColor(),   Color::greenColor(),
                                Color::yellowColor(), Color::orangeColor(), Color::redColor()};
        if (editor->colors().size() != 6)
            return false;
        for (size_t i = 0; i < 6; ++i)
            if (editor->colors()[i]->color.red != preset[i].red ||
                editor->colors()[i]->color.green != preset[i].green ||
                editor->colors()[i]->color.blue != preset[i].blue)
                return false;
        return true;
    }

    std::unique_ptr<platform::DocumentController> controller;
    MyDocument* document = nullptr;
    LookupTableEditor* editor = nullptr;
    QPushButton* button = nullptr;
    int w = 0;
};

} // namespace

// A drag away from every stop adds a white stop at its release. Whatever asks for the preset in
// the middle of it runs only after that: the preset's six stops are what is left, not the
// preset plus a white stop.
TEST_F(EditorPress, InputDuringAPressWaitsUntilTheReleaseHasBeenHandled) {
    auto* shortcut = new QShortcut(QKeySequence(Qt::CTRL + Qt::Key_B), button->window());
    QObject::connect(shortcut, &QShortcut::activated, editor, &LookupTableEditor::loadBlueRed);

    struct Case {
        const char* name;
        std::function<void()> interrupt;
    };
    const Case cases[] = {
        {"space on the focused Blue–Red button",
         [this] {
             button->setFocus();
             QTest::keyClick(button, Qt::Key_Space);
         }},
        {"a click on the Blue–Red button", [this] { QTest::mouseClick(button, Qt::LeftButton); }},
        {"a shortcut of the window",
         [this] {
             // Window shortcuts answer only in the active window; the colour panel was.
             QApplication::setActiveWindow(button->window());
             QTest::keyClick(button->window(), Qt::Key_B, Qt::ControlModifier);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        loadFiveStops();

        send(QEvent::MouseButtonPress, QPointF(0.5 * w, 40));
        send(QEvent::MouseMove, QPointF(0.55 * w, 40));
        c.interrupt();
        processEvents();
        EXPECT_EQ(editor->colors().size(), 5u) << "nothing ran during the press";
        EXPECT_FALSE(button->isDown());
        send(QEvent::MouseMove, QPointF(0.6 * w, 40));
        send(QEvent::MouseButtonRelease, QPointF(0.6 * w, 40));
        EXPECT_EQ(editor->colors().size(), 6u) << "the release added its stop first";
        EXPECT_EQ(editor->colors().back()->color.red, 1.0f);

        EXPECT_TRUE(waitUntil([this] { return holdsThePreset(); }))
            << editor->colors().size() << " stops";
        EXPECT_EQ(editor->hitPoint(), nullptr);
    }
}

// The editor's own drag goes on while everything else waits, and the other mouse buttons on the
// editor wait too.
TEST_F(EditorPress, TheEditorsOwnDragIsAllThatActsDuringThePress) {
    loadFiveStops();
    const QPointF cyan(0.2 * w, 5.0);
    send(QEvent::MouseButtonPress, cyan);
    send(QEvent::MouseMove, QPointF(0.3 * w, 20));
    send(QEvent::MouseButtonPress, QPointF(0.3 * w, 20), Qt::RightButton);
    send(QEvent::MouseButtonRelease, QPointF(0.3 * w, 20), Qt::RightButton);
    send(QEvent::MouseMove, QPointF(0.9 * w, 20));
    ASSERT_NE(editor->hitPoint(), nullptr);
    EXPECT_FLOAT_EQ(editor->hitPoint()->position, 0.9f);
    EXPECT_EQ(editor->colors()[3].get(), editor->hitPoint()) << "re-sorted during the drag";
    send(QEvent::MouseButtonRelease, QPointF(0.9 * w, 20));
    processEvents();
    EXPECT_EQ(editor->colors().size(), 5u);
    EXPECT_FLOAT_EQ(editor->hitPoint()->position, 0.9f);

    // After the release the application answers input at once again.
    QTest::mouseClick(button, Qt::LeftButton);
    EXPECT_TRUE(holdsThePreset());
}

// A move without the button means that the release went elsewhere: the press ends where the last
// drag left the stop, and the waiting input runs.
TEST_F(EditorPress, APressEndsWhenTheReleaseWentElsewhere) {
    loadFiveStops();
    const QPointF cyan(0.2 * w, 5.0);
    send(QEvent::MouseButtonPress, cyan);
    send(QEvent::MouseMove, QPointF(0.3 * w, 20));
    QTest::mouseClick(button, Qt::LeftButton);
    EXPECT_EQ(editor->colors().size(), 5u);

    QMouseEvent hover(QEvent::MouseMove, QPointF(0.35 * w, 20), editor->mapToGlobal(QPoint(0, 20)),
                      Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(editor, &hover);
    EXPECT_TRUE(waitUntil([this] { return holdsThePreset(); }));

    // A later click on an empty spot adds a stop as usual.
    send(QEvent::MouseButtonPress, QPointF(0.5 * w, 40));
    send(QEvent::MouseButtonRelease, QPointF(0.5 * w, 40));
    EXPECT_EQ(editor->colors().size(), 7u);
}
