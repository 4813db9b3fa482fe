// Fixed-layout texts for positions, times, note names and byte values, and the forgiving parsers
// that read typed text back. The formatters run for every visible list row on every repaint: they
// write into the caller's buffer (at least the size named below, NUL included) and allocate
// nothing. The parsers never fail; they take what they recognise and use 0 for what is missing.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "model/musicalTime.h"
#include "model/vocabulary.h"

namespace duzidu {

// Buffer sizes in bytes, NUL included.
// Every field may take 10 digits (bar and beat are shown from 1, so bar 2^32 - 1 is 4294967296).
inline constexpr std::size_t positionTextSize = 10 + 1 + 10 + 1 + 10 + 1;
// The hours have no upper limit: 2^32 - 1 ms is "1193:02:47.295".
inline constexpr std::size_t timeTextSize = 15;
inline constexpr std::size_t noteNameSize = 5;
inline constexpr std::size_t valueTextSize = 4;
// Program, blank, bank, blank, name.
inline constexpr std::size_t patchTextSize = 3 + 1 + 3 + 1 + longestPatchName + 1;
inline constexpr std::size_t controllerTextSize = longestControllerName + 1;

// "% 4u:%02u:%04u" of bar + 1, beat + 1 and the tick within the beat.
char* formatPosition(MusicalTime position, char* buffer);
// "hh:mm:ss.mmm"; the hours print in full when they need more than two digits.
char* formatTime(uint32_t ms, char* buffer);
// Four characters: letter, "#" or blank, octave (note / 12 + 1) as a digit and a blank or as two
// digits. Sharps only. Note 60 is "C 6 ".
char* formatNoteName(uint8_t note, char* buffer);
// "% 3u" of the value, or " - " when its top bit is set (an absent value).
char* formatValue(uint8_t value, char* buffer);
char* formatValuePlusOne(uint8_t value, char* buffer);
// Program shown from 1, the bank, and the patch name when the program is present.
char* formatPatch(uint8_t program, uint8_t bank, char* buffer);
// Only the low 7 bits of the controller number are used.
char* formatControllerName(uint8_t controller, char* buffer);

// "bar:beat:tick", "beat:tick" or "tick"; bars and beats counted from 1 (0 is taken as 1). Beat
// and tick are not checked against the meter.
MusicalTime parsePosition(std::string_view text);
// "s", "m:s" or "h:m:s", each optionally with a fraction of a second (".5" is 500 ms).
uint32_t parseTime(std::string_view text);
// Letter, optional "#", octave; unchecked, so octave 0 gives a negative number. 0 when the text
// has no note letter A-G or no octave.
int32_t parseNoteName(std::string_view text);

struct NumberPair {
  int32_t a;
  int32_t b;
};
// "a/b" or "a" (b is then 0): time signatures, metronome settings, SMPTE frames.
NumberPair parsePair(std::string_view text);

}  // namespace duzidu
