// Edit > Quantize: moves note starts (and, when asked, their ends or lengths, and the
// controllers) of a range toward a grid of bars, beats or note values.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "document/document.h"
#include "document/editResult.h"

namespace duzidu {

enum class GridUnit { Bar, Beat, Note };
enum class GridFeel { Straight, Triplet, Dotted };

// A bar and a beat follow the time signature in force; a note value is 1/noteValue of a whole
// note, triplets two thirds of it, dotted one and a half times it.
struct QuantizeGrid {
  GridUnit unit = GridUnit::Note;
  uint32_t noteValue = 16;  // 1, 2, 4, ... 64
  GridFeel feel = GridFeel::Straight;

  bool operator==(const QuantizeGrid&) const = default;
};

// The grid's text: "bar", "beat", "1/16", "1/8t" (triplet), "1/8." (dotted). false for anything
// else.
bool parseQuantizeGrid(std::string_view text, QuantizeGrid* grid);
std::string quantizeGridText(const QuantizeGrid& grid);
// Every grid, in the order the dialog lists them: bar, beat, then each note value straight,
// triplet and dotted.
const std::vector<QuantizeGrid>& quantizeGrids();

// What becomes of a note's end.
enum class NoteEnds {
  FollowStart,  // it moves with the start: the length stays
  ToGrid,       // it moves toward the grid as the start does
  GridLength,   // the length moves toward a whole number of grid steps (at least one)
};

struct QuantizeSettings {
  QuantizeGrid grid;
  int32_t strength = 100;  // percent of the way to the grid: 0 ... 100
  int32_t swing = 0;       // every second grid step lies this percent of a step later: 0 ... 75
  NoteEnds ends = NoteEnds::FollowStart;
  bool controllers = false;  // controller, program, pressure and pitch bend events move too
};

// The reason the settings are refused; empty when they are valid.
std::string quantizeRefusal(const QuantizeSettings& settings);

// The grid point nearest to the tick (the earlier of two as near), with grid steps counted from
// the start of the tick's bar (or of a time signature in the middle of it), so the grid follows
// the song's time signatures; the next bar's start is always a grid point.
uint32_t nearestGridTick(const Song& song, const QuantizeGrid& grid, int32_t swing, uint32_t tick);

// Moves the note starts in the range (a Note On's tick and track) by `strength` toward the grid;
// each note's end event moves with it as `ends` says and never comes before the start (a note
// whose end moves keeps at least one tick). Meta and SysEx events never move. Refused when the
// settings are invalid or the song is busy; nothing to do when the range holds no note.
EditResult quantize(Document& doc, const Range& range, const QuantizeSettings& settings);

}  // namespace duzidu
