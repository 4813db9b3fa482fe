#include "document/playerMenu.h"

#include "document/editBracket.h"
#include "platform/commandIds.h"
#include "platform/viewHooks.h"

namespace duzidu {

void updatePlayerMenuItems(const Player& player) {
  ViewHooks& hooks = viewHooks();
  hooks.setMenuItemEnabled(cmdOpen, !isSongBusy());
  hooks.setMenuItemEnabled(cmdExternalPlayer,
                           !player.playing && !player.resumePending && !player.endReached);
}

}  // namespace duzidu
