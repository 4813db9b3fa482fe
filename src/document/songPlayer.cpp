/*
 * Ties the program's one player to the document whose song it plays, through the owner pointer:
 * stopping, dropping the cursor and the playing state act only for the owner, and starting from
 * another document first takes ownership.
 */
#include "document/songPlayer.h"

#include "document/document.h"
#include "platform/viewHooks.h"

namespace duzidu {

bool ownsPlayback(const Document& doc) { return doc.songPlayer().owner == &doc; }

bool songPlaying(const Document& doc) { return ownsPlayback(doc) && doc.player().playing; }

bool transportEnabled(const Document& doc, int controlId) {
  const Player& player = doc.player();
  switch (controlId) {
    case controlPlay:
      // Play stays off while an edit bracket is open, even when the song has events and an output
      // is ready.
      return doc.song.eventCount > 0 && (player.rtmidiReady || player.useExtPlayer) &&
             !player.extSettingsOpen && !doc.bracketOpen;
    case controlStop: return songPlaying(doc);
    case controlGoTo: return songPlaying(doc) && !player.endReached && !doc.follow;
    // The count-in shows in the play-position field, Follow or not.
    case controlPlayPosition:
      return songPlaying(doc) && !player.endReached && (!doc.follow || player.countInBeat != 0);
    default: return true;
  }
}

void startPlayback(Document& doc, uint32_t tick, PlaySpan span) {
  SongPlayer& shared = doc.songPlayer();
  if (shared.owner != &doc) {
    // The other song's resume belongs to it: this one starts afresh.
    shared.player.stop();
    shared.player.resumePending = false;
    // The cursor points at an event of the previous owner's song, so it is cleared rather than
    // carried into this one.
    shared.player.playCursor = nullptr;
    shared.owner = &doc;
  }
  shared.player.start(doc.song, tick, span);
}

void dropPlayCursor(Document& doc) {
  if (ownsPlayback(doc)) doc.player().playCursor = nullptr;
}

void stopPlayback(Document& doc) {
  if (ownsPlayback(doc)) doc.player().stop();
}

}  // namespace duzidu
