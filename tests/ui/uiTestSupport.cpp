/*
 * ModalAnswers polls every 10 ms from its own timer for the application's active modal widget and
 * gives each new one to the next queued answer, in order. A modal widget left with no answer is
 * closed after the time-out and counted as forced. The destructor reports any answers left unused
 * and any forced closes. buttonWithText, clickButton, chooseInFileDialog and messageText act on
 * the widget an answer receives.
 */
#include "uiTestSupport.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QFileDialog>
#include <QLineEdit>
#include <QTest>
#include <QMessageBox>
#include <QPointer>
#include <QTimer>

namespace duzidu::test {

namespace {

// pollMs is both the timer's interval and the amount waitedMs_ grows by on each poll, so the
// default 5000 ms time-out means 500 polls in a row on the same widget.
constexpr int pollMs = 10;

}  // namespace

// The timer has no parent; this object owns it and deletes it in the destructor.
ModalAnswers::ModalAnswers(int timeoutMs) : timeoutMs_(timeoutMs), timer_(new QTimer) {
  QObject::connect(timer_, &QTimer::timeout, [this] { poll(); });
  timer_->start(pollMs);
}

ModalAnswers::~ModalAnswers() {
  timer_->stop();
  delete timer_;
  EXPECT_TRUE(answers_.empty()) << answers_.size() << " expected dialog(s) never appeared";
  EXPECT_EQ(forced_, 0) << "dialog(s) nobody answered were closed";
}

ModalAnswers& ModalAnswers::then(std::function<void(QWidget*)> answer) {
  answers_.push_back(std::move(answer));
  return *this;
}

void ModalAnswers::poll() {
  QWidget* modal = QApplication::activeModalWidget();
  // A widget already in answeredDialogs_ can be active again after a nested dialog closes; it is
  // left alone and the wait count restarts.
  if (!modal || answeredDialogs_.contains(modal)) {
    waitedMs_ = 0;
    return;
  }
  if (!answers_.empty()) {
    auto answer = std::move(answers_.front());
    answers_.pop_front();
    answeredDialogs_.append(modal);
    ++answered_;
    waitedMs_ = 0;
    // Run from a fresh timer: Qt does not fire a timer again while its slot runs, so an answer
    // that opens a dialog of its own must leave this poll first.
    QPointer<QWidget> target = modal;
    QTimer::singleShot(0, [answer = std::move(answer), target] {
      if (target) answer(target);
    });
    return;
  }
  // The time-out applies to each unanswered widget separately, so the count restarts when a
  // different one appears.
  if (modal != waitingFor_) {
    waitingFor_ = modal;
    waitedMs_ = 0;
  }
  waitedMs_ += pollMs;
  if (waitedMs_ >= timeoutMs_) {
    ++forced_;
    ADD_FAILURE() << "unexpected dialog: " << modal->windowTitle().toStdString();
    // Closing the widget ends its modal loop, so the blocked test code can go on and report the
    // failure.
    modal->close();
    waitedMs_ = 0;
  }
}

QAbstractButton* buttonWithText(QWidget* parent, const QString& text) {
  if (!parent) return nullptr;
  for (QAbstractButton* button : parent->findChildren<QAbstractButton*>()) {
    QString shown = button->text();
    // Mnemonic ampersands are removed, so "&Ok" matches "Ok".
    shown.remove('&');
    if (shown == text) return button;
  }
  return nullptr;
}

void clickButton(QWidget* dialog, const QString& text) {
  QAbstractButton* button = buttonWithText(dialog, text);
  if (!button) {
    ADD_FAILURE() << "no button " << text.toStdString() << " in "
                  << (dialog ? dialog->windowTitle().toStdString() : "(none)");
    // The dialog is closed even on failure, so the test does not block in its modal loop.
    if (dialog) dialog->close();
    return;
  }
  button->click();
}

void chooseInFileDialog(QWidget* dialog, const QString& path) {
  auto* files = qobject_cast<QFileDialog*>(dialog);
  if (!files) {
    ADD_FAILURE() << "not a file dialog";
    if (dialog) dialog->close();
    return;
  }
  auto* name = files->findChild<QLineEdit*>("fileNameEdit");
  if (!name) {
    ADD_FAILURE() << "the file dialog has no file name field";
    files->close();
    return;
  }
  name->setText(path);
  // Return in the name field accepts the dialog the way a user would.
  QTest::keyClick(name, Qt::Key_Return);
}

QString messageText(QWidget* box) {
  auto* message = qobject_cast<QMessageBox*>(box);
  // Anything that is not a QMessageBox, including null, gives an empty string.
  return message ? message->text() : QString();
}

}  // namespace duzidu::test
