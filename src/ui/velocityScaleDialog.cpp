/*
 * Runs a modal dialog on the velocity ramp's start, end and Percents flag. Ok parses both values
 * and checks start, then end: negative values are refused, and so is anything above 127, or above
 * INT32_MAX with Percents ticked. The first refusal focuses its field and keeps the dialog open.
 * Only when both pass are the three settings written and the dialog accepted.
 */
#include "ui/velocityScaleDialog.h"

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

bool runVelocityScaleDialog(QWidget* parent, EditSettings& settings) {
  QDialog dialog(parent);
  dialog.setObjectName("velocityScaleDialog");
  dialog.setWindowTitle(QObject::tr("Velocity Scale"));
  auto field = [&](int32_t value, const char* name) {
    auto* edit = new QLineEdit(QString::number(value), &dialog);
    edit->setObjectName(name);
    // Fifteen characters keep any typed number well inside the int64_t that fieldInteger returns,
    // so the range checks below see its true value.
    edit->setMaxLength(15);
    return edit;
  };
  QLineEdit* start = field(settings.rampStart, "start");
  QLineEdit* end = field(settings.rampEnd, "end");
  auto* percents = new QCheckBox(QObject::tr("Percents"), &dialog);
  percents->setObjectName("percents");
  percents->setChecked(settings.rampPercents != 0);
  QLabel* refusal = refusalLabel(&dialog);

  auto* form = new QFormLayout(&dialog);
  form->addRow(QObject::tr("Starting value:"), start);
  form->addRow(QObject::tr("Ending value:"), end);
  form->addRow(percents);
  form->addRow(refusal);
  form->addRow(okCancelRow(&dialog, QObject::tr("Ok"), [&] {
    // Both values are parsed first so that one loop can check start and then end, stopping at the
    // first refused field.
    int64_t values[2] = {fieldInteger(start->text().toStdString()),
                         fieldInteger(end->text().toStdString())};
    QLineEdit* fields[2] = {start, end};
    for (int i = 0; i < 2; i++) {
      if (values[i] < 0) {
        refuseField(refusal, fields[i], QObject::tr("A value cannot be negative."));
        return;
      }
      // The ceiling depends on the box: 150 is refused without Percents and allowed with it, which
      // also keeps any accepted value within int32_t.
      if (values[i] > (percents->isChecked() ? INT32_MAX : 127)) {
        refuseField(refusal, fields[i],
                    percents->isChecked()
                        ? QObject::tr("The percentage is too large.")
                        : QObject::tr("A velocity goes up to 127; tick Percents to scale by "
                                      "larger percentages."));
        return;
      }
    }
    // These writes come only after both values pass, so a refused Ok leaves the settings as they
    // were.
    settings.rampStart = int32_t(values[0]);
    settings.rampEnd = int32_t(values[1]);
    settings.rampPercents = percents->isChecked() ? 1 : 0;
    dialog.accept();
  }));
  return dialog.exec() == QDialog::Accepted;
}

}  // namespace duzidu
