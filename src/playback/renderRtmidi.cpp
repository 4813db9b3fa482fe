#include "playback/renderRtmidi.h"

#include <algorithm>

#include "playback/playbackThread.h"
#include "playback/synthOutput.h"
#include "playback/transport.h"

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

RenderRtmidi::RenderRtmidi(BuiltinSynth& synth, WavWriter& wav, int sampleRate)
    : synth_(synth), wav_(wav), rate_(sampleRate), buffer_(2 * chunkFrames) {
  addOutput(makeSynthOutput(synth));
}

void RenderRtmidi::anchor() {
  // The thread took the clock for its timed phase and has not slept since: this is the start.
  if (anchored_ || clockBase.load() == 0) return;
  anchored_ = true;
  anchorMs_ = clockBase.load() - 1;
  frames_ = 0;
}

void RenderRtmidi::renderFrames(uint64_t frames, bool write) {
  while (frames) {
    uint64_t step = std::min(frames, chunkFrames);
    synth_.render(buffer_.data(), static_cast<size_t>(step));
    if (write) wav_.append(buffer_.data(), static_cast<size_t>(step));
    frames_ += step;
    frames -= step;
  }
}

uint32_t RenderRtmidi::sleep(uint32_t ms) {
  anchor();
  uint32_t until = clock_ + ms;
  if (!tailDone_) {
    uint64_t target = nearestBlock(framesFor(anchored_ ? until - anchorMs_ : until, rate_));
    if (target > frames_) renderFrames(target - frames_, anchored_);
  }
  clock_ = until;
  return rtmidiOk;
}

void RenderRtmidi::finishTail() {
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

uint32_t RenderRtmidi::sendMessages(const RtmidiMessage* messages, uint32_t count) {
  if (endReached.load()) finishTail();
  return SystemRtmidi::sendMessages(messages, count);
}

}  // namespace duzidu
