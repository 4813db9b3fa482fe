/*
 * Owns the open input and the thru output, and hands each arrival first to thru and then to the
 * recorder.
 */
#include "playback/midiInput.h"

#include "playback/systemInputs.h"

namespace duzidu {

MidiInput::~MidiInput() {
  close();
  setThruOutput(nullptr);
}

void MidiInput::setThruOutput(std::unique_ptr<MidiOut> out) {
  thru.attach(out.get());
  if (thruOut_) thruOut_->close();
  thruOut_ = std::move(out);
}

bool MidiInput::open(std::unique_ptr<MidiIn> in) {
  close();
  if (!in) return false;
  bool opened = in->open(inputPortName, [this](const MidiArrival& arrival) {
    thru.pass(arrival);
    recorder.receive(arrival);
  });
  // On failure `in` is dropped here, and nothing stays open because close ran first.
  if (opened) in_ = std::move(in);
  return opened;
}

void MidiInput::close() {
  if (!in_) return;
  in_->close();
  in_.reset();
}

}  // namespace duzidu
