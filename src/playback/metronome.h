// The metronome: clicks on the song's beats as its time signatures and tempos place them (the
// first beat of a bar accented), and the count-in before playback. The clicks are played beside
// the song, never written into it: the playback thread merges them into what it sends.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "model/song.h"

namespace duzidu {

enum class MetronomeMode : uint8_t { Off, WhilePlaying, CountInOnly };

inline constexpr uint32_t maxCountInBars = 4;

struct MetronomeSettings {
  MetronomeMode mode = MetronomeMode::Off;
  uint32_t countInBars = 0;  // 0 to maxCountInBars; none while the metronome is off
  // General MIDI percussion on channel 10: high and low wood block.
  uint8_t accentNote = 76;
  uint8_t beatNote = 77;
  uint8_t accentVelocity = 127;
  uint8_t beatVelocity = 90;
};

// One beat. For a count-in, `ms` counts from the count-in's start and `tick` is the start's.
struct Click {
  uint32_t tick;
  uint32_t ms;
  uint32_t bar;   // from 0
  uint32_t beat;  // within the bar, from 0: beat 0 is accented
};

// The beats at ticks in [fromTick, toTick), at their real times (ms of the song).
std::vector<Click> metronomeClicks(const Song& song, uint32_t fromTick, uint32_t toTick);

// `bars` bars counted in before `startTick` in the time signature and tempo in force there.
struct CountIn {
  std::vector<Click> clicks;
  uint32_t lengthMs = 0;  // from the first click to the start
};
CountIn countInClicks(const Song& song, uint32_t startTick, uint32_t bars);

// A click's note on or off, or (length 0) only the end of the count-in, on the timeline of one
// playback: ms from the start of the timed phase, where the count-in runs first and the song
// from `ClickPlan::countInMs` on.
struct ClickMessage {
  uint32_t ms;
  uint8_t bytes[3];
  uint8_t length;
  // The count-in beat this note starts, counted from 1; else 0. The count shown changes at a
  // message with a count and at the count-in's end.
  uint16_t count;
};

struct ClickPlan {
  std::vector<ClickMessage> messages;  // by time
  uint32_t countInMs = 0;
  uint32_t countInBarBeats = 0;  // beats of a count-in bar, for showing the count
};

// The clicks to play with the song from `startTick`, as `settings` asks.
ClickPlan planClicks(const Song& song, uint32_t startTick, const MetronomeSettings& settings);

// The count shown while counting in: "Count-in BAR.BEAT", from 1; empty for count 0.
std::string countInText(uint32_t count, uint32_t barBeats);

}  // namespace duzidu
