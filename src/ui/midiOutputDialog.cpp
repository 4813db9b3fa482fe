/*
 * Lists the outputs that outputEntries builds from the current port names and the player as
 * checkable rows, with tick keeping one checked and chosen returning the ticked entry's name. Ok
 * passes that name to chooseOutput only when a row is ticked, so with none ticked the player's
 * choice is left as it was. runMidiOutputDialog fetches the names anew each time it opens.
 */
#include "ui/midiOutputDialog.h"

#include <QLabel>
#include <QListWidget>
#include <QVBoxLayout>

#include "ui/dialogParts.h"

namespace duzidu {

MidiOutputDialog::MidiOutputDialog(Player& player, const std::vector<std::string>& names,
                                   QWidget* parent)
    : QDialog(parent), player_(player), entries_(outputEntries(names, player)) {
  setObjectName("midiOutputDialog");
  setWindowTitle("MIDI Output");
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(new QLabel("Play through (port 1; takes effect at the next Play):", this));
  list_ = new QListWidget(this);
  list_->setObjectName("ports");
  for (const OutputEntry& entry : entries_) {
    QString text = QString::fromStdString(entry.name);
    if (entry.missing) text += " (missing)";
    auto* item = new QListWidgetItem(text, list_);
    item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
    item->setCheckState(entry.chosen ? Qt::Checked : Qt::Unchecked);
    if (entry.chosen) list_->setCurrentItem(item);
  }
  // The placeholder row lies past entries_, so tick refuses it and chosen never reads it; Ok then
  // changes nothing.
  if (entries_.empty()) new QListWidgetItem("(no MIDI output found)", list_);
  // One port is ticked at a time: choosing a row ticks it.
  connect(list_, &QListWidget::currentRowChanged, this, [this](int row) { tick(row); });
  connect(list_, &QListWidget::itemChanged, this,
          [this](QListWidgetItem* item) { tick(list_->row(item)); });
  layout->addWidget(list_);
  layout->addLayout(okCancelRow(this, "Ok", [this] {
    std::string name = chosen();
    if (!name.empty()) chooseOutput(player_, name);
    accept();
  }));
}

void MidiOutputDialog::tick(int row) {
  // A row of -1 arrives from currentRowChanged when the list has no current item; it and the
  // placeholder row are ignored.
  if (row < 0 || static_cast<size_t>(row) >= entries_.size()) return;
  QSignalBlocker block(list_);
  for (int i = 0; i < list_->count(); ++i)
    list_->item(i)->setCheckState(i == row ? Qt::Checked : Qt::Unchecked);
  list_->setCurrentRow(row);
}

std::string MidiOutputDialog::chosen() const {
  // The first ticked row wins; tick normally leaves at most one ticked.
  for (int i = 0; i < list_->count() && static_cast<size_t>(i) < entries_.size(); ++i)
    if (list_->item(i)->checkState() == Qt::Checked) return entries_[static_cast<size_t>(i)].name;
  return {};
}

void runMidiOutputDialog(QWidget* parent, Player& player) {
  MidiOutputDialog dialog(player, currentOutputNames(player), parent);
  dialog.exec();
}

}  // namespace duzidu
