// Settings > MIDI Input: the inputs found when it opens, the one in use ticked and a stored port
// that went away shown as missing; "Thru to current track's channel" and the recording mode. Ok
// stores them in the profile.
#pragma once

#include <QDialog>
#include <string>
#include <vector>

#include "app/inputChoice.h"

class QCheckBox;
class QComboBox;
class QListWidget;

namespace duzidu {

class KeyboardInput;
class Player;

class MidiInputDialog : public QDialog {
  Q_OBJECT
 public:
  MidiInputDialog(KeyboardInput& input, const std::vector<std::string>& names,
                  QWidget* parent = nullptr);
  // The settings as the dialog shows them now (the port: the one ticked, the stored one when
  // none is).
  InputSettings chosen() const;
  // Ok stored another port than before: it is to be opened.
  bool portChanged() const { return portChanged_; }

 private:
  void tick(int row);

  KeyboardInput& input_;
  bool portChanged_ = false;
  std::vector<InputEntry> entries_;
  QListWidget* list_;
  QCheckBox* thru_;
  QComboBox* mode_;
};

// Finds the inputs again, runs the dialog, and on Ok stores the settings and opens the input
// chosen (again, when it is another or none is open).
void runMidiInputDialog(QWidget* parent, KeyboardInput& input, const Player& player);

}  // namespace duzidu
