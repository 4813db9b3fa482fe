/*
 * Renders the song into a WAV file by running the ordinary playback path against a render
 * subsystem instead of the machine's MIDI subsystem. The subsystem and the system playback engine
 * are swapped in, playback runs to its end on the playback thread, the synthesizer's tail is
 * written, and the earlier subsystem and a null engine are put back whether or not the run
 * succeeded.
 */
#include "playback/songRender.h"

#include "model/song.h"
#include "model/timing.h"
#include "playback/midiOutput.h"
#include "playback/playbackEngines.h"
#include "playback/renderRtmidi.h"
#include "playback/transport.h"

namespace duzidu {

bool renderSong(Song& song, BuiltinSynth& synth, WavWriter& wav, uint32_t startTick, int sampleRate,
                std::string* error) {
  uint32_t startMs = tickToMs(song, startTick);
  uint32_t lastMs = tickToMs(song, songEndTick(song));
  // A start past the last event leaves only the tail: for example 0 to 60000 ms plus 2000 gives
  // 62000 ms, which at 44100 Hz is 2734200 frames to check against the WAV limit.
  uint64_t lengthMs = (lastMs > startMs ? lastMs - startMs : 0) + uint64_t{renderTailMs};
  if (lengthMs * static_cast<uint64_t>(sampleRate) / 1000 > WavWriter::maxFrames) {
    if (error) *error = "the song is too long for a WAV file";
    return false;
  }

  // Kept so that the shared subsystem pointer can be restored at the end, since setRtmidi installs
  // a local object that dies with this call.
  Rtmidi& before = rtmidi();
  RenderRtmidi subsystem(synth, wav, sampleRate);
  subsystem.setLength(static_cast<uint32_t>(lengthMs));
  setRtmidi(&subsystem);
  setPlaybackEngine(&systemPlaybackEngine());
  bool ok = initMidiOutput() == rtmidiOk;
  if (ok) {
    rtmidiReady = true;
    useExtPlayer = false;
    startPlayback(song, startTick);
    waitForPlaybackThread();
    ok = endReached.load();  // only a stop or a thread that never started leaves it clear
    subsystem.finishTail();
    shutdownMidiOutput();
  }
  // These shared flags are cleared on both paths so a failed start leaves no stale state for the
  // next Play.
  rtmidiReady = false;
  playing = false;
  endReached = false;
  setPlaybackEngine(nullptr);
  setRtmidi(&before);
  if (!ok && error) *error = "the song could not be played to the synthesizer";
  return ok;
}

}  // namespace duzidu
