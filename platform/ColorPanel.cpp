/*
 * Implements the shared colour panel on Qt's colour dialog: the dialog's change signals are
 * relayed to the target's action, gated by the continuous flag, and setColor raises a flag around
 * its own update so that a change made by code sends nothing.
 */
#include "ColorPanel.h"

namespace platform {

ColorPanel* ColorPanel::sharedColorPanel() {
    // Made on first use and kept until the process ends.
    static QPointer<ColorPanel> shared;
    if (!shared)
        shared = new ColorPanel();
    return shared;
}

ColorPanel::ColorPanel() {
    setWindowTitle(tr("Colors"));
    setModal(false);
    // Qt's own dialog reports every change as it happens; native ones may not.
    setOptions(QColorDialog::DontUseNativeDialog | QColorDialog::NoButtons);
    // Only one of the two connections sends in either mode: live changes while continuous,
    // confirmed selections otherwise.
    connect(this, &QColorDialog::currentColorChanged, this, [this] {
        if (!settingColor && continuous)
            sendAction();
    });
    connect(this, &QColorDialog::colorSelected, this, [this] {
        if (!settingColor && !continuous)
            sendAction();
    });
}

void ColorPanel::setShowsAlpha(bool shows) {
    setOption(QColorDialog::ShowAlphaChannel, shows);
}

bool ColorPanel::showsAlpha() const {
    return testOption(QColorDialog::ShowAlphaChannel);
}

void ColorPanel::setContinuous(bool on) {
    continuous = on;
}

void ColorPanel::setTarget(QObject* target) {
    target_ = target;
}

void ColorPanel::setColor(const Color& color) {
    // The flag is cleared right after, or every later change by the user would send nothing too.
    settingColor = true;
    setCurrentColor(color.toQColor());
    settingColor = false;
}

Color ColorPanel::color() const {
    return Color::fromQColor(currentColor());
}

void ColorPanel::sendAction() {
    if (action && target_)
        action(target_, this);
}

void ColorPanel::orderFront(QObject*) {
    if (!isVisible()) {
        setAttribute(Qt::WA_ShowWithoutActivating, true);
        show();
        setAttribute(Qt::WA_ShowWithoutActivating, false);
    }
    raise();
}

void ColorPanel::makeKeyAndOrderFront(QObject*) {
    show();
    raise();
    activateWindow();
}

} // namespace platform
