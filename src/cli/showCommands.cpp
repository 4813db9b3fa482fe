// info, list and dump: what a file holds, as text.
#include <cstdio>
#include <string>
#include <vector>

#include "document/document.h"
#include "cli/cliCommand.h"
#include "cli/cliOutput.h"
#include "cli/encodingOption.h"
#include "events/displayText.h"
#include "events/eventText.h"
#include "model/positionText.h"
#include "model/smfFile.h"
#include "model/timing.h"

namespace duzidu::cli {

namespace {

// The three commands share this loader: it needs exactly one word, the file name, and otherwise
// prints the usage line and sets exit code 2; on a load failure the code is whatever failLoad
// returns. The code is set only when false is returned.
bool load(Document& doc, const std::vector<std::string>& args, const char* usage, int* exitCode) {
  if (args.size() != 1) {
    std::fprintf(stderr, "usage: duzidu-cli %s\n", usage);
    *exitCode = 2;
    return false;
  }
  std::string reason;
  if (!loadSongFile(args[0], doc.song, &reason)) {
    *exitCode = failLoad(reason);
    return false;
  }
  return true;
}

int runInfo(const std::vector<std::string>& args) {
  Document doc;
  int code = 0;
  if (!load(doc, args, "info FILE", &code)) return code;
  const Song& song = doc.song;
  char text[160], time[32];
  // Format, track count, division and event count come straight from the loaded song.
  std::snprintf(text, sizeof text, "format: %d\ntracks: %d\ndivision: %d\nevents: %u\n",
                song.format, song.trackCount, song.division, song.eventCount);
  writeOut(text);
  writeOut("warnings: " + warningNames(song.warnings) + "\n");
  reportTrackDamage(args[0], song);
  // Length is the song's end tick turned into milliseconds through the song's timing, then
  // formatted.
  std::snprintf(text, sizeof text, "length: %s\n",
                formatTime(tickToMs(song, songEndTick(song)), time));
  writeOut(text);
  writeOut("encoding: " + encodingDescription(song) + "\n");
  return 0;
}

// Pads a cell to its column's width, as the event list draws it.
void cell(std::string& line, const char* text, size_t width) {
  // Width counts bytes from where the cell starts; a text of width or more is kept whole, not cut,
  // so the following columns shift right.
  size_t start = line.size();
  line += text;
  if (line.size() - start < width) line.append(width - (line.size() - start), ' ');
}

// Trailing blanks from padding are dropped; writeOut's result is returned so callers can stop once
// output fails.
bool printTrimmed(std::string& line) {
  while (!line.empty() && line.back() == ' ') line.pop_back();
  line += '\n';
  return writeOut(line);
}

int runList(const std::vector<std::string>& words) {
  // The copy lets takeEncodingOption take its words out of args before load requires exactly one
  // word left.
  std::vector<std::string> args = words;
  Document doc;
  int code = 0;
  std::string encoding;
  if (!takeEncodingOption(args, &encoding)) return 2;
  if (!load(doc, args, "list [--encoding NAME] FILE", &code)) return code;
  applyEncodingOption(doc.song, encoding);
  std::string line;
  cell(line, "           Time            ", 27);
  cell(line, " Trk ", 5);
  cell(line, " Ch ", 4);
  cell(line, "       Event       ", 19);
  line += "     Parameters                    ";
  // A failed write of the header line ends the listing, still with exit code 0.
  if (!printTrimmed(line)) return 0;
  // Room for the leading space, the position text, a separating space and the time text.
  char position[positionTextSize], time[timeTextSize], buffer[2 + positionTextSize + timeTextSize];
  char name[eventNameSize], params[eventParamsSize];
  for (const Event* e = doc.song.firstEvent; e; e = e->next()) {
    line.clear();
    std::snprintf(buffer, sizeof buffer, " %s %s",
                  formatPosition(tickToPosition(doc.song, e->tick), position),
                  formatTime(e->timeMs, time));
    cell(line, buffer, 27);
    std::snprintf(buffer, sizeof buffer, " %d", e->track);
    cell(line, buffer, 5);
    // The channel is shown 1 to 16 from the status byte's low nibble, e.g. 0x93 shows 4; events
    // with status 0xF0 and above get a blank cell.
    if (e->status < 0xF0)
      std::snprintf(buffer, sizeof buffer, " %u", (e->status & 0x0F) + 1u);
    else
      std::snprintf(buffer, sizeof buffer, " ");
    cell(line, buffer, 4);
    eventText(*e, name, params);
    cell(line, name, 19);
    line += shownParams(*e, params, doc.song.encoding.name);
    // Stops at the first failed write, such as a closed pipe, and still exits 0.
    if (!printTrimmed(line)) break;
  }
  return 0;
}

// The bytes in hex whatever the encoding: --encoding is taken as list and tracks take it, and
// changes nothing here.
int runDump(const std::vector<std::string>& words) {
  std::vector<std::string> args = words;
  Document doc;
  int code = 0;
  std::string encoding;
  if (!takeEncodingOption(args, &encoding)) return 2;
  if (!load(doc, args, "dump [--encoding NAME] FILE", &code)) return code;
  std::string line;
  char buffer[128];
  static const char hex[] = "0123456789ABCDEF";
  for (const Event* e = doc.song.firstEvent; e; e = e->next()) {
    MusicalTime position = tickToPosition(doc.song, e->tick);
    // Bar and beat are printed counted from 1 and the tick zero-padded to four digits; status and
    // meta type are printed as two hex digits each.
    std::snprintf(buffer, sizeof buffer, "%d %u %u %llu:%02llu:%04u %02X %02X ", e->track, e->tick,
                  e->timeMs, position.bar + 1ull, position.beat + 1ull, position.tick, e->status,
                  e->metaType);
    line = buffer;
    // An event without data bytes shows "-", so every line keeps the same number of fields.
    if (e->length == 0) line += '-';
    for (uint32_t i = 0; i < e->length; ++i) {
      // Each byte becomes two uppercase hex digits, high nibble first: 0x7F gives "7F".
      line += hex[e->data()[i] >> 4];
      line += hex[e->data()[i] & 0xF];
    }
    line += '\n';
    if (!writeOut(line)) break;
  }
  return 0;
}

// Registration runs during static initialisation; because of &&, once one call returns false the
// later commands are not registered.
const bool registered =
    registerCliCommand("info", "info FILE", runInfo) &&
    registerCliCommand("list", "list [--encoding NAME] FILE", runList) &&
    registerCliCommand("dump", "dump [--encoding NAME] FILE", runDump);

}  // namespace

}  // namespace duzidu::cli
