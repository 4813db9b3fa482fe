/*
 * Builds the text of each track-list cell from a track's summary and entry, in a buffer the caller
 * supplies, and holds the column headers with their widths. Name cells keep the track's own bytes
 * until shownTrackCell decodes them in the song's encoding on one line. Summary values below 0 or
 * above 255 reach the byte formatters as 0xFF.
 */
#include "tracks/trackListText.h"

#include <cstdio>
#include <cstring>

#include "model/positionText.h"
#include "model/textEncoding.h"

namespace duzidu {

// The widths add up to trackColumnsWidth: 6+3+19+6+4+32+5+5+7 = 87.
const TrackColumnInfo trackColumns[trackColumnCount] = {
    {"  No  ", 6},
    {" \u221A ", 3},
    {"        Name       ", 19},
    {" Port ", 6},
    {" Ch ", 4},
    {"             Patch              ", 32},
    {" Vol ", 5},
    {" Pan ", 5},
    {" Pitch ", 7},
};

namespace {

// An absent value enters the byte formatters with its top bit set.
uint8_t valueByte(int32_t value) { return value < 0 || value > 255 ? 0xFF : uint8_t(value); }

}  // namespace

std::string shownTrackCell(int column, const char* cell, std::string_view encoding) {
  return column == ColumnName ? decodeText(cell, encoding, TextLines::OneLine) : cell;
}

char* trackCellText(int track, const TrackSummary& s, const TrackEntry& entry, int column,
                    char* buffer) {
  // The buffer starts empty, so a column outside the enumeration returns an empty string.
  buffer[0] = 0;
  switch (column) {
    case ColumnNumber:
      std::snprintf(buffer, trackCellTextSize, "%5u", unsigned(track));
      break;
    case ColumnPlayMark:
      std::snprintf(buffer, trackCellTextSize, "%s", entry.muted ? " " : " \u221A");
      break;
    case ColumnName:
      std::snprintf(buffer, trackCellTextSize, "%s", s.name);
      break;
    case ColumnPort:
      // A port of -1 shows a dash; any other port is shown counted from 1, so port 0 appears as 1.
      if (s.port == -1)
        std::snprintf(buffer, trackCellTextSize, " -");
      else
        std::snprintf(buffer, trackCellTextSize, "%5u", unsigned(s.port + 1));
      break;
    case ColumnChannel:
      formatValuePlusOne(valueByte(s.channel), buffer);
      break;
    case ColumnPatch:
      formatPatch(valueByte(s.patch), valueByte(s.bank), buffer);
      break;
    case ColumnVolume:
      formatValue(valueByte(s.volume), buffer);
      break;
    case ColumnPan:
      formatValue(valueByte(s.pan), buffer);
      break;
    case ColumnPitch:
      if (s.pitch == -1) {
        std::snprintf(buffer, trackCellTextSize, " -");
      } else {
        // The leading blank is written first and the note name right after it, one byte in; the
        // mask keeps the pitch within 0 to 127.
        buffer[0] = ' ';
        formatNoteName(valueByte(s.pitch) & 0x7F, buffer + 1);
      }
      break;
    default:
      break;
  }
  return buffer;
}

}  // namespace duzidu
