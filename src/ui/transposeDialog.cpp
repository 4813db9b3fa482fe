#include "ui/transposeDialog.h"

#include <QCheckBox>
#include <QDialog>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>

#include "edit/transpose.h"
#include "events/eventDialog.h"
#include "ui/dialogParts.h"

namespace duzidu {

bool runTransposeDialog(QWidget* parent) {
  QDialog dialog(parent);
  dialog.setObjectName("transposeDialog");
  dialog.setWindowTitle(QObject::tr("Transpose"));
  auto* amount = new QLineEdit(QString::number(transposeAmount), &dialog);
  amount->setObjectName("amount");
  amount->setMaxLength(15);
  auto* noClip = new QCheckBox(QObject::tr("No clipping"), &dialog);
  noClip->setObjectName("noClipping");
  noClip->setChecked(noClipping != 0);
  QLabel* refusal = refusalLabel(&dialog);

  auto* form = new QFormLayout(&dialog);
  form->addRow(QObject::tr("Amount:"), amount);
  form->addRow(noClip);
  form->addRow(refusal);
  form->addRow(okCancelRow(&dialog, QObject::tr("Ok"), [&] {
    int64_t value = fieldInteger(amount->text().toStdString());
    if (value == 0 || value < -127 || value > 127) {
      refuseField(refusal, amount,
                  QObject::tr("The amount is a number of semitones from -127 to 127, not 0."));
      return;
    }
    transposeAmount = int32_t(value);
    noClipping = noClip->isChecked() ? 1 : 0;
    dialog.accept();
  }));
  return dialog.exec() == QDialog::Accepted;
}

}  // namespace duzidu
