/*
 * Enables the external-player command only while the player neither plays, awaits a resume, nor
 * sits at the end.
 */
#include "document/playerMenu.h"

#include "platform/commandIds.h"
#include "platform/viewHooks.h"

namespace duzidu {

void updatePlayerMenuItems(const Player& player) {
  viewHooks().setMenuItemEnabled(cmdExternalPlayer,
                                 !player.playing && !player.resumePending && !player.endReached);
}

}  // namespace duzidu
