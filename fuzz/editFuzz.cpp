// Runs a sequence of edit commands, chosen by the input, on a song read from the rest of it (or
// on the demo song when that does not load), checking the song's shape after every command and
// that the result writes and reads back to the same events.
//
// Input: two bytes giving the length of the command part, the commands, then the file image.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "document/appState.h"
#include "document/editBracket.h"
#include "document/undoClipboard.h"
#include "edit/controllerChord.h"
#include "edit/eventEdit.h"
#include "edit/paste.h"
#include "edit/rangeEdits.h"
#include "edit/transpose.h"
#include "edit/velocityScale.h"
#include "events/eventDialog.h"
#include "model/smfFile.h"
#include "model/smfReader.h"
#include "model/smfWriter.h"
#include "platform/viewHooks.h"
#include "resources/demoSong.h"
#include "tracks/trackListCommands.h"
#include "tracks/trackOperations.h"
#include "tracks/trackParameters.h"
#include "tracks/trackSummary.h"

using namespace duzidu;

namespace {

// Reads the command part of the input from front to back. A read past the end gives zero instead
// of failing, so a command cut short by the end of the input still runs, with zero for each
// missing argument.
class Input {
 public:
  Input(const uint8_t* data, size_t size) : p_(data), end_(data + size) {}
  bool atEnd() const { return p_ == end_; }
  uint8_t byte() { return p_ == end_ ? 0 : *p_++; }
  // Four bytes, highest first: 01 02 03 04 gives 0x01020304, and 01 02 followed by the end gives
  // 0x01020000.
  uint32_t word() {
    uint32_t value = 0;
    for (int i = 0; i < 4; ++i) value = value << 8 | byte();
    return value;
  }
  std::string text() {
    std::string s;
    // The length byte is taken mod 12, so a text holds 0 to 11 characters. The end of the input is
    // checked before each character, so a tail that is too short gives a shorter text.
    for (uint8_t n = byte() % 12; n > 0 && !atEnd(); --n) s += static_cast<char>(byte());
    return s;
  }

 private:
  const uint8_t* p_;
  const uint8_t* end_;
};

// Aborts rather than returning, so the fuzzing engine records the input that broke the song as a
// crash.
void check(bool condition) {
  if (!condition) std::abort();
}

// The list is whole, in time order, within its tracks, indexed and released. Within one tick the
// tracks may interleave (new time-0 events of a track go to the head of the list, clones follow
// their sources): only each track's own order counts, and that is what a file keeps.
void checkSong(const Song& song) {
  uint32_t count = 0;
  const Event* previous = nullptr;
  for (const Event* e = song.firstEvent; e; e = e->next()) {
    // Each back link must name the event walked just before it, which is null for the first event.
    check(e->prev() == previous);
    check(e->track >= 0 && e->track < song.trackCount);
    if (previous) check(static_cast<int32_t>(previous->tick) <= static_cast<int32_t>(e->tick));
    // An empty index is allowed. A built index must give each event its position in the list and
    // point back at that same event.
    check(song.eventIndex.empty() || (e->index == count && song.eventIndex[count] == e));
    previous = e;
    ++count;
  }
  // For an empty list, lastEvent must be null.
  check(song.lastEvent == previous);
  check(count == song.eventCount);
  check(song.eventIndex.empty() || song.eventIndex.size() == count);
  check(song.tracks.size() == static_cast<size_t>(song.trackCount));
  // currentEvent may point past a shortened list: the event list clamps it to its last row.
  check((song.flags & songBusy) == 0);
}

// Every track holds the same events in the same order.
bool sameEvents(const Song& a, const Song& b) {
  if (a.eventCount != b.eventCount) return false;
  // Grouping by track before comparing makes the check ignore how the tracks interleave within one
  // tick, which a write and read back need not keep.
  auto byTrack = [](const Song& song) {
    std::vector<std::vector<const Event*>> tracks;
    for (const Event* e = song.firstEvent; e; e = e->next()) {
      // The table grows only to the highest track that holds an event. Two songs that differ only
      // in trailing empty tracks therefore still compare equal.
      if (tracks.size() <= static_cast<size_t>(e->track)) tracks.resize(size_t(e->track) + 1);
      tracks[static_cast<size_t>(e->track)].push_back(e);
    }
    return tracks;
  };
  auto tracksA = byTrack(a), tracksB = byTrack(b);
  if (tracksA.size() != tracksB.size()) return false;
  for (size_t t = 0; t < tracksA.size(); ++t) {
    if (tracksA[t].size() != tracksB[t].size()) return false;
    for (size_t i = 0; i < tracksA[t].size(); ++i) {
      const Event* x = tracksA[t][i];
      const Event* y = tracksB[t][i];
      // The track is not compared here because the grouping already matched it.
      if (x->tick != y->tick || x->status != y->status || x->metaType != y->metaType ||
          x->length != y->length)
        return false;
      for (uint32_t k = 0; k < x->length; ++k)
        if (x->data()[k] != y->data()[k]) return false;
    }
  }
  return true;
}

int32_t someTrack(Document& doc, Input& in) {
  // With no tracks this returns 0 without reading a byte. Otherwise one byte mod trackCount is
  // used, so only the first 256 tracks can be reached.
  return doc.song.trackCount > 0 ? in.byte() % doc.song.trackCount : 0;
}

uint32_t someTick(Document& doc, Input& in) {
  uint32_t last = doc.song.lastEvent ? doc.song.lastEvent->tick : 0;
  uint32_t word = in.word();
  // Words divisible by 4 are used raw and can land far past the song; the rest fall in 0 to last
  // tick + 999. With the last event at tick 500, word 7 gives 7 % 1500 = 7, and word 4000000 stays
  // 4000000.
  return word % 4 == 0 ? word : word % (last + 1000u);
}

void freshSummary(Document& doc) {
  // Marks the track summary stale and rebuilds it, so the track commands that follow read a
  // summary of the song as earlier commands left it.
  markTrackSummaryStale(doc);
  rebuildTrackSummary(doc);
}

void runCommand(Document& doc, Input& in) {
  // One byte chooses among 20 commands, and the bytes after it are that command's arguments.
  // Commands share state through the document: the marks set by 15, the current track and the
  // clipboard filled by 6.
  switch (in.byte() % 20) {
    case 0:
      deleteRange(doc, markedRange(doc));
      break;
    case 1:
      clearRange(doc, markedRange(doc));
      break;
    case 2: {
      const Range range = markedRange(doc);
      // Slides the marked range by its own length.
      slideRange(doc, range, rangeLength(doc.song, range));
      break;
    }
    case 3: {
      // The signed cast gives an amount from -128 to 127.
      int amount = static_cast<int8_t>(in.byte());
      FoldMode fold = in.byte() & 1 ? FoldMode::ByOctaves : FoldMode::Delete;
      transpose(doc, markedRange(doc), amount, fold);
      break;
    }
    case 4: {
      VelocityRamp ramp;
      // Each end of the ramp is 0 to 299, and the low bit of one byte decides whether the values
      // are percents.
      ramp.start = static_cast<int32_t>(in.word() % 300);
      ramp.end = static_cast<int32_t>(in.word() % 300);
      ramp.percents = in.byte() & 1;
      velocityScale(doc, markedRange(doc), ramp);
      break;
    }
    case 5: {
      ChordSettings chord;
      chord.source = in.byte() % 130;
      chord.removeOld = in.byte() & 1;
      for (int row = 0; row < chordRowCount; ++row) {
        uint8_t controller = in.byte();
        // Bytes 128 and up become -1, so about half of the byte values give a row with no
        // controller.
        chord.controller[row] = controller < 128 ? controller : -1;
        chord.type[row] = in.byte() % 4;
        // The depth is a signed byte times 4, so it runs from -512 to 508.
        chord.depth[row] = static_cast<int8_t>(in.byte()) * 4;
      }
      controllerChord(doc, markedRange(doc), chord);
      break;
    }
    case 6:
      copyToClipboard(doc);
      break;
    case 7: {
      int32_t merge = in.byte() % 3;
      paste(doc, in.byte() & 1 ? PasteDestination::OwnTracks : PasteDestination::CurrentTrack,
            merge);
      break;
    }
    case 8:
      if (in.byte() & 1)
        redo(doc);
      else
        undo(doc);
      break;
    case 9:
      if (doc.song.trackCount < 32767) {
        // The track to insert at is chosen before the summary is rebuilt, so the rebuild sees the
        // chosen track.
        doc.currentTrack = someTrack(doc, in);
        freshSummary(doc);
        insertTrack(doc);
      }
      break;
    case 10:
      doc.currentTrack = someTrack(doc, in);
      freshSummary(doc);
      deleteTrack(doc);
      break;
    case 11: {
      doc.currentTrack = someTrack(doc, in);
      // The raw byte (0 to 255) may name a place past the last track.
      int32_t destination = in.byte();
      freshSummary(doc);
      cloneTrack(doc, limitCurrentTrack(doc), destination);
      break;
    }
    case 12: {
      SortChoice choice;
      choice.sortCriterion = in.byte() % sortCriterionCount;
      choice.sortDescending = in.byte() & 1;
      freshSummary(doc);
      sortTracks(doc, choice);
      break;
    }
    case 13:
      doc.currentTrack = someTrack(doc, in);
      freshSummary(doc);
      splitByChannel(doc);
      break;
    case 14:
      freshSummary(doc);
      mergeTracks(doc);
      break;
    case 15:
      // Nothing orders the two marks, so reversed marks and marks outside the song both reach the
      // range commands.
      doc.markFrom = someTick(doc, in);
      doc.markThru = someTick(doc, in);
      break;
    case 16:
      // No byte is read when there are no tracks.
      if (doc.song.trackCount > 0)
        doc.song.tracks[static_cast<size_t>(someTrack(doc, in))].flags ^= trackSelected;
      break;
    case 17:
      goToTick(doc, someTick(doc, in));
      break;
    case 18: {
      if (doc.song.eventCount == 0) break;
      // The event is chosen by a word mod eventCount.
      Event* edited = doc.song.eventIndex[in.word() % doc.song.eventCount];
      EventDialogFields fields;
      // The fields are filled from the event, and then its type is switched as the dialog would.
      // Each bit of `typed` then replaces one text field with input text of 0 to 11 bytes.
      openEventFields(fields, doc.song, *edited);
      selectEventType(fields, doc.song, *edited, in.byte() % eventTypeCount);
      uint8_t typed = in.byte();
      if (typed & 1) fields.parm1 = in.text();
      if (typed & 2) fields.parm2 = in.text();
      if (typed & 4) fields.midiTime = in.text();
      if (typed & 8) fields.realTime = in.text();
      if (typed & 16) fields.track = in.text();
      if (typed & 32) fields.channel = in.text();
      // The fields are applied only while the song is acquired, and the song is released
      // afterwards. If the acquire fails, the edit is skipped. checkSong's songBusy test would
      // catch a release that never happened.
      if (acquireSong(doc)) {
        applyEventFields(doc, edited, fields);
        releaseSong(doc);
      }
      break;
    }
    case 19: {
      doc.currentTrack = someTrack(doc, in);
      freshSummary(doc);
      const TrackSummary* summary = trackSummary(doc, doc.currentTrack);
      // With no summary for the track, the command does nothing.
      if (!summary) break;
      TrackParameterFields fields = trackParameterFieldsFor(*summary);
      uint8_t typed = in.byte();
      if (typed & 1) fields.name = in.text();
      if (typed & 2) fields.port = in.text();
      if (typed & 4) fields.channel = in.text();
      if (typed & 8) fields.volume = in.text();
      if (typed & 16) fields.pan = in.text();
      if (typed & 32) fields.bankItem = in.byte() % trackParameterListItems;
      if (typed & 64) fields.patchItem = in.byte() % trackParameterListItems;
      setTrackParameters(doc, doc.currentTrack, fields);
      break;
    }
  }
}

// What a run leaves behind outside its document.
void resetProgramState() {
  // The clipboard lives outside the Document. Freeing it before and after each run keeps one
  // input's Copy from reaching another input's Paste.
  freeClipboard();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // The hooks are shared by every run.
  static ViewHooks hooks;
  resetProgramState();
  Document doc;
  doc.setHooks(&hooks);
  // The first two bytes give the command length, highest byte first. If that length exceeds what
  // follows, it is cut to the rest. With 10 bytes starting 01 00, the 256 becomes 8, so the image
  // is empty.
  size_t commandBytes = size < 2 ? 0 : (size_t{data[0]} << 8 | data[1]);
  if (commandBytes > size - (size < 2 ? 0 : 2)) commandBytes = size < 2 ? 0 : size - 2;
  // Below 2 bytes, the commands start at the end, so both parts are empty.
  const uint8_t* commands = data + (size < 2 ? size : 2);
  const uint8_t* image = commands + commandBytes;
  size_t imageSize = size - static_cast<size_t>(image - data);

  // Loaded as the editor loads a file: a song it would refuse is never edited.
  if (!readSongBytes(image, imageSize, "input", doc.song, nullptr)) {
    // A failed load, for example of an empty image, edits the demo song instead. Its index is
    // built so that index lookups such as the event pick in command 18 find one entry per event.
    buildDemoSong(doc.song);
    rebuildIndex(doc.song);
  }
  // Checked before any command, so a fault from loading is told apart from one caused by an edit.
  checkSong(doc.song);

  Input in(commands, commandBytes);
  // At most 64 commands run. The check after each one stops at the command that broke the song.
  for (int n = 0; n < 64 && !in.atEnd(); ++n) {
    runCommand(doc, in);
    checkSong(doc.song);
  }

  std::vector<uint8_t> written;
  // The round trip is tried only for a song with events that writes. The read back must succeed,
  // and it is sorted before the per-track comparison.
  if (doc.song.eventCount > 0 && writeSmf(doc.song, written)) {
    Song back;
    check(readSmf(written.data(), written.size(), back) == 0);
    sortEvents(back);
    check(sameEvents(doc.song, back));
  }
  resetProgramState();
  return 0;
}
