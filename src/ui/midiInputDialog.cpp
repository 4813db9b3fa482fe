/*
 * Builds a dialog from the entries inputEntries derives from the found port names, the stored port
 * and the open input's name: one checkable list row per entry, then a thru check box and a
 * recording-mode combo. tick keeps a single row ticked, and chosen reads the rows, check box and
 * combo back into a copy of the stored settings. On Ok, KeyboardInput::choose stores them and
 * reports whether the port changed, and runMidiInputDialog then opens the input on the player when
 * it changed or none is open.
 */
#include "ui/midiInputDialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QLabel>
#include <QListWidget>
#include <QVBoxLayout>

#include "app/keyboardInput.h"
#include "playback/midiApiProbe.h"
#include "playback/systemInputs.h"
#include "ui/dialogParts.h"

namespace duzidu {

MidiInputDialog::MidiInputDialog(KeyboardInput& input, const std::vector<std::string>& names,
                                 QWidget* parent)
    : QDialog(parent),
      input_(input),
      entries_(inputEntries(names, input.settings.port, input.input.name())) {
  const InputSettings& settings = input.settings;
  setObjectName("midiInputDialog");
  setWindowTitle(tr("MIDI Input"));
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(new QLabel(tr("Play in from (thru, recording and step entry):"), this));
  list_ = new QListWidget(this);
  list_->setObjectName("ports");
  for (const InputEntry& entry : entries_) {
    QString text = QString::fromStdString(entry.name);
    if (entry.missing) text += tr(" (missing)");
    auto* item = new QListWidgetItem(text, list_);
    item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
    item->setCheckState(entry.chosen ? Qt::Checked : Qt::Unchecked);
    if (entry.chosen) list_->setCurrentItem(item);
  }
  // The placeholder row is added only when there are no entries; tick and chosen both ignore rows
  // past entries_, so it can never be ticked or chosen.
  if (entries_.empty()) new QListWidgetItem(tr("(no MIDI input found)"), list_);
  // One input is ticked at a time: choosing a row ticks it.
  connect(list_, &QListWidget::currentRowChanged, this, [this](int row) { tick(row); });
  connect(list_, &QListWidget::itemChanged, this,
          [this](QListWidgetItem* item) { tick(list_->row(item)); });
  layout->addWidget(list_);

  thru_ = new QCheckBox(tr("&Thru to current track's channel"), this);
  thru_->setObjectName("thruToTrackChannel");
  thru_->setChecked(settings.thruToTrackChannel);
  layout->addWidget(thru_);
  auto* form = new QFormLayout;
  mode_ = new QComboBox(this);
  mode_->setObjectName("recordingMode");
  mode_->addItems({tr("Merge"), tr("Replace in the marked range")});
  // The combo's item order is the mapping: index 1 is ReplaceRange and anything else is Merge, and
  // chosen reads it back the same way.
  mode_->setCurrentIndex(settings.recordMode == RecordMode::ReplaceRange ? 1 : 0);
  form->addRow(tr("&Recording mode:"), mode_);
  layout->addLayout(form);
  layout->addLayout(okCancelRow(this, tr("Ok"), [this] {
    portChanged_ = input_.choose(chosen());
    accept();
  }));
}

void MidiInputDialog::tick(int row) {
  if (row < 0 || static_cast<size_t>(row) >= entries_.size()) return;
  // Blocking the list's signals keeps the setCheckState and setCurrentRow calls below from firing
  // itemChanged and currentRowChanged, which would call tick again.
  QSignalBlocker block(list_);
  for (int i = 0; i < list_->count(); ++i)
    list_->item(i)->setCheckState(i == row ? Qt::Checked : Qt::Unchecked);
  list_->setCurrentRow(row);
}

InputSettings MidiInputDialog::chosen() const {
  InputSettings settings = input_.settings;
  // All rows are scanned, so the last ticked one wins; with none ticked the port stays the stored
  // one.
  for (int i = 0; i < list_->count() && static_cast<size_t>(i) < entries_.size(); ++i)
    if (list_->item(i)->checkState() == Qt::Checked)
      settings.port = entries_[static_cast<size_t>(i)].name;
  settings.thruToTrackChannel = thru_->isChecked();
  settings.recordMode = mode_->currentIndex() == 1 ? RecordMode::ReplaceRange : RecordMode::Merge;
  return settings;
}

void runMidiInputDialog(QWidget* parent, KeyboardInput& input, const Player& player) {
  const std::vector<std::string> names =
      systemInputNames(chooseMidiApi(player.midiApiSetting));
  MidiInputDialog dialog(input, names, parent);
  if (dialog.exec() == QDialog::Accepted && (dialog.portChanged() || !input.isOpen()))
    input.open(player);
}

}  // namespace duzidu
