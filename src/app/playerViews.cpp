/*
 * Every player notice refreshes the views' enabled state; non-State notices also show an error.
 */
#include "app/playerViews.h"

namespace duzidu {

int connectPlayerToViews(Player& player, ViewHooks& hooks) {
  return player.addListener([&hooks](const PlayerNotice& notice) {
    if (notice.kind != PlayerNotice::State) hooks.showError(notice.messageId, notice.text);
    hooks.documentChanged(changeEnabled);
  });
}

}  // namespace duzidu
