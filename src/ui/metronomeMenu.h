// Settings > Metronome (off, while playing, count-in only) and Settings > Count-in bars (0 to 4):
// checked items that set the player's metronome for the next Play and store it in the profile.
#pragma once

class QMenu;

namespace duzidu {

class Player;

// Adds the two submenus to `settings`; `player` outlives the menu.
void addMetronomeMenus(QMenu* settings, Player& player);

}  // namespace duzidu
