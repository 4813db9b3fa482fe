/*
 * Runs a modal dialog over a SortChoice that is edited in place: a criterion list filled from
 * sortCriterionNames and a Descending box. The choice is written only when Ok is pressed, and
 * Cancel leaves it as it was.
 */
#include "ui/sortTracksDialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QFormLayout>

#include "tracks/trackOperations.h"
#include "tracks/trackSummary.h"
#include "ui/dialogParts.h"

namespace duzidu {

bool runSortTracksDialog(QWidget* parent, SortChoice& choice) {
  QDialog dialog(parent);
  dialog.setObjectName("sortTracksDialog");
  dialog.setWindowTitle(QObject::tr("Sort Tracks"));
  auto* criteria = new QComboBox(&dialog);
  criteria->setObjectName("criteria");
  for (const char* name : sortCriterionNames) criteria->addItem(QString::fromLatin1(name));
  const int32_t criterion = choice.sortCriterion;
  // A stored criterion outside 0..sortCriterionCount-1 is shown as the first one, so -1 or a value
  // that is too large selects row 0.
  criteria->setCurrentIndex(criterion >= 0 && criterion < sortCriterionCount ? criterion : 0);
  auto* descending = new QCheckBox(QObject::tr("Descending"), &dialog);
  descending->setObjectName("descending");
  descending->setChecked(choice.sortDescending);

  auto* form = new QFormLayout(&dialog);
  form->addRow(QObject::tr("Criteria:"), criteria);
  form->addRow(descending);
  form->addRow(okCancelRow(&dialog, QObject::tr("Ok"), [&] {
    // The row index is stored as the criterion, since the rows follow sortCriterionNames in order.
    choice.sortCriterion = criteria->currentIndex();
    choice.sortDescending = descending->isChecked();
    dialog.accept();
  }));
  return dialog.exec() == QDialog::Accepted;
}

}  // namespace duzidu
