/*
 * Builds and runs a modal dialog over the chord part of the edit settings. It has a pattern list
 * (two note entries, then one entry for each controller 0 to 127), a remove-old box, and
 * chordRowCount rows of controller number, curve type and depth. Every control starts from the
 * stored chord, with any out-of-range stored value shown as a valid choice. Ok parses all rows
 * first and refuses, changing nothing, when no row has a controller; otherwise it writes every
 * value into settings.chord and accepts. The function returns true only for an accepted dialog.
 */
#include "ui/controllerChordDialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

#include "edit/editSettings.h"
#include "events/eventDialog.h"
#include "model/positionText.h"
#include "platform/integerText.h"
#include "ui/dialogParts.h"

namespace duzidu {

bool runControllerChordDialog(QWidget* parent, EditSettings& settings) {
  ChordSettings& chord = settings.chord;
  QDialog dialog(parent);
  dialog.setObjectName("controllerChordDialog");
  dialog.setWindowTitle(QObject::tr("Controller Chord"));
  auto* layout = new QVBoxLayout(&dialog);

  auto* top = new QHBoxLayout;
  auto* pattern = new QComboBox(&dialog);
  pattern->setObjectName("pattern");
  pattern->addItem(QObject::tr("Note Pitch"));
  pattern->addItem(QObject::tr("Note Velocity"));
  char name[controllerTextSize];
  for (int c = 0; c < 128; c++)
    pattern->addItem(QString::fromLatin1(formatControllerName(uint8_t(c), name)));
  pattern->setMaxVisibleItems(20);
  // The list index is the stored source: 0 is pitch, 1 is velocity and 2 + c is controller c, so
  // there are 130 items. A stored source outside 0 to 129, such as -1 or 200, opens on Note Pitch.
  pattern->setCurrentIndex(chord.source >= 0 && chord.source < pattern->count() ? chord.source
                                                                                  : 0);
  auto* removeOld = new QCheckBox(QObject::tr("Remove old controllers"), &dialog);
  removeOld->setObjectName("removeOld");
  removeOld->setChecked(chord.removeOld != 0);
  top->addWidget(new QLabel(QObject::tr("Pattern:"), &dialog));
  top->addWidget(pattern, 1);
  top->addWidget(removeOld);
  layout->addLayout(top);

  auto* grid = new QGridLayout;
  QLineEdit* controllers[chordRowCount];
  QComboBox* types[chordRowCount];
  QLineEdit* depths[chordRowCount];
  for (int row = 0; row < chordRowCount; row++) {
    auto* controller = new QLineEdit(&dialog);
    controller->setObjectName(QString("controller%1").arg(row));
    controller->setMaxLength(15);
    int32_t number = chord.controller[row];
    // A stored number outside 0 to 127 marks the row as off and shows it as a single space, so an
    // off row reads back as off unless a number is typed.
    controller->setText(number >= 0 && number <= 127 ? QString::number(number) : " ");
    auto* type = new QComboBox(&dialog);
    type->setObjectName(QString("type%1").arg(row));
    for (const char* curve : curveTypeNames) type->addItem(QString::fromLatin1(curve));
    // Any stored type outside 0 to 3 opens on the first curve.
    type->setCurrentIndex(chord.type[row] >= 0 && chord.type[row] < 4 ? chord.type[row] : 0);
    auto* depth = new QLineEdit(QString::number(chord.depth[row]), &dialog);
    depth->setObjectName(QString("depth%1").arg(row));
    depth->setMaxLength(15);
    grid->addWidget(new QLabel(QObject::tr("Controller:"), &dialog), row, 0);
    grid->addWidget(controller, row, 1);
    grid->addWidget(new QLabel(QObject::tr("Type:"), &dialog), row, 2);
    grid->addWidget(type, row, 3);
    grid->addWidget(new QLabel(QObject::tr("Depth:"), &dialog), row, 4);
    grid->addWidget(depth, row, 5);
    grid->addWidget(new QLabel("%", &dialog), row, 6);
    controllers[row] = controller;
    types[row] = type;
    depths[row] = depth;
  }
  layout->addLayout(grid);
  QLabel* refusal = refusalLabel(&dialog);
  layout->addWidget(refusal);

  // The Ok handler reads the local arrays and widgets by reference; it can run only during exec
  // below, while they are still in scope.
  layout->addLayout(okCancelRow(&dialog, QObject::tr("Ok"), [&] {
    int32_t numbers[chordRowCount];
    bool anyOn = false;
    for (int row = 0; row < chordRowCount; row++) {
      // A negative result means the row is off; anyOn records whether at least one row gave 0 or
      // more.
      numbers[row] = parseChordController(controllers[row]->text().toStdString().c_str());
      anyOn |= numbers[row] >= 0;
    }
    // The refusal returns before anything is stored, so Cancel after a refusal leaves the settings
    // as they were before the dialog.
    if (!anyOn) {
      refuseField(refusal, controllers[0],
                  QObject::tr("Every row is off: give at least one row a controller number "
                              "from 0 to 127."));
      return;
    }
    chord.source = pattern->currentIndex();
    chord.removeOld = removeOld->isChecked() ? 1 : 0;
    for (int row = 0; row < chordRowCount; row++) {
      chord.controller[row] = numbers[row];
      chord.type[row] = types[row]->currentIndex();
      // The depth is saturated to the int32 range, e.g. "5000000000" is stored as 2147483647 and
      // "-5000000000" as INT32_MIN.
      int64_t depth = fieldInteger(depths[row]->text().toStdString());
      chord.depth[row] = int32_t(depth < INT32_MIN ? INT32_MIN : depth > INT32_MAX ? INT32_MAX
                                                                                   : depth);
    }
    dialog.accept();
  }));
  return dialog.exec() == QDialog::Accepted;
}

}  // namespace duzidu
