// Edit > Humanize: random offsets of the note starts and velocities of a range, the same for the
// same seed on every machine.
#pragma once

#include <cstdint>
#include <string>

#include "document/document.h"
#include "document/editResult.h"

namespace duzidu {

inline constexpr int32_t humanizeTimeLimit = 65535;
inline constexpr int32_t humanizeSeedLimit = INT32_MAX;  // the profile keeps it as a number

struct HumanizeSettings {
  int32_t time = 0;      // each note moves by up to this many ticks either way
  int32_t velocity = 0;  // each Note On's velocity changes by up to this much either way
  int32_t seed = 1;      // 0 ... humanizeSeedLimit
};

// The reason the settings are refused; empty when they are valid.
std::string humanizeRefusal(const HumanizeSettings& settings);

// The generator behind Humanize: SplitMix64, written out so that a seed gives the same numbers
// with every compiler and library.
class HumanizeRandom {
 public:
  explicit HumanizeRandom(uint64_t seed) : state_(seed) {}
  uint64_t next();
  // A whole number in -limit ... limit, each as likely.
  int32_t offset(int32_t limit);

 private:
  uint64_t state_;
};

// Moves each note whose Note On the range holds by a random offset within +-time ticks, its end
// event by the same (the length stays), and sets its velocity to a random offset within
// +-velocity (kept in 1 ... 127). Each note takes two numbers from the generator in the order of
// the Note Ons, whether it moves or not. A note never moves before tick 0 or its end past the
// song's end, and never past a note of the same key, track and channel, so every end still ends
// the note it ended. Refused when the settings are invalid or the song is busy; nothing to do
// when the range holds no note.
EditResult humanize(Document& doc, const Range& range, const HumanizeSettings& settings);

}  // namespace duzidu
