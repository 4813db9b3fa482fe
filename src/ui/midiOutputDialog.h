// Settings > MIDI Output: the ports as `duzidu-cli ports` lists them, the one chosen ticked and a
// stored port that went away shown as missing; Ok stores the choice for the next Play.
#pragma once

#include <QDialog>
#include <string>
#include <vector>

#include "app/outputChoice.h"

class QListWidget;

namespace duzidu {

class MidiOutputDialog : public QDialog {
  Q_OBJECT
 public:
  MidiOutputDialog(Player& player, const std::vector<std::string>& names,
                   QWidget* parent = nullptr);
  // The port ticked, empty when none is.
  std::string chosen() const;

 private:
  void tick(int row);

  Player& player_;
  std::vector<OutputEntry> entries_;
  QListWidget* list_;
};

// Finds the ports again, runs the dialog and stores what Ok confirmed.
void runMidiOutputDialog(QWidget* parent, Player& player);

}  // namespace duzidu
