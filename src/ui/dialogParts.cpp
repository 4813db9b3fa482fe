/*
 * Holds the helpers shared by the edit dialogs. okCancelRow wires Ok to a callback that itself
 * decides to accept or refuse, while Cancel rejects directly. A refusal is shown in a red,
 * hidden-until-needed label by refuseField, which also moves the focus to the refused field.
 * ByteField keeps the bytes it was filled with and the text shown for them, so that untouched text
 * reads back as the exact original bytes.
 */
#include "ui/dialogParts.h"

#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "model/textEncoding.h"
#include "ui/windowFit.h"

namespace duzidu {

QLayout* okCancelRow(QDialog* dialog, const QString& okText, std::function<void()> onOk) {
  auto* row = new QHBoxLayout;
  row->addStretch();
  auto* ok = new QPushButton(okText, dialog);
  ok->setDefault(true);
  ok->setObjectName("ok");
  auto* cancel = new QPushButton(QObject::tr("Cancel"), dialog);
  cancel->setObjectName("cancel");
  row->addWidget(ok);
  row->addWidget(cancel);
  row->addStretch();
  // Ok never closes the dialog by itself: only `onOk` calling accept ends it, which is how a
  // refused value keeps the dialog open.
  QObject::connect(ok, &QPushButton::clicked, dialog, [onOk] { onOk(); });
  QObject::connect(cancel, &QPushButton::clicked, dialog, &QDialog::reject);
  return row;
}

QLabel* refusalLabel(QWidget* parent) {
  auto* label = new QLabel(parent);
  label->setObjectName("refusal");
  label->setWordWrap(true);
  label->setStyleSheet("color: #b00000");
  label->hide();
  return label;
}

void refuseField(QLabel* refusal, QWidget* field, const QString& why) {
  refusal->setText(why);
  refusal->show();
  // The line appears after the dialog was laid out: without growing, it is cut off.
  showWholeText(refusal);
  field->setFocus(Qt::OtherFocusReason);
  // Only a line edit gets its text selected; any other widget only receives the focus.
  if (auto* edit = qobject_cast<QLineEdit*>(field)) edit->selectAll();
}

QString bytesToText(const std::string& bytes, std::string_view encoding) {
  return QString::fromStdString(decodeText(bytes, encoding));
}

void ByteField::set(const std::string& bytes, std::string_view encoding) {
  bytes_ = bytes;
  shown_ = bytesToText(bytes, encoding);
  edit_->setText(shown_);
}

std::string ByteField::get() const {
  QString text = edit_->text();
  // A comparison with the decoded text decides which to return: text still as shown, or typed back
  // to it, returns the stored bytes unchanged, even when they would not survive a decode and
  // re-encode. Anything else returns the typed text as UTF-8.
  return text == shown_ ? bytes_ : text.toStdString();
}

}  // namespace duzidu
