// Tempo changes that keep the music where it sounds: when a tempo is inserted, moved, changed
// or deleted, the other events either keep their ticks (and so their bars and beats, as every
// edit does) or move in ticks so each sounds at the same time as before.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <utility>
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

// The question the windows ask where a tempo change is inserted, moved, changed or deleted and
// other events follow it. Yes, the default, keeps their bars and beats as every other edit does.
inline constexpr const char* tempoKeepTitle = "Tempo change";
inline constexpr const char* tempoKeepQuestion =
    "The tempo changes. Should the events after it keep their bar and beat?\n\n"
    "Yes: they keep their ticks, and play faster or slower.\n"
    "No: they move in ticks so that each sounds at the same time as before.";
// Whether a tempo event sets, from `tick` on, another tempo than the one in force before that
// tick (120 bpm before the song's first tick): only such a tempo change, made, moved or removed,
// changes any event's time. Tempos do not time the ticks of an SMPTE division.
bool tempoDiffersAt(const Song& song, const TimeMap& map, const Event& tempo, uint32_t tick);
// Whether the song has events, other than tempo, time-signature and SMPTE events, after the
// tick: only then does the question matter.
bool eventsFollow(const Song& song, uint32_t tick);

// Microseconds per quarter note of a tempo in quarter notes per minute, given in thousandths;
// 0 when it is out of what a tempo event holds (1 ... 2^24 - 1 microseconds).
uint32_t tempoFromBpm(uint64_t bpmThousandths);

// Inserts a tempo change on track 0 at the tick, or sets the tempo of the tempo event there
// (the last one on the tick, on whatever track). Refused when the tempo is 0 or beyond 24 bits
// or the song is busy.
EditResult insertTempo(Document& doc, uint32_t tick, uint32_t microsPerQuarter, TempoKeep keep);

// Delete and Slide of a range move the tempo changes of the tracks taking part at or after the
// range's start along with the other events: whether they move one and some other event after
// the range's start stays in the song (`removes`: Delete, which removes what the range holds).
bool rangeMovesTempo(const Song& song, const Range& range, bool removes);

// Runs `edit`, a range edit (Delete or Slide) that opens and closes its own bracket and returns
// true when it changed the song, then moves every other event so that the time from the range's
// start to it stays what it was: less the time the deleted span lasted, plus the time the slid
// span now lasts. The move joins the edit's undo step. false when the edit did nothing.
bool rangeEditKeepingTime(Document& doc, uint32_t from, const std::function<bool()>& edit);

// Deletes a tempo event of the song (found by the caller, the song free). Refused when the song
// is busy.
EditResult deleteTempo(Document& doc, Event* tempo, TempoKeep keep);

}  // namespace duzidu
