// The player as the open documents share it: the program has one player, which plays one
// document's song at a time. A document acts on playback (an edit pauses it, a window's timer
// follows it, Stop ends it) only while the song that plays is its own.
#pragma once

#include <cstdint>

#include "playback/player.h"

namespace duzidu {

struct Document;

struct SongPlayer {
  Player player;
  const Document* owner = nullptr;  // whose song the player was started on last; null: none
};

// The document's song is the one the player plays, or last played.
bool ownsPlayback(const Document& doc);
// The document's song plays now.
bool songPlaying(const Document& doc);
// Whether a transport control of the document's Control Line is enabled now: Play needs events
// and something to play them (not while the external player's settings are open or an edit is
// under way), Stop this
// document's song playing, Go to and the play position it playing without Follow.
bool transportEnabled(const Document& doc, int controlId);
// Plays the document's song from the tick; another document's song that plays stops first.
void startPlayback(Document& doc, uint32_t tick, PlaySpan span = {});
// Every event of the song goes: the place to resume must not stay on one of them.
void dropPlayCursor(Document& doc);
// Stops playback when it plays this document's song; another document's playback goes on.
void stopPlayback(Document& doc);

}  // namespace duzidu
