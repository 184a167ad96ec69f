#pragma once

class QAbstractButton;
class QComboBox;
class QLineEdit;
class QPlainTextEdit;

namespace platform {

class ArrayControllerBase;

// Binds controls to a key of an array controller's chosen object. A control shows the chosen
// object's value and follows it when the object changes the key; when the user works the
// control it sets the key, after which the control shows the value the object then holds. While
// no single object is chosen the control is empty and disabled.

// A switch for a flag key.
void bindSelectionSwitch(QAbstractButton* control, ArrayControllerBase* controller,
                         const char* key);
// A choice among the control's item texts for a string key. A value that is none of them
// shows as no choice.
void bindSelectionChoice(QComboBox* control, ArrayControllerBase* controller, const char* key);
// A number field for a floating-point key; the value is set when editing finishes.
void bindSelectionNumber(QLineEdit* control, ArrayControllerBase* controller, const char* key);
// A read-only text of any key. The key is read once each time the chosen object changes, and
// again whenever the object announces a change of it.
void bindSelectionText(QLineEdit* control, ArrayControllerBase* controller, const char* key);
void bindSelectionText(QPlainTextEdit* control, ArrayControllerBase* controller, const char* key);

} // namespace platform
