// tracks: the track list as its window shows it, one line per track, with the bars grid's
// letters from the first bar to the track's last.
#include <cstdio>
#include <string>
#include <vector>

#include "document/document.h"
#include "cli/cliCommand.h"
#include "cli/cliOutput.h"
#include "cli/encodingOption.h"
#include "model/smfFile.h"
#include "tracks/trackListText.h"
#include "tracks/trackSummary.h"

namespace duzidu::cli {

namespace {

// The cell's text padded to its column, or cut to it as the window's cell clips it.
void cell(std::string& line, const std::string& text, int width) {
  size_t characters = 0;
  size_t end = 0;
  for (; end < text.size(); end++) {
    if ((static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) continue;
    if (characters == size_t(width)) break;
    characters++;
  }
  line.append(text, 0, end);
  if (characters < size_t(width)) line.append(size_t(width) - characters, ' ');
}

int runTracks(const std::vector<std::string>& words) {
  std::vector<std::string> args = words;
  Document doc;
  std::string encoding;
  if (!takeEncodingOption(args, &encoding)) return 2;
  if (args.size() != 1) {
    std::fprintf(stderr, "usage: duzidu-cli tracks [--encoding NAME] FILE\n");
    return 2;
  }
  std::string reason;
  if (!loadSongFile(args[0], doc.song, &reason)) return failLoad(reason);
  applyEncodingOption(doc.song, encoding);
  markTrackSummaryStale(doc);
  rebuildTrackSummary(doc);

  std::string line;
  for (const TrackColumnInfo& column : trackColumns) line += column.header;
  while (!line.empty() && line.back() == ' ') line.pop_back();
  line += '\n';
  writeOut(line);

  char text[trackCellTextSize];
  for (int t = 0; t < doc.song.trackCount; t++) {
    const TrackSummary* summary = trackSummary(doc, t);
    if (!summary) break;  // no memory for the summary: nothing to list
    line.clear();
    for (int c = 0; c < trackColumnCount; c++) {
      trackCellText(t, *summary, doc.song.tracks[size_t(t)], c, text);
      cell(line, shownTrackCell(c, text, doc.song.encoding.name), trackColumns[c].width);
    }
    for (int b = 0; b <= summary->lastBar; b++) line += barLetter(barsGridCell(doc, b, t));
    line += '\n';
    if (!writeOut(line)) break;
  }
  return 0;
}

const bool registered = registerCliCommand("tracks", "tracks [--encoding NAME] FILE", runTracks);

}  // namespace

}  // namespace duzidu::cli
