#include "playback/renderClock.h"

#include <algorithm>

#include "playback/player.h"
#include "playback/synthOutput.h"

namespace duzidu {

namespace {

constexpr uint64_t chunkFrames = 4096;

uint64_t framesFor(uint64_t ms, int rate) {
  return (ms * static_cast<uint64_t>(rate) + 500) / 1000;
}

// Messages take effect at the synthesizer's block boundaries, so a time is rendered to the
// boundary nearest its exact sample.
uint64_t nearestBlock(uint64_t frames) {
  constexpr uint64_t block = BuiltinSynth::blockFrames;
  return (frames + block / 2) / block * block;
}

}  // namespace

// The synthesizer, but the song's end finishes the audio before the end-of-play resets reach it.
class RenderClock::Output : public SynthMidiOut {
 public:
  explicit Output(RenderClock& clock) : SynthMidiOut(clock.synth_), clock_(clock) {}
  bool send(const MidiBytes* messages, size_t count, MidiTime due) override {
    if (clock_.player_.endReached.load()) clock_.finishTail();
    return SynthMidiOut::send(messages, count, due);
  }

 private:
  RenderClock& clock_;
};

RenderClock::RenderClock(BuiltinSynth& synth, WavWriter& wav, int sampleRate, const Player& player)
    : synth_(synth), wav_(wav), rate_(sampleRate), player_(player), buffer_(2 * chunkFrames) {}

std::unique_ptr<MidiOut> RenderClock::output() { return std::make_unique<Output>(*this); }

void RenderClock::anchor() {
  // The thread took the clock for its timed phase and has not slept since: this is the start.
  uint32_t base = player_.clockBase.load();
  if (anchored_ || base == 0) return;
  anchored_ = true;
  anchorMs_ = base - 1;
  frames_ = 0;
}

void RenderClock::renderFrames(uint64_t frames, bool write) {
  while (frames) {
    uint64_t step = std::min(frames, chunkFrames);
    synth_.render(buffer_.data(), static_cast<size_t>(step));
    if (write) wav_.append(buffer_.data(), static_cast<size_t>(step));
    frames_ += step;
    frames -= step;
  }
}

void RenderClock::sleep(uint32_t ms) {
  anchor();
  uint32_t until = clock_ + ms;
  if (!tailDone_) {
    uint64_t target = nearestBlock(framesFor(anchored_ ? until - anchorMs_ : until, rate_));
    if (target > frames_) renderFrames(target - frames_, anchored_);
  }
  clock_ = until;
}

void RenderClock::finishTail() {
  if (tailDone_) return;
  anchor();
  if (!anchored_) {  // no timed phase: the audio starts now
    anchored_ = true;
    anchorMs_ = clock_;
    frames_ = 0;
  }
  uint64_t target = framesFor(lengthMs_, rate_);
  if (target > frames_) renderFrames(target - frames_, true);
  tailDone_ = true;
}

}  // namespace duzidu
