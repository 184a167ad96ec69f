#pragma once

#include <QObject>
#include <QPointer>

#include <functional>
#include <memory>
#include <vector>

class QEvent;
class QWidget;

namespace platform {

// The modal part of a mouse-tracking loop. While it lives, the widget takes its own mouse moves
// and left-button releases, and every other input event of the application (keys, shortcuts,
// clicks and wheel turns anywhere) waits; when it goes, the waiting events are delivered in the
// order they came. A mouse move without the left button means that the release went elsewhere:
// the waiting events are delivered at once, nothing more is held, and `lost` is called so that
// the owner can end the press (it must not delete the tracking from inside that call).
class MouseTracking : public QObject {
public:
    MouseTracking(QWidget* widget, std::function<void()> lost);
    ~MouseTracking() override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct Waiting {
        QPointer<QObject> receiver;
        std::unique_ptr<QEvent> event;
    };

    bool isTracked(QObject* watched, const QEvent* event) const;
    // Stops holding input and posts what waits.
    void finish();

    QPointer<QWidget> widget;
    std::function<void()> lost;
    std::vector<Waiting> waiting;
    bool finished = false;
};

} // namespace platform
