/*
 * Edits the humanize settings in a modal dialog: three spin boxes start from the stored values,
 * and New seed draws a random seed. Ok writes all three back only when at least one of the two
 * ranges is above zero. The settings are written only in the Ok handler, so they stay as they were
 * whenever Ok is refused.
 */
#include "ui/humanizeDialog.h"

#include <QDialog>
#include <QFormLayout>
#include <QLabel>
#include <QPushButton>
#include <QRandomGenerator>
#include <QSpinBox>
#include <algorithm>

#include "edit/editSettings.h"
#include "ui/dialogParts.h"

namespace duzidu {

namespace {

QSpinBox* numberBox(QDialog* dialog, const char* name, int maximum, int value) {
  auto* box = new QSpinBox(dialog);
  box->setObjectName(name);
  box->setRange(0, maximum);
  // A stored value outside 0..maximum is clamped first, so a stored velocity of 200 shows as 127.
  box->setValue(std::clamp(value, 0, maximum));
  return box;
}

}  // namespace

bool runHumanizeDialog(QWidget* parent, EditSettings& settings) {
  const HumanizeSettings& shown = settings.humanize;
  QDialog dialog(parent);
  dialog.setObjectName("humanizeDialog");
  dialog.setWindowTitle(QObject::tr("Humanize"));
  QSpinBox* time = numberBox(&dialog, "time", humanizeTimeLimit, shown.time);
  time->setPrefix(QString::fromUtf8("± "));
  time->setSuffix(QObject::tr(" ticks"));
  QSpinBox* velocity = numberBox(&dialog, "velocity", 127, shown.velocity);
  velocity->setPrefix(QString::fromUtf8("± "));
  // The seed is shown so that a result can be made again: the same seed, the same offsets.
  QSpinBox* seed = numberBox(&dialog, "seed", humanizeSeedLimit, shown.seed);
  auto* newSeed = new QPushButton(QObject::tr("&New seed"), &dialog);
  newSeed->setObjectName("newSeed");
  newSeed->setAutoDefault(false);
  QObject::connect(newSeed, &QPushButton::clicked, &dialog, [seed] {
    // bounded(limit) gives 0 to limit − 1, which always lies inside the seed box's range of
    // 0..limit.
    seed->setValue(int(QRandomGenerator::global()->bounded(humanizeSeedLimit)));
  });
  QLabel* refusal = refusalLabel(&dialog);

  auto* form = new QFormLayout(&dialog);
  form->addRow(QObject::tr("Time:"), time);
  form->addRow(QObject::tr("Velocity:"), velocity);
  form->addRow(QObject::tr("Seed:"), seed);
  form->addRow(newSeed);
  form->addRow(refusal);
  form->addRow(okCancelRow(&dialog, QObject::tr("Ok"), [&] {
    // Refused while the dialog stays open, and the refusal is shown beside the time box.
    if (time->value() == 0 && velocity->value() == 0) {
      refuseField(refusal, time,
                  QObject::tr("With both ranges 0 nothing would change: give a time or a "
                              "velocity range."));
      return;
    }
    // The three values are stored together, only after the check above has passed.
    settings.humanize = {time->value(), velocity->value(), seed->value()};
    dialog.accept();
  }));
  return dialog.exec() == QDialog::Accepted;
}

}  // namespace duzidu
