// The MIDI subsystem for rendering a song to audio: its one output is the built-in synthesizer,
// and its clock advances with the audio produced. Sleeping renders the audio of the time slept at
// once, so the playback thread runs much faster than real time, and every message reaches the
// synthesizer at its due sample (to the synthesizer's block of 64 frames, the nearest boundary).
#pragma once

#include <atomic>
#include <cstdint>
#include <vector>

#include "playback/builtinSynth.h"
#include "playback/systemRtmidi.h"
#include "playback/wavWriter.h"

namespace duzidu {

class RenderRtmidi : public SystemRtmidi {
 public:
  // `synth` must be open at `sampleRate`, `wav` open for the same rate; both outlive this.
  RenderRtmidi(BuiltinSynth& synth, WavWriter& wav, int sampleRate);

  // The audio written starts where the playback thread's timed phase starts (the start
  // position) and runs this long; finishTail renders what the playing left of it. The song's end
  // (endReached) finishes it before the end-of-play resets silence the last notes.
  void setLength(uint32_t ms) { lengthMs_ = ms; }
  void finishTail();

  bool realTimeClock() const override { return false; }
  uint32_t clock() override { return clock_; }
  uint32_t sleep(uint32_t ms) override;
  uint32_t sendMessages(const RtmidiMessage* messages, uint32_t count) override;

 private:
  // Notices the start of the timed phase; what was rendered before it is not written.
  void anchor();
  void renderFrames(uint64_t frames, bool write);

  BuiltinSynth& synth_;
  WavWriter& wav_;
  int rate_;
  std::atomic<uint32_t> clock_{0};
  bool anchored_ = false;
  uint32_t anchorMs_ = 0;
  uint64_t frames_ = 0;  // rendered since the anchor (before it: since the start)
  uint32_t lengthMs_ = 0;
  bool tailDone_ = false;
  std::vector<int16_t> buffer_;
};

}  // namespace duzidu
