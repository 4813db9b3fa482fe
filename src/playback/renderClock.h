// The clock of a render of the song to audio: it advances with the audio produced. Sleeping
// renders the audio of the time slept at once, so the playback thread runs much faster than real
// time, and every message reaches the synthesizer at its due sample (to the synthesizer's block
// of 64 frames, the nearest boundary). Its one output is the synthesizer.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

#include "playback/builtinSynth.h"
#include "playback/midiOut.h"
#include "playback/playbackClock.h"
#include "playback/wavWriter.h"

namespace duzidu {

class Player;

class RenderClock : public PlaybackClock {
 public:
  // `synth` must be open at `sampleRate`, `wav` open for the same rate; both and `player` (whose
  // playback thread the clock drives) outlive this.
  RenderClock(BuiltinSynth& synth, WavWriter& wav, int sampleRate, const Player& player);

  // The synthesizer as the render's output; it must not outlive the clock.
  std::unique_ptr<MidiOut> output();

  // The audio written starts where the playback thread's timed phase starts (the start
  // position) and runs this long; finishTail renders what the playing left of it. The song's end
  // (endReached) finishes it before the end-of-play resets silence the last notes.
  void setLength(uint32_t ms) { lengthMs_ = ms; }
  void finishTail();

  uint32_t now() override { return clock_; }
  void sleep(uint32_t ms) override;
  // Messages reach the synthesizer when they are sent, which is their time on this clock.
  MidiTime dueTime(uint32_t) const override { return midiNow; }
  bool realTime() const override { return false; }

 private:
  class Output;
  // Notices the start of the timed phase; what was rendered before it is not written.
  void anchor();
  void renderFrames(uint64_t frames, bool write);

  BuiltinSynth& synth_;
  WavWriter& wav_;
  int rate_;
  const Player& player_;
  std::atomic<uint32_t> clock_{0};
  bool anchored_ = false;
  uint32_t anchorMs_ = 0;
  uint64_t frames_ = 0;  // rendered since the anchor (before it: since the start)
  uint32_t lengthMs_ = 0;
  bool tailDone_ = false;
  std::vector<int16_t> buffer_;
};

}  // namespace duzidu
