// The program's MIDI input as the windows use it: the input Settings > MIDI Input chose, opened
// so that what arrives goes on through thru (a path of its own to where port 1 plays) and to the
// recorder on the input's thread, and, while a window is in step mode, through a lock-free queue
// to the window thread for step entry.
#pragma once

#include <atomic>
#include <memory>
#include <string>

#include "app/inputChoice.h"
#include "document/document.h"
#include "playback/arrivalQueue.h"
#include "playback/midiInput.h"
#include "playback/midiOut.h"
#include "playback/player.h"

namespace duzidu {

class KeyboardInput {
 public:
  KeyboardInput();
  ~KeyboardInput();
  KeyboardInput(const KeyboardInput&) = delete;
  KeyboardInput& operator=(const KeyboardInput&) = delete;

  // Opens the input the settings choose among the player's MIDI system's (found again), with
  // thru to port 1's output. false, with none open, when there is no such input.
  bool open(const Player& player);
  // Opens `in`, thru sending to `thruOut` (may be null; opened here); tests give simulated ones.
  bool open(std::unique_ptr<MidiIn> in, std::unique_ptr<MidiOut> thruOut);
  void close();
  bool isOpen() const { return input.isOpen(); }
  // The player's outputs were set up anew: thru follows port 1.
  void followOutput(const Player& player);

  // Stores the settings (in the profile too) and applies the thru setting at once; true when
  // the port is another one, to be opened.
  bool choose(const InputSettings& chosen);

  // A window's step mode wants the arrivals (counted: each window that does says so).
  void wantArrivals(bool on);
  // The window thread: the oldest arrival not yet taken; false when there is none.
  bool nextArrival(TimedMessage& message) { return arrivals_.pop(message); }

  MidiInput input;
  InputSettings settings;  // the program reads them from the profile at its start
  // The song whose take the recorder keeps now; null while none is recorded.
  const Document* recording = nullptr;

 private:
  class Tap;

  bool openTapped(std::unique_ptr<MidiIn> in);

  ArrivalQueue arrivals_;
  std::atomic<int> wanted_{0};
};

}  // namespace duzidu
