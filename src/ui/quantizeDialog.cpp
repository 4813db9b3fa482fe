/*
 * Builds and runs a modal dialog over the quantize settings kept in EditSettings. The controls
 * start from a copy of the stored settings. Only the Ok handler reads them back into a fresh
 * QuantizeSettings and stores it with setQuantize, so Cancel or closing the window leaves the
 * settings as they were. The grid rows are added in the order of quantizeGrids(), so a row index
 * and a position in that list name the same grid in both directions.
 */
#include "ui/quantizeDialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QFormLayout>
#include <QRadioButton>
#include <QSpinBox>
#include <algorithm>

#include "edit/editSettings.h"
#include "ui/dialogParts.h"

namespace duzidu {

namespace {

// "1/8 triplet" for the grid the tool calls "1/8t".
QString gridLabel(const QuantizeGrid& grid) {
  // Bar and Beat grids are named by their unit alone; only Note grids fall through and are named
  // by note value and feel.
  switch (grid.unit) {
    case GridUnit::Bar: return QObject::tr("Bar");
    case GridUnit::Beat: return QObject::tr("Beat");
    case GridUnit::Note: break;
  }
  QString text = QString("1/%1").arg(grid.noteValue);
  if (grid.feel == GridFeel::Triplet) return QObject::tr("%1 triplet").arg(text);
  if (grid.feel == GridFeel::Dotted) return QObject::tr("%1 dotted").arg(text);
  return text;
}

// The value is clamped into 0..maximum before it is shown, so a stored value out of range appears
// at the nearest end: a stored swing of 90 shows as 75.
QSpinBox* percentBox(QDialog* dialog, const char* name, int maximum, int value) {
  auto* box = new QSpinBox(dialog);
  box->setObjectName(name);
  box->setRange(0, maximum);
  box->setSuffix(" %");
  box->setValue(std::clamp(value, 0, maximum));
  return box;
}

}  // namespace

bool runQuantizeDialog(QWidget* parent, EditSettings& settings) {
  // A copy, so the stored settings are not touched until Ok.
  const QuantizeSettings shown = settings.quantize();
  QDialog dialog(parent);
  dialog.setObjectName("quantizeDialog");
  dialog.setWindowTitle(QObject::tr("Quantize"));
  auto* grid = new QComboBox(&dialog);
  grid->setObjectName("grid");
  const std::vector<QuantizeGrid>& grids = quantizeGrids();
  for (const QuantizeGrid& g : grids) grid->addItem(gridLabel(g));
  // The stored grid is selected by its position in the list; a grid that is not in the list gives
  // an index one past the last row.
  grid->setCurrentIndex(
      int(std::find(grids.begin(), grids.end(), shown.grid) - grids.begin()));
  QSpinBox* strength = percentBox(&dialog, "strength", 100, shown.strength);
  QSpinBox* swing = percentBox(&dialog, "swing", 75, shown.swing);
  // The three radio buttons share the dialog as their parent, so Qt's auto-exclusivity keeps one
  // checked at a time. Any ends value other than ToGrid or GridLength starts with the keep-length
  // button checked.
  auto* follow = new QRadioButton(QObject::tr("Note ends keep the length"), &dialog);
  follow->setObjectName("endsFollow");
  auto* toGrid = new QRadioButton(QObject::tr("Note ends to the grid too"), &dialog);
  toGrid->setObjectName("endsToGrid");
  auto* lengths = new QRadioButton(QObject::tr("Lengths to whole grid steps"), &dialog);
  lengths->setObjectName("gridLengths");
  (shown.ends == NoteEnds::ToGrid       ? toGrid
   : shown.ends == NoteEnds::GridLength ? lengths
                                        : follow)
      ->setChecked(true);
  auto* controllers =
      new QCheckBox(QObject::tr("Controllers, program, pressure and pitch bend too"), &dialog);
  controllers->setObjectName("controllers");
  controllers->setChecked(shown.controllers);

  auto* form = new QFormLayout(&dialog);
  form->addRow(QObject::tr("Grid:"), grid);
  form->addRow(QObject::tr("Strength:"), strength);
  form->addRow(QObject::tr("Swing:"), swing);
  form->addRow(follow);
  form->addRow(toGrid);
  form->addRow(lengths);
  form->addRow(controllers);
  // The handler runs only inside exec, while the widgets, the grid list and the settings it
  // captures by reference all still exist.
  form->addRow(okCancelRow(&dialog, QObject::tr("Ok"), [&] {
    QuantizeSettings chosen;
    // A current index of -1 (no row chosen) is taken as the first grid, so the list is never
    // indexed below zero.
    chosen.grid = grids[size_t(std::max(grid->currentIndex(), 0))];
    chosen.strength = strength->value();
    chosen.swing = swing->value();
    // The buttons are tested in the same order used to check one at the start, and FollowStart is
    // what remains.
    chosen.ends = toGrid->isChecked()    ? NoteEnds::ToGrid
                  : lengths->isChecked() ? NoteEnds::GridLength
                                         : NoteEnds::FollowStart;
    chosen.controllers = controllers->isChecked();
    settings.setQuantize(chosen);
    dialog.accept();
  }));
  // exec blocks until Ok accepts or the dialog is cancelled or closed, so true means the settings
  // were just stored.
  return dialog.exec() == QDialog::Accepted;
}

}  // namespace duzidu
