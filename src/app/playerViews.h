// The views follow the player: on every change of the transport they hear changeEnabled and
// read Play, Stop and the player's menu items again; its failures (a lost output, the external
// player's) become error boxes.
#pragma once

#include "platform/viewHooks.h"
#include "playback/player.h"

namespace duzidu {

// Installs the listener on `player`, telling `hooks` (which must outlive it); the id removes it
// again (Player::removeListener).
int connectPlayerToViews(Player& player, ViewHooks& hooks);

}  // namespace duzidu
