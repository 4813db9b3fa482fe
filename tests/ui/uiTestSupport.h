// Helpers for driving the real windows in tests: answering modal dialogs and finding controls.
#pragma once

#include <QApplication>
#include <QList>
#include <QPointer>
#include <QString>
#include <QWidget>
#include <deque>
#include <functional>

class QAbstractButton;

namespace duzidu::test {

// Answers the modal dialogs the test expects, in order: each answer runs once on the next modal
// widget that appears. A modal widget nobody answers within `timeoutMs` is closed and counted, so
// a broken lookup fails the test instead of hanging it.
class ModalAnswers {
 public:
  explicit ModalAnswers(int timeoutMs = 5000);
  ~ModalAnswers();
  ModalAnswers& then(std::function<void(QWidget* dialog)> answer);
  // How many answers have run; how many dialogs had to be closed by force.
  int answered() const { return answered_; }
  int forced() const { return forced_; }
  bool done() const { return answers_.empty(); }

 private:
  void poll();

  std::deque<std::function<void(QWidget*)>> answers_;
  // Every dialog answered so far: one that is active again after a nested one closed has had its
  // answer.
  QList<QPointer<QWidget>> answeredDialogs_;
  QPointer<QWidget> waitingFor_;
  int answered_ = 0;
  int forced_ = 0;
  int timeoutMs_;
  int waitedMs_ = 0;
  class QTimer* timer_;
};

// A child widget by object name, or the button with that text; null when there is none.
template <typename T>
T* child(QWidget* parent, const QString& name) {
  return parent ? parent->findChild<T*>(name) : nullptr;
}
QAbstractButton* buttonWithText(QWidget* parent, const QString& text);
// Clicks the button with that text in the dialog (a failure is recorded when there is none).
void clickButton(QWidget* dialog, const QString& text);
// Chooses the path in a file dialog and accepts it, as typing it and pressing Enter would.
void chooseInFileDialog(QWidget* dialog, const QString& path);
// The text of a message box.
QString messageText(QWidget* box);

}  // namespace duzidu::test
