// Tempo changes that keep the music where it sounds: when a tempo is inserted, moved, changed
// or deleted, the other events either keep their ticks (and so their bars and beats, as every
// edit does) or move in ticks so each sounds at the same time as before.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "document/document.h"
#include "document/editResult.h"
#include "model/timeMap.h"

namespace duzidu {

enum class TempoKeep { BarAndBeat, ClockTime };

// The song's time map as it stands: its own while current, else one gathered from the list.
TimeMap currentTimeMap(const Song& song);

// The tick of every event of the song, in list order, under which it sounds under `after` at
// the exact time its tick had under `before` (the nearest tick; the earlier of two as near).
// Tempo, SMPTE offset and time-signature events keep their ticks: they are what the maps are
// made of. Both maps must be of the song's division.
std::vector<uint32_t> keepTimeTicks(const Song& song, const TimeMap& before,
                                    const TimeMap& after);

// Inside an edit bracket, after the timing events changed: moves every other event and every
// track's end to its tick under keepTimeTicks from `before` to the song's map now, then sorts
// and re-times the song.
void keepClockTime(Song& song, const TimeMap& before);

// The question asked where a tempo change is inserted, moved, changed or deleted and other
// events follow it. Yes, the default, keeps their bars and beats as every other edit does.
inline constexpr const char* tempoKeepTitle = "Tempo change";
inline constexpr const char* tempoKeepQuestion =
    "The tempo changes. Should the events after it keep their bar and beat?\n\n"
    "Yes: they keep their ticks, and play faster or slower.\n"
    "No: they move in ticks so that each sounds at the same time as before.";
// Whether the song has events, other than tempo, time-signature and SMPTE events, after the
// tick: only then does the question matter.
bool eventsFollow(const Song& song, uint32_t tick);
// Asks the question through the document's hooks when events follow the tick (else answers
// BarAndBeat without asking). false on Cancel: the edit is not made.
bool askTempoKeep(Document& doc, uint32_t tick, TempoKeep* keep);

// Microseconds per quarter note of a tempo in quarter notes per minute, given in thousandths;
// 0 when it is out of what a tempo event holds (1 ... 2^24 - 1 microseconds).
uint32_t tempoFromBpm(uint64_t bpmThousandths);

// Inserts a tempo change on track 0 at the tick, or sets the tempo of the tempo event there
// (the last one on the tick, on whatever track). Refused when the tempo is 0 or beyond 24 bits
// or the song is busy.
EditResult insertTempo(Document& doc, uint32_t tick, uint32_t microsPerQuarter, TempoKeep keep);

// Deletes a tempo event of the song (found by the caller, the song free). Refused when the song
// is busy.
EditResult deleteTempo(Document& doc, Event* tempo, TempoKeep keep);

}  // namespace duzidu
