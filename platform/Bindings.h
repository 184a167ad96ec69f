#pragma once

#include <QObject>

#include <functional>

class QAbstractButton;

namespace platform {

// Calls a function whenever a model object announces a change of one of its keys (the notify
// signal of the Qt property named by the key). Lives as long as its parent.
class KeyFollower : public QObject {
    Q_OBJECT
public:
    KeyFollower(QObject* parent, QObject* model, const char* key, std::function<void()> onChange);

private slots:
    void keyChanged();

private:
    std::function<void()> onChange;
};

// Binds a switch to a model's flag key. Clicking sets the key, after which the switch shows the
// value the model holds, so a change the model refuses springs back; the switch also follows
// the key when the model changes it.
void bindSwitch(QAbstractButton* control, QObject* model, const char* key);

} // namespace platform
