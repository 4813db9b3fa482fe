#include "ui/controlLinePanel.h"

#include <QCheckBox>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <algorithm>

#include "app/controlLine.h"
#include "app/controlLineFields.h"
#include "document/songPlayer.h"
#include "platform/viewHooks.h"

namespace duzidu {

namespace {

constexpr int tickMs = 200;

void setTextIfChanged(QLineEdit* field, const std::string& text) {
  QString shown = QString::fromStdString(text);
  if (field->text() != shown) field->setText(shown);
}

}  // namespace

ControlLinePanel::ControlLinePanel(Document& doc, QWidget* parent)
    : QWidget(parent), doc_(doc) {
  setObjectName("controlLine");
  // The transport and the current position in one strip, the marks and the play position in the
  // other: side by side, or the second below the first in a window too narrow for both.
  QHBoxLayout* rows[2];
  for (int i = 0; i < 2; i++) {
    strips_[i] = new QWidget(this);
    rows[i] = new QHBoxLayout(strips_[i]);
    rows[i]->setContentsMargins(6, 4, 6, 4);
    rows[i]->setSpacing(4);
  }
  QHBoxLayout* layout = rows[0];
  auto addButton = [&](const char* name, const char* text) {
    auto* button = new QPushButton(text, this);
    button->setObjectName(name);
    button->setAutoDefault(false);
    button->setFocusPolicy(Qt::TabFocus);
    layout->addWidget(button);
    return button;
  };
  auto addLabel = [&](const char* text) { layout->addWidget(new QLabel(text, this)); };

  play_ = addButton("play", "Play");
  stop_ = addButton("stop", "Stop");
  stop_->setEnabled(false);
  goTo_ = addButton("goTo", "Go to");
  goTo_->setEnabled(false);
  follow_ = new QCheckBox("Follow", this);
  follow_->setObjectName("follow");
  // The box shows and sets the document's Follow flag.
  connect(follow_, &QCheckBox::toggled, this, [this](bool checked) {
    doc_.follow = checked;
    refreshTransport();
  });
  layout->addWidget(follow_);
  layout->addSpacing(8);
  tempo_ = addField(layout, "tempo", "120", 4, true);
  addLabel("bpm");
  layout->addSpacing(8);
  time_ = addField(layout, "time", "00:00:00.000", 12, false);
  position_ = addField(layout, "position", "0000:00:0000", 13, true);
  layout->addStretch(1);
  layout = rows[1];
  markFrom_ = addField(layout, "markFrom", "0000:00:0000", 13, true);
  addLabel("-");
  markThru_ = addField(layout, "markThru", "0000:00:0000", 13, true);
  layout->addSpacing(8);
  timeSignature_ = addField(layout, "timeSignature", "4/4", 5, true);
  layout->addSpacing(8);
  playPosition_ = addField(layout, "playPosition", "0000:00:0000", 13, true);
  playPosition_->setEnabled(false);
  playPosition_->setReadOnly(true);
  layout->addStretch(1);

  // textEdited fires only for the user's typing, never for the texts refresh() writes.
  connect(time_, &QLineEdit::textEdited, this,
          [this](const QString& text) { controlLineTimeTyped(doc_, text.toStdString()); });
  connect(position_, &QLineEdit::textEdited, this,
          [this](const QString& text) { controlLinePositionTyped(doc_, text.toStdString()); });
  for (QLineEdit* field : {tempo_, time_, position_, timeSignature_}) field->installEventFilter(this);
  for (QLineEdit* field : {tempo_, time_, position_})
    connect(field, &QLineEdit::returnPressed, this, [this, field] { checkField(field); });

  connect(play_, &QPushButton::clicked, this, [this] { controlLinePlay(doc_); });
  connect(stop_, &QPushButton::clicked, this, [this] { controlLineStop(doc_); });
  connect(goTo_, &QPushButton::clicked, this, [this] { controlLineGoTo(doc_); });

  timer_.setInterval(tickMs);
  connect(&timer_, &QTimer::timeout, this, [this] {
    controlLineTick(doc_);
    refreshTransport();
  });
  QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Fixed);
  policy.setHeightForWidth(true);
  setSizePolicy(policy);
}

void ControlLinePanel::addBesideMarks(QWidget* controls) {
  auto* row = static_cast<QHBoxLayout*>(strips_[1]->layout());
  row->insertWidget(row->count() - 1, controls);  // before the closing stretch
}

QLineEdit* ControlLinePanel::addField(QHBoxLayout* row, const char* name, const char* text,
                                      int characters, bool rightAligned) {
  auto* field = new QLineEdit(text, this);
  field->setObjectName(name);
  field->setMaxLength(159);
  if (rightAligned) field->setAlignment(Qt::AlignRight);
  // Wide enough for the canonical text plus the frame, in the field's own font.
  int width = field->fontMetrics().horizontalAdvance(QString(characters, QChar('0'))) + 14;
  field->setFixedWidth(width);
  row->addWidget(field);
  return field;
}

bool ControlLinePanel::wraps(int width) const {
  return width < strips_[0]->sizeHint().width() + strips_[1]->sizeHint().width();
}

QSize ControlLinePanel::sizeHint() const {
  QSize first = strips_[0]->sizeHint();
  QSize second = strips_[1]->sizeHint();
  return {first.width() + second.width(), std::max(first.height(), second.height())};
}

QSize ControlLinePanel::minimumSizeHint() const {
  QSize first = strips_[0]->sizeHint();
  QSize second = strips_[1]->sizeHint();
  return {std::max(first.width(), second.width()), first.height() + second.height()};
}

int ControlLinePanel::heightForWidth(int width) const {
  return wraps(width) ? minimumSizeHint().height() : sizeHint().height();
}

void ControlLinePanel::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  QSize first = strips_[0]->sizeHint();
  if (wraps(width())) {
    strips_[0]->setGeometry(0, 0, width(), first.height());
    strips_[1]->setGeometry(0, first.height(), width(), height() - first.height());
  } else {
    strips_[0]->setGeometry(0, 0, first.width(), height());
    strips_[1]->setGeometry(first.width(), 0, width() - first.width(), height());
  }
}

void ControlLinePanel::refresh() {
  if (follow_->isChecked() != doc_.follow) follow_->setChecked(doc_.follow);
  ControlLineTexts texts = controlLineTexts(doc_);
  if (texts.showTime) setTextIfChanged(time_, texts.time);
  if (texts.showPosition) setTextIfChanged(position_, texts.position);
  setTextIfChanged(tempo_, texts.tempo);
  setTextIfChanged(timeSignature_, texts.timeSignature);
  setTextIfChanged(markFrom_, texts.markFrom);
  setTextIfChanged(markThru_, texts.markThru);
}

void ControlLinePanel::refreshTransport() {
  const bool playEnabled = transportEnabled(doc_, controlPlay);
  play_->setEnabled(playEnabled);
  // Greyed for want of an output, Play says why; an empty or busy song needs no word.
  play_->setToolTip(playEnabled ? QString() : QString::fromUtf8(playUnavailableHint(doc_)));
  stop_->setEnabled(transportEnabled(doc_, controlStop));
  goTo_->setEnabled(transportEnabled(doc_, controlGoTo));
  const bool showPlayPosition = transportEnabled(doc_, controlPlayPosition);
  playPosition_->setEnabled(showPlayPosition);
  // The field keeps the last position it showed while greyed.
  if (showPlayPosition) {
    QString text = QString::fromStdString(playPositionText(doc_));
    if (playPosition_->text() != text) playPosition_->setText(text);
  }
}

bool ControlLinePanel::followChecked() const { return follow_->isChecked(); }

bool ControlLinePanel::startTimer() {
  timer_.start();
  return timer_.isActive();
}

void ControlLinePanel::checkField(QLineEdit* field) {
  ControlLineField which = field == tempo_  ? ControlLineField::Tempo
                           : field == time_ ? ControlLineField::Time
                                            : ControlLineField::Position;
  std::string refused = controlLineFieldRefusal(doc_, which, field->text().toStdString());
  refresh();
  // After the focus change has settled: a modal box inside it would take the focus mid-way.
  if (!refused.empty())
    QTimer::singleShot(0, this, [this, refused] { doc_.hooks().showError(0, refused); });
}

bool ControlLinePanel::eventFilter(QObject* watched, QEvent* event) {
  // Leaving a field puts back the canonical text of what it shows, and says why a typed text
  // that is no value of the field was not taken.
  if (event->type() == QEvent::FocusOut) {
    if (watched == tempo_ || watched == time_ || watched == position_)
      checkField(static_cast<QLineEdit*>(watched));
    else
      refresh();
  }
  return QWidget::eventFilter(watched, event);
}

}  // namespace duzidu
