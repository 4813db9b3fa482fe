/*
 * Runs the Clone dialog modally and reports the chosen destination track. The combo box offers the
 * document's destination choices but stays editable. Ok goes through a check that either names the
 * problem and keeps the dialog open or stores the track and accepts.
 */
#include "ui/cloneTrackDialog.h"

#include <QComboBox>
#include <QDialog>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>

#include "model/song.h"
#include "tracks/trackOperations.h"
#include "ui/dialogParts.h"

namespace duzidu {

bool runCloneTrackDialog(QWidget* parent, Document& doc, int32_t source,
                         int32_t* destinationTrack) {
  // Lives on the stack; exec() below blocks until Ok or Cancel closes it.
  QDialog dialog(parent);
  dialog.setObjectName("cloneTrackDialog");
  dialog.setWindowTitle(QObject::tr("Clone Track"));
  auto* destination = new QComboBox(&dialog);
  destination->setObjectName("destination");
  destination->setEditable(true);
  destination->lineEdit()->setMaxLength(15);
  // The first choice is preselected, but any text may be typed over it.
  for (int32_t track : cloneDestinationChoices(doc)) destination->addItem(QString::number(track));
  destination->setCurrentIndex(0);
  QLabel* refusal = refusalLabel(&dialog);

  auto* form = new QFormLayout(&dialog);
  form->addRow(QObject::tr("Destination:"), destination);
  form->addRow(refusal);
  // Ok runs this check instead of closing at once; each refusal returns without accept(), so the
  // dialog stays open with the reason shown.
  form->addRow(okCancelRow(&dialog, QObject::tr("Ok"), [&] {
    std::string text = destination->currentText().toStdString();
    int32_t track = parseCloneDestination(text);
    if (track < 0) {
      refuseField(refusal, destination,
                  QObject::tr("The destination is a track number from 0 to %1.")
                      .arg(highestTrack));
      return;
    }
    if (track == source) {
      refuseField(refusal, destination, QObject::tr("A track cannot be cloned into itself."));
      return;
    }
    *destinationTrack = track;
    dialog.accept();
  }));
  return dialog.exec() == QDialog::Accepted;
}

}  // namespace duzidu
