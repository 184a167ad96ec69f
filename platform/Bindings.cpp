/*
 * Connects a model's Qt property to a control through the meta-object system. KeyFollower finds
 * the property named by the key and wires its notify signal to a slot that calls the given
 * function. bindSwitch uses one to keep a checkable button showing the model's flag after clicks
 * and after the model's own changes.
 */
#include "Bindings.h"

#include <QAbstractButton>
#include <QMetaProperty>

namespace platform {

KeyFollower::KeyFollower(QObject* parent, QObject* model, const char* key,
                         std::function<void()> onChange)
    : QObject(parent), onChange(std::move(onChange)) {
    const QMetaObject* meta = model->metaObject();
    const QMetaProperty property = meta->property(meta->indexOfProperty(key));
    Q_ASSERT_X(property.isValid(), "KeyFollower", key);
    if (property.hasNotifySignal()) {
        // The notify signal is known only at run time, so the connection goes through the slot's
        // meta-method; a property without a notify signal is never followed.
        const int slot = metaObject()->indexOfSlot("keyChanged()");
        QObject::connect(model, property.notifySignal(), this, metaObject()->method(slot));
    }
}

void KeyFollower::keyChanged() {
    onChange();
}

void bindSwitch(QAbstractButton* control, QObject* model, const char* key) {
    auto show = [control, model, key] { control->setChecked(model->property(key).toBool()); };
    control->setCheckable(true);
    show();
    QObject::connect(control, &QAbstractButton::clicked, model, [model, key, show](bool on) {
        model->setProperty(key, on);
        show();
    });
    new KeyFollower(control, model, key, show);
}

} // namespace platform
