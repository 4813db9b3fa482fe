#include "app/recording.h"

#include <chrono>

#include "app/transport.h"
#include "document/editBracket.h"
#include "document/songPlayer.h"
#include "model/timing.h"

namespace duzidu {

void startRecording(Document& doc, Recorder& recorder) {
  Player& player = doc.player();
  const uint32_t startTick = doc.currentTick;
  const PlaySpan span = playSpanFor(doc, player, false);
  TakeClock clock;
  clock.startMs = tickToMs(doc.song, startTick);
  if (span.loop) {
    clock.loopFromMs = tickToMs(doc.song, span.fromTick);
    clock.loopThruMs = tickToMs(doc.song, span.thruTick);
  }
  recorder.clock = clock;
  recorder.arm();
  if (player.playing) stopPlayback(doc);
  // The playback thread sets it once its timed phase begins: until then the take runs from
  // the moment Record was pressed.
  player.clockBase = 0;
  playFrom(doc, startTick, span);
}

int stopRecording(Document& doc, Recorder& recorder, const RecordOptions& options) {
  if (!recorder.armed()) return 0;
  MidiTime stopTime = std::chrono::steady_clock::now();
  Player& player = doc.player();
  TakeClock clock = recorder.clock;
  const uint32_t base = player.clockBase;
  PlaybackClock* playbackClock = player.output.clock();
  if (base > 0 && playbackClock && ownsPlayback(doc) && !player.useExtPlayer) {
    // The stop in the playback clock's own terms, as the song's start is.
    stopTime = playbackClock->dueTime(playbackClock->now());
    clock.songStart = playbackClock->dueTime(base + player.countInMs());
  } else {
    // Nothing played (an empty song, the external player): the take's time is the wall clock's
    // from Record on.
    clock.songStart = recorder.armedAt();
    clock.loopThruMs = 0;
  }
  stopPlayback(doc);
  std::vector<TakePass> passes = recorder.passes(clock, stopTime);
  recorder.disarm();

  return putTakes(doc, passes, options);
}

int putTakes(Document& doc, const std::vector<TakePass>& passes, const RecordOptions& options) {
  TakeTarget target;
  target.track = options.track;
  target.channel = options.channel;
  target.mode = options.mode;
  target.rangeFrom = doc.markFrom;
  target.rangeThru = doc.markThru;
  int edits = 0;
  for (const TakePass& pass : passes) {
    if (!beforeEdit(doc)) break;
    target.track = putTake(doc.song, pass, target);
    afterEdit(doc);
    ++edits;
    // The passes after the first join it: each would otherwise remove the one before.
    target.mode = RecordMode::Merge;
  }
  if (edits > 0) doc.currentTrack = target.track;
  return edits;
}

}  // namespace duzidu
