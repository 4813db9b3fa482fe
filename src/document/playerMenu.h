// The main menu items that follow the player, computed from its state.
#pragma once

#include "playback/player.h"

namespace duzidu {

// External player is available while the transport is stopped and no resume is pending.
void updatePlayerMenuItems(const Player& player);

}  // namespace duzidu
