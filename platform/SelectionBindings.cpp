#include "SelectionBindings.h"

#include "ArrayController.h"
#include "Bindings.h"
#include "BusyCursor.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QDoubleValidator>
#include <QLineEdit>
#include <QLocale>
#include <QPlainTextEdit>
#include <QPointer>

#include <functional>

namespace platform {

namespace {

// Keeps one control showing one key of the controller's chosen object. Lives as long as the
// control.
class SelectionBinding : public QObject {
public:
    // `show` puts a value into the control; it gets an invalid value when nothing is chosen.
    SelectionBinding(QWidget* control, ArrayControllerBase* controller, const char* key,
                     std::function<void(const QVariant&)> show)
        : QObject(control), control(control), controller(controller), key(key),
          show(std::move(show)) {
        connect(controller, &ArrayControllerBase::selectionChanged, this,
                &SelectionBinding::follow);
        follow();
    }

    QObject* chosen() const { return object; }

    // Sets the key of the chosen object, then shows what the object holds. The busy cursor
    // shows while the object takes the value and until the redisplay it asks for has run.
    void set(const QVariant& value) {
        if (!object)
            return;
        BusyCursor busy;
        object->setProperty(key, value);
        refresh();
        BusyCursor::holdThroughPostedEvents();
    }

    void refresh() {
        if (object)
            show(object->property(key));
        else
            show(QVariant());
    }

private:
    void follow() {
        delete follower;
        object = controller ? controller->selectedObject() : nullptr;
        if (object)
            follower = new KeyFollower(this, object, key, [this] { refresh(); });
        control->setEnabled(object != nullptr);
        refresh();
    }

    QWidget* control;
    QPointer<ArrayControllerBase> controller;
    const char* key;
    std::function<void(const QVariant&)> show;
    QPointer<QObject> object;
    QPointer<KeyFollower> follower;
};

QString numberText(const QVariant& value) {
    return value.isValid() ? QLocale::c().toString(value.toDouble(), 'g', 7) : QString();
}

// Takes numbers in the C locale. Text that is not yet a number when editing finishes (an
// emptied field, a lone sign) turns back into the value the object holds.
class NumberValidator : public QDoubleValidator {
public:
    explicit NumberValidator(QObject* parent) : QDoubleValidator(parent) {
        setLocale(QLocale::c());
    }
    void setHeld(std::function<QString()> text) { held = std::move(text); }
    void fixup(QString& input) const override {
        if (held)
            input = held();
    }

private:
    std::function<QString()> held;
};

} // namespace

void bindSelectionSwitch(QAbstractButton* control, ArrayControllerBase* controller,
                         const char* key) {
    control->setCheckable(true);
    auto* binding = new SelectionBinding(control, controller, key, [control](const QVariant& v) {
        control->setChecked(v.toBool());
    });
    QObject::connect(control, &QAbstractButton::clicked, binding,
                     [binding](bool on) { binding->set(on); });
}

void bindSelectionChoice(QComboBox* control, ArrayControllerBase* controller, const char* key) {
    auto* binding = new SelectionBinding(control, controller, key, [control](const QVariant& v) {
        control->setCurrentIndex(v.isValid() ? control->findText(v.toString()) : -1);
    });
    QObject::connect(control, QOverload<int>::of(&QComboBox::activated), binding,
                     [binding, control](int index) { binding->set(control->itemText(index)); });
}

void bindSelectionNumber(QLineEdit* control, ArrayControllerBase* controller, const char* key) {
    auto* validator = new NumberValidator(control);
    control->setValidator(validator);
    auto* binding = new SelectionBinding(control, controller, key, [control](const QVariant& v) {
        control->setText(numberText(v));
    });
    validator->setHeld([binding, key] {
        return binding->chosen() ? numberText(binding->chosen()->property(key)) : QString();
    });
    QObject::connect(control, &QLineEdit::editingFinished, binding, [binding, control] {
        bool ok = false;
        const double value = QLocale::c().toDouble(control->text(), &ok);
        if (ok)
            binding->set(value);
        else
            binding->refresh();
    });
}

void bindSelectionText(QLineEdit* control, ArrayControllerBase* controller, const char* key) {
    control->setReadOnly(true);
    new SelectionBinding(control, controller, key,
                         [control](const QVariant& v) { control->setText(v.toString()); });
}

void bindSelectionText(QPlainTextEdit* control, ArrayControllerBase* controller, const char* key) {
    control->setReadOnly(true);
    new SelectionBinding(control, controller, key,
                         [control](const QVariant& v) { control->setPlainText(v.toString()); });
}

} // namespace platform
