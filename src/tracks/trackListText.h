// The column texts of the track list: the header texts with their widths and the cell text of a
// track in each column. Shared by the window and the command-line listing.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "model/song.h"
#include "tracks/trackSummary.h"

namespace duzidu {

enum TrackColumn : int {
  ColumnNumber,
  ColumnPlayMark,
  ColumnName,
  ColumnPort,
  ColumnChannel,
  ColumnPatch,
  ColumnVolume,
  ColumnPan,
  ColumnPitch,
};
inline constexpr int trackColumnCount = 9;

struct TrackColumnInfo {
  const char* header;  // UTF-8; blanks included
  int width;           // in average character widths
};
extern const TrackColumnInfo trackColumns[trackColumnCount];
// Where the bars area starts: the sum of the column widths.
inline constexpr int trackColumnsWidth = 87;
// Each bar cell is this many average character widths wide.
inline constexpr int barCellWidth = 2;

// The longest cell: a name of 255 bytes.
inline constexpr std::size_t trackCellTextSize = 256;

// The text of one cell of a track row, NUL-terminated. The name is the track's own bytes; the
// play mark is UTF-8. Allocates nothing.
char* trackCellText(int track, const TrackSummary& summary, const TrackEntry& entry, int column,
                    char* buffer);

// A cell as shown (UTF-8): the name decoded in the song's `encoding` on one line, every other
// cell as trackCellText made it.
std::string shownTrackCell(int column, const char* cell, std::string_view encoding);

}  // namespace duzidu
