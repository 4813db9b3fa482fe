/*
 * Builds and runs a modal dialog on a track's name, port, channel, volume, pan, bank and patch,
 * each filled from the fields trackParameterFieldsFor derives from the summary. Ok's handler
 * gathers the controls into a TrackParameterFields and has checkTrackParameterFields judge them
 * against the summary and the song's encoding. A refusal points the refusal label at the refused
 * field and keeps the dialog open. Otherwise the fields go into the caller's `typed` and the
 * dialog is accepted, so `typed` is written only on an accepted Ok.
 */
#include "ui/trackParametersDialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

#include "model/song.h"
#include "tracks/trackParameters.h"
#include "ui/dialogParts.h"

namespace duzidu {

bool runTrackParametersDialog(QWidget* parent, const Song& song, const TrackSummary& summary,
                              TrackParameterFields& typed) {
  QDialog dialog(parent);
  dialog.setObjectName("trackParametersDialog");
  dialog.setWindowTitle(QObject::tr("Track Parameters"));
  const TrackParameterFields filled = trackParameterFieldsFor(summary);

  // Each edit is parented to the dialog, which deletes it, and is capped at 255 typed characters.
  auto edit = [&](const char* name, int maxLength) {
    auto* field = new QLineEdit(&dialog);
    field->setObjectName(name);
    field->setMaxLength(maxLength);
    return field;
  };
  ByteField name(edit("name", 255));
  // Only the name is filled with the song's encoding name as well; the four number fields below
  // take only their filled value.
  name.set(filled.name, song.encoding.name);
  auto* nameAsUtf8 =
      new QCheckBox(QObject::tr("Store a name the song's encoding cannot hold as UTF-8"), &dialog);
  nameAsUtf8->setObjectName("nameAsUtf8");
  ByteField port(edit("port", 255)), channel(edit("channel", 255)), volume(edit("volume", 255)),
      pan(edit("pan", 255));
  port.set(filled.port);
  channel.set(filled.channel);
  volume.set(filled.volume);
  pan.set(filled.pan);
  // Fills a combo with trackParameterListItems entries, the text of entry i being item(summary,
  // i), and selects `selected`; bank and patch differ only in the text function and the index.
  auto list = [&](const char* objectName, std::string (*item)(const TrackSummary&, int32_t),
                  int32_t selected) {
    auto* box = new QComboBox(&dialog);
    box->setObjectName(objectName);
    for (int32_t i = 0; i < trackParameterListItems; i++)
      box->addItem(QString::fromStdString(item(summary, i)));
    box->setMaxVisibleItems(20);
    box->setCurrentIndex(selected);
    return box;
  };
  QComboBox* bank = list("bank", bankItemText, filled.bankItem);
  QComboBox* patch = list("patch", patchItemText, filled.patchItem);

  auto* layout = new QVBoxLayout(&dialog);
  auto* grid = new QGridLayout;
  // The ampersand in each label's text gives an Alt shortcut that moves focus to the label's buddy
  // control.
  auto label = [&](const QString& text, QWidget* buddy) {
    auto* l = new QLabel(text, &dialog);
    l->setBuddy(buddy);
    return l;
  };
  grid->addWidget(label(QObject::tr("&Name:"), name.edit()), 0, 0);
  grid->addWidget(name.edit(), 0, 1, 1, 3);
  // The box goes in row 5, below the patch row 4, although it is added right after the name; the
  // grid places widgets by row number, not by the order of adding.
  grid->addWidget(nameAsUtf8, 5, 1, 1, 3);
  grid->addWidget(label(QObject::tr("P&ort:"), port.edit()), 1, 0);
  grid->addWidget(port.edit(), 1, 1);
  grid->addWidget(label(QObject::tr("&Channel:"), channel.edit()), 1, 2);
  grid->addWidget(channel.edit(), 1, 3);
  grid->addWidget(label(QObject::tr("&Bank:"), bank), 2, 0);
  grid->addWidget(bank, 2, 1, 1, 3);
  grid->addWidget(label(QObject::tr("&Volume:"), volume.edit()), 3, 0);
  grid->addWidget(volume.edit(), 3, 1);
  grid->addWidget(label(QObject::tr("P&an:"), pan.edit()), 3, 2);
  grid->addWidget(pan.edit(), 3, 3);
  grid->addWidget(label(QObject::tr("&Patch:"), patch), 4, 0);
  grid->addWidget(patch, 4, 1, 1, 3);
  layout->addLayout(grid);
  QLabel* refusal = refusalLabel(&dialog);
  layout->addWidget(refusal);
  layout->addLayout(okCancelRow(&dialog, QObject::tr("Ok"), [&] {
    // Brace initialization fills the struct's members by position, so this order has to follow
    // TrackParameterFields' own member order.
    TrackParameterFields fields = {name.get(),           port.get(),
                                   channel.get(),        volume.get(),
                                   pan.get(),            bank->currentIndex(),
                                   patch->currentIndex(), nameAsUtf8->isChecked()};
    // A refused value keeps the dialog open on its field, as the Event dialog does.
    if (TrackParameterRefusal refused =
            checkTrackParameterFields(fields, summary, song.encoding.name)) {
      // Name, Port, Channel and Volume pick their own edits; any other refused field falls to the
      // pan edit.
      QLineEdit* field = refused.field == TrackParameterField::Name      ? name.edit()
                         : refused.field == TrackParameterField::Port    ? port.edit()
                         : refused.field == TrackParameterField::Channel ? channel.edit()
                         : refused.field == TrackParameterField::Volume  ? volume.edit()
                                                                         : pan.edit();
      refuseField(refusal, field, QString::fromStdString(refused.message));
      // Returning without accept leaves the dialog open with the values as typed, so they can be
      // corrected.
      return;
    }
    typed = fields;
    dialog.accept();
  }));
  // The name edit has the focus when the dialog opens.
  name.edit()->setFocus();
  // exec blocks until the dialog closes; only the Ok handler's accept, reached after the check
  // passes, makes this true, while Cancel or closing the window gives false.
  return dialog.exec() == QDialog::Accepted;
}

}  // namespace duzidu
