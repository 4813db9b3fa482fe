/*
 * Wraps the chosen MIDI input in a Tap, so each arrival reaches the MidiInput's own receiver
 * first. The Tap then copies it into a fixed-size queue while at least one window has asked for
 * arrivals. Opening always closes first and applies the thru-rewrite setting before thru is
 * attached to port 1 or to a given output. close drains the queue so the window thread never takes
 * messages from an earlier input.
 */
#include "app/keyboardInput.h"

#include "playback/midiApiProbe.h"
#include "playback/systemInputs.h"
#include "playback/thruOutput.h"

namespace duzidu {

namespace {

// Queue capacity in bytes: 2^16 = 65536.
constexpr size_t arrivalQueueBytes = size_t{1} << 16;

}  // namespace

// The chosen input, seen through: what it hands on goes first where the input would send it
// (thru and the recorder), then into the queue while a window wants it. Still never blocks.
class KeyboardInput::Tap : public MidiIn {
 public:
  Tap(std::unique_ptr<MidiIn> in, KeyboardInput& owner) : in_(std::move(in)), owner_(owner) {}
  std::string name() const override { return in_->name(); }
  bool open(const std::string& portName, MidiReceiver receiver) override {
    // The lambda captures `this`, so the Tap has to outlive the inner input's callbacks. The
    // relaxed load only gates the copy.
    return in_->open(portName, [this, receiver](const MidiArrival& arrival) {
      receiver(arrival);
      if (owner_.wanted_.load(std::memory_order_relaxed) > 0) owner_.arrivals_.push(arrival);
    });
  }
  void close() override { in_->close(); }
  const char* lost() const override { return in_->lost(); }

 private:
  std::unique_ptr<MidiIn> in_;
  KeyboardInput& owner_;
};

KeyboardInput::KeyboardInput() : arrivals_(arrivalQueueBytes) {}

KeyboardInput::~KeyboardInput() { close(); }

bool KeyboardInput::open(const Player& player) {
  close();
  // The input is found anew on each call from the player's MIDI system and the stored port text.
  if (!openTapped(chooseInput(chooseMidiApi(player.midiApiSetting), settings.port))) return false;
  followOutputWithThru(input, player);
  return true;
}

bool KeyboardInput::open(std::unique_ptr<MidiIn> in, std::unique_ptr<MidiOut> thruOut) {
  close();
  if (!openTapped(std::move(in))) return false;
  // A thru output that fails to open is dropped; the input stays open without thru and true is
  // still returned.
  if (thruOut && thruOut->open(thruPortName)) input.setThruOutput(std::move(thruOut));
  return true;
}

bool KeyboardInput::openTapped(std::unique_ptr<MidiIn> in) {
  if (!in) return false;
  // Set before opening so the first arrivals already follow the setting.
  input.thru.setRewrite(settings.thruToTrackChannel);
  return input.open(std::make_unique<Tap>(std::move(in), *this));
}

void KeyboardInput::followOutput(const Player& player) {
  if (isOpen()) followOutputWithThru(input, player);
}

void KeyboardInput::close() {
  input.close();
  input.setThruOutput(nullptr);
  // What a closed input left behind is nobody's.
  TimedMessage stale;
  // Runs after the input is closed and empties every queued message.
  while (arrivals_.pop(stale)) {
  }
}

bool KeyboardInput::choose(const InputSettings& chosen) {
  // Compared before the overwrite. The thru setting takes effect here at once, so only a different
  // port needs reopening.
  const bool otherPort = chosen.port != settings.port;
  settings = chosen;
  saveInputSettings(settings);
  input.thru.setRewrite(settings.thruToTrackChannel);
  return otherPort;
}

void KeyboardInput::wantArrivals(bool on) {
  // Arrivals are queued while the count is above 0, so each window's on needs a matching off.
  wanted_.fetch_add(on ? 1 : -1, std::memory_order_relaxed);
}

}  // namespace duzidu
