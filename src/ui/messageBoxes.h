// The program's message boxes: the error box, the warning box and the save question.
#pragma once

#include <QString>

#include "platform/viewHooks.h"

class QWidget;

namespace duzidu {

// "Error !", one OK button, the error icon; the alarm sounds first.
void showErrorBox(QWidget* owner, const QString& text);
// One OK button, the warning icon.
void showWarningBox(QWidget* owner, const QString& text, const QString& title);
// Yes, No and Cancel with the warning icon; Esc and closing the box answer Cancel.
Answer askYesNoCancel(QWidget* owner, const QString& text, const QString& title);

}  // namespace duzidu
