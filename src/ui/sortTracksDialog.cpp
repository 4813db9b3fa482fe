#include "ui/sortTracksDialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QFormLayout>

#include "tracks/trackOperations.h"
#include "tracks/trackSummary.h"
#include "ui/dialogParts.h"

namespace duzidu {

bool runSortTracksDialog(QWidget* parent) {
  QDialog dialog(parent);
  dialog.setObjectName("sortTracksDialog");
  dialog.setWindowTitle(QObject::tr("Sort Tracks"));
  auto* criteria = new QComboBox(&dialog);
  criteria->setObjectName("criteria");
  for (const char* name : sortCriterionNames) criteria->addItem(QString::fromLatin1(name));
  criteria->setCurrentIndex(sortCriterion >= 0 && sortCriterion < sortCriterionCount ? sortCriterion
                                                                                     : 0);
  auto* descending = new QCheckBox(QObject::tr("Descending"), &dialog);
  descending->setObjectName("descending");
  descending->setChecked(sortDescending != 0);

  auto* form = new QFormLayout(&dialog);
  form->addRow(QObject::tr("Criteria:"), criteria);
  form->addRow(descending);
  form->addRow(okCancelRow(&dialog, QObject::tr("Ok"), [&] {
    sortCriterion = criteria->currentIndex();
    sortDescending = descending->isChecked() ? 1 : 0;
    dialog.accept();
  }));
  return dialog.exec() == QDialog::Accepted;
}

}  // namespace duzidu
