#pragma once

#include "Color.h"

#include <QColorDialog>
#include <QPointer>

#include <functional>

namespace platform {

// The application's one colour panel: a non-modal colour dialog that sends its action to its
// target when the user changes the colour (at every change while it is continuous).
class ColorPanel : public QColorDialog {
    Q_OBJECT
public:
    static ColorPanel* sharedColorPanel();

    void setShowsAlpha(bool shows);
    bool showsAlpha() const;
    void setContinuous(bool continuous);
    bool isContinuous() const { return continuous; }

    // The object that receives the action; held weakly.
    void setTarget(QObject* target);
    QObject* target() const { return target_; }

    // Shows a colour; setting it sends no action.
    void setColor(const Color& color);
    Color color() const;

    // The action: a method of the target's class, called with the panel.
    template <class Target> void setAction(void (Target::*method)(ColorPanel*)) {
        action = [method](QObject* target, ColorPanel* panel) {
            if (auto* receiver = qobject_cast<Target*>(target))
                (receiver->*method)(panel);
        };
    }

    // Brings the panel to the front; the second also makes it the active window.
    void orderFront(QObject* sender);
    void makeKeyAndOrderFront(QObject* sender);

private:
    ColorPanel();
    void sendAction();

    QPointer<QObject> target_;
    std::function<void(QObject*, ColorPanel*)> action;
    bool continuous = false;
    bool settingColor = false;
};

} // namespace platform
