/*
 * Starts and stops playback from the editor's commands and keeps the transport settings in the
 * profile. playSpanFor decides whether the marked range bounds playback. playFrom first finds the
 * MIDI output again when asked to or when it is gone, then stops any running playback before
 * startPlayback. togglePlay and playMarkedRange are the entry points.
 */
#include "app/transport.h"

#include "app/settings.h"
#include "document/songPlayer.h"
#include "platform/profile.h"

namespace duzidu {

PlaySpan playSpanFor(const Document& doc, const Player& player, bool rangeOnly) {
  // A range counts as marked only when markFrom is below markThru; otherwise the default span is
  // given.
  const bool marked = doc.markFrom < doc.markThru;
  // With looping on, the range bounds every play; with it off, only a range-only play uses it, and
  // the third field carries the loop flag.
  if (marked && (player.loopMarkedRange || rangeOnly))
    return {doc.markFrom, doc.markThru, player.loopMarkedRange};
  return {};
}

void playFrom(Document& doc, uint32_t startTick, PlaySpan span) {
  Player& player = doc.player();
  // A server that went away may be back, and a new choice of output takes effect here: the
  // ports are found again.
  if (!player.useExtPlayer && (player.outputChoicePending || (player.rtmidiReady && player.outputGone()))) {
    player.outputChoicePending = false;
    restartMidiOutput(player);
  }
  // Checked after the restart, so an output found again just now can play; an empty song never
  // starts.
  if (doc.song.eventCount == 0 || !(player.useExtPlayer || player.rtmidiReady)) return;
  // A running playback is stopped first, so the new one starts from a clean state.
  if (player.playing) player.stop();
  startPlayback(doc, startTick, span);
}

void togglePlay(Document& doc) {
  if (songPlaying(doc)) {
    stopPlayback(doc);
    return;
  }
  playFrom(doc, doc.currentTick, playSpanFor(doc, doc.player(), false));
}

void playMarkedRange(Document& doc) {
  if (doc.markFrom >= doc.markThru) return;
  // A range play always starts at markFrom, wherever the current tick is.
  playFrom(doc, doc.markFrom, playSpanFor(doc, doc.player(), true));
}

void setLoopMarkedRange(Player& player, bool on) {
  player.loopMarkedRange = on;
  writeProfileInt(profileAppEditor, "LoopMarkedRange", on ? 1 : 0);
}

void loadTransportSettings(Player& player) {
  int value = 0;
  // A missing key or 0 turns looping off; any other value turns it on.
  player.loopMarkedRange = readProfileInt(profileAppEditor, "LoopMarkedRange", value) && value;
  value = 0;
  player.restrikeNotes = readProfileInt(profileAppEditor, "RestrikeNotes", value) && value;
}

}  // namespace duzidu
