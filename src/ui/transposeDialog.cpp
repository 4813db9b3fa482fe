/*
 * Runs a modal dialog on the settings' transpose amount and no-clipping flag. Ok parses the amount
 * with fieldInteger and refuses 0 or anything beyond plus or minus transposeLimit; only after that
 * are both settings written and the dialog accepted.
 */
#include "ui/transposeDialog.h"

#include <QCheckBox>
#include <QDialog>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>

#include "edit/editSettings.h"
#include "events/eventDialog.h"
#include "platform/integerText.h"
#include "ui/dialogParts.h"

namespace duzidu {

bool runTransposeDialog(QWidget* parent, EditSettings& settings) {
  QDialog dialog(parent);
  dialog.setObjectName("transposeDialog");
  dialog.setWindowTitle(QObject::tr("Transpose"));
  auto* amount = new QLineEdit(QString::number(settings.transposeAmount), &dialog);
  amount->setObjectName("amount");
  // Fifteen characters keep any typed number well inside the int64_t that fieldInteger returns.
  amount->setMaxLength(15);
  auto* noClip = new QCheckBox(QObject::tr("No clipping"), &dialog);
  noClip->setObjectName("noClipping");
  noClip->setChecked(settings.noClipping != 0);
  QLabel* refusal = refusalLabel(&dialog);

  auto* form = new QFormLayout(&dialog);
  form->addRow(QObject::tr("Amount:"), amount);
  form->addRow(noClip);
  form->addRow(refusal);
  form->addRow(okCancelRow(&dialog, QObject::tr("Ok"), [&] {
    int64_t value = fieldInteger(amount->text().toStdString());
    // With the 127 the message names, "-12" passes, while "0" and "200" are refused on the amount
    // field.
    if (value == 0 || value < -transposeLimit || value > transposeLimit) {
      refuseField(refusal, amount,
                  QObject::tr("The amount is a number of semitones from -127 to 127, not 0."));
      return;
    }
    // Within the limit the value fits int32_t, so the narrowing keeps it unchanged.
    settings.transposeAmount = int32_t(value);
    settings.noClipping = noClip->isChecked() ? 1 : 0;
    dialog.accept();
  }));
  return dialog.exec() == QDialog::Accepted;
}

}  // namespace duzidu
