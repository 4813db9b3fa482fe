#include "app/playerViews.h"

#include "document/playerMenu.h"
#include "platform/viewHooks.h"

namespace duzidu {

int connectPlayerToViews(Player& player) {
  return player.addListener([&player](const PlayerNotice& notice) {
    ViewHooks& hooks = viewHooks();
    if (notice.kind != PlayerNotice::State) hooks.showError(notice.messageId, notice.text);
    hooks.setControlEnabled(controlStop, player.playing);
    updatePlayerMenuItems(player);
  });
}

}  // namespace duzidu
