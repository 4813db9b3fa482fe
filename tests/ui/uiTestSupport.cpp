#include "uiTestSupport.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QMessageBox>
#include <QTimer>

namespace duzidu::test {

namespace {

constexpr int pollMs = 10;

}  // namespace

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
  if (!modal || modal == lastAnswered_) {
    waitedMs_ = 0;
    if (!modal) lastAnswered_ = nullptr;
    return;
  }
  if (!answers_.empty()) {
    auto answer = std::move(answers_.front());
    answers_.pop_front();
    lastAnswered_ = modal;
    ++answered_;
    waitedMs_ = 0;
    answer(modal);
    return;
  }
  waitedMs_ += pollMs;
  if (waitedMs_ >= timeoutMs_) {
    ++forced_;
    ADD_FAILURE() << "unexpected dialog: " << modal->windowTitle().toStdString();
    modal->close();
    waitedMs_ = 0;
  }
}

QAbstractButton* buttonWithText(QWidget* parent, const QString& text) {
  if (!parent) return nullptr;
  for (QAbstractButton* button : parent->findChildren<QAbstractButton*>()) {
    QString shown = button->text();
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
    if (dialog) dialog->close();
    return;
  }
  button->click();
}

QString messageText(QWidget* box) {
  auto* message = qobject_cast<QMessageBox*>(box);
  return message ? message->text() : QString();
}

}  // namespace duzidu::test
