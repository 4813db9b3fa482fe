// The Control Line's player controls: the "Loop marked range" check box and the MIDI output in
// use (its full name in the tooltip), kept up to date from the player's notices.
#pragma once

#include <QWidget>

#include "playback/player.h"

class QCheckBox;
class QLabel;

namespace duzidu {

class PlayerControls : public QWidget {
  Q_OBJECT
 public:
  explicit PlayerControls(Player& player, QWidget* parent = nullptr);
  ~PlayerControls() override;

  // Shows the loop setting (as the menu item changed it) without storing it again.
  void showLoop(bool on);
  // Shows the output in use now.
  void refreshOutput();

 signals:
  // The user ticked or cleared the box; the setting is stored.
  void loopToggled(bool on);

 private:
  Player& player_;
  int listener_;
  QCheckBox* loop_;
  QLabel* output_;
};

}  // namespace duzidu
