// The windows follow the player: Stop and the player's menu items take their state from it on
// every change, and its failures (a lost output, the external player's) become error boxes.
#pragma once

#include "playback/player.h"

namespace duzidu {

// Installs the listener on `player`; the id removes it again (Player::removeListener).
int connectPlayerToViews(Player& player);

}  // namespace duzidu
