/*
 * Wraps QMessageBox into the three modal boxes the program uses, each built on the stack with the
 * owner as parent and run with exec, so every call blocks until the user answers.
 */
#include "ui/messageBoxes.h"

#include <QApplication>
#include <QMessageBox>

namespace duzidu {

void showErrorBox(QWidget* owner, const QString& text) {
  QApplication::beep();
  QMessageBox box(QMessageBox::Critical, QString::fromUtf8(errorTitle), text, QMessageBox::Ok,
                  owner);
  box.exec();
}

void showWarningBox(QWidget* owner, const QString& text, const QString& title) {
  QMessageBox box(QMessageBox::Warning, title, text, QMessageBox::Ok, owner);
  box.exec();
}

Answer askYesNoCancel(QWidget* owner, const QString& text, const QString& title) {
  QMessageBox box(QMessageBox::Warning, title, text,
                  QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel, owner);
  box.setEscapeButton(QMessageBox::Cancel);
  // The default branch turns every other result into Cancel, so the caller only ever sees three
  // answers.
  switch (box.exec()) {
    case QMessageBox::Yes: return Answer::Yes;
    case QMessageBox::No: return Answer::No;
    default: return Answer::Cancel;
  }
}

}  // namespace duzidu
