// The main menu items that follow the player and the song's edit lock, computed from their state.
#pragma once

#include "playback/player.h"

namespace duzidu {

// Open follows the edit lock; External player is available while the transport is stopped and
// no resume is pending.
void updatePlayerMenuItems(const Player& player);

}  // namespace duzidu
