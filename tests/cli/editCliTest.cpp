// duzidu-cli edit: the edit operations on small files, compared with the same commands run
// through the core.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "app/headerPanel.h"
#include "document/appState.h"
#include "document/restructure.h"
#include "document/undoClipboard.h"
#include "edit/controllerChord.h"
#include "edit/paste.h"
#include "edit/rangeEdits.h"
#include "edit/transpose.h"
#include "edit/velocityScale.h"
#include "model/eventBuffer.h"
#include "model/smfFile.h"
#include "support/byteBuilder.h"
#include "support/cliRunner.h"
#include "support/recordingHooks.h"

namespace duzidu {
namespace {

using test::ByteBuilder;
using test::ev;
using test::runCli;


// Division 96, 4/4: tempo on track 0; track 1 notes at bar 1 (key 60, and 120 near the top)
// and bar 2 with a pan change; track 2 notes at bar 2 and bar 3.
std::vector<uint8_t> songFile() {
  // Builds a format 1 file with three tracks at division 96; delta times are variable-length
  // quantities, so 0x30 is 48 ticks, 0x60 is 96, and 0x83 0x00 is 3 × 128 + 0 = 384.
  return ByteBuilder()
      .header(1, 3, 96)
      .track(ev({0x00, 0xFF, 0x51, 0x03, 0x07, 0xA1, 0x20}))
      .track(ev({0x00, 0x90, 60, 100, 0x30, 0x80, 60, 0,                 // bar 1
                 0x00, 0x91, 120, 80, 0x30, 0x81, 120, 0,                // key 120, channel 2
                 0x81, 0x40, 0xB0, 10, 30, 0x00, 0x90, 64, 90,          // tick 384: bar 2
                 0x60, 0x80, 64, 0}))
      .track(ev({0x83, 0x00, 0x92, 50, 70, 0x60, 0x82, 50, 0,           // tick 384
                 0x82, 0x40, 0x92, 52, 110, 0x60, 0x82, 52, 0}));       // tick 768: bar 3
}

// Division 48: one note on track 0 at tick 24, one on track 1 at tick 72.
std::vector<uint8_t> otherFile() {
  // The division here is 48, half that of songFile, so the paste-from case pastes a song whose
  // ticks are counted on a different division: 0x18 is a delta of 24 ticks and 0x48 is 72.
  return ByteBuilder()
      .header(1, 2, 48)
      .track(ev({0x18, 0x90, 70, 100, 0x18, 0x80, 70, 0}))
      .track(ev({0x48, 0x90, 72, 100, 0x18, 0x80, 72, 0}));
}

class EditCli : public ::testing::Test {
 protected:
  // Both input files are written fresh for every test, so one case's output never becomes
  // another's input.
  EditCli() {
    test::writeFile(dir.path("in.mid"), songFile());
    test::writeFile(dir.path("other.mid"), otherFile());
  }

  // The input and -o come first and the given words are appended, so every case only lists options
  // and operations.
  test::CliResult edit(const std::vector<std::string>& words) {
    std::vector<std::string> args = {"edit", dir.path("in.mid"), "-o", dir.path("out.mid")};
    args.insert(args.end(), words.begin(), words.end());
    return runCli(args);
  }

  // The same file through the core: load, the given steps, save; returns the saved bytes.
  std::vector<uint8_t> throughCore(const std::function<void()>& steps) {
    // The guard is reset before each load, so each case's core steps do not start from the song,
    // marks or clipboard the previous case left.
    guard.reset();
    std::string reason;
    // EXPECT rather than ASSERT: a failed load is reported with its reason, and the steps still
    // run.
    EXPECT_TRUE(loadSongFile(dir.path("in.mid"), doc.song, &reason)) << reason;
    steps();
    // The core result is saved to core.mid, apart from out.mid, so the comparison is between two
    // files written independently.
    EXPECT_TRUE(saveSongFile(dir.path("core.mid"), doc.song, &reason)) << reason;
    return test::readFile(dir.path("core.mid"));
  }

  test::TempDir dir;
  GlobalStateGuard guard;
  Document& doc = guard.doc;
};

// Each case pairs command-line words with the same edit done through the core, and the two saved
// files must match byte for byte.
TEST_F(EditCli, OperationsGiveTheSameSongAsTheCore) {
  struct Case {
    const char* name;
    std::vector<std::string> words;
    std::function<void()> core;
  };
  const Case cases[] = {
      {"delete of bar 2",
       {"--from", "2:1:0", "--thru", "3:1:0", "delete"},
       [&] {
         // At division 96 in 4/4 a bar is 4 × 96 = 384 ticks, so 2:1:0 is tick 384 and 3:1:0 is
         // tick 768.
         deleteRange(doc, Range{384, 768, {}, {}});
       }},
      {"transpose with --clip on a selected track",
       {"--tracks", "1", "transpose", "12", "--clip"},
       [&] {
         // --tracks 1 stands for the selection flag on track 1, and --clip for FoldMode::Delete.
         doc.song.tracks[1].flags |= trackSelected;
         transpose(doc, markedRange(doc), 12, FoldMode::Delete);
       }},
      {"transpose folding by default, then an absolute velocity ramp",
       {"transpose", "-7", "velocity", "20", "120", "--absolute"},
       [&] {
         // Without --clip the command line folds by octaves; with no --from or --thru the marked
         // range of the freshly loaded document is used.
         transpose(doc, markedRange(doc), -7, FoldMode::ByOctaves);
         // --absolute corresponds to false in the third field of the velocity settings.
         velocityScale(doc, markedRange(doc), {20, 120, false});
       }},
      {"controller chord with two rows removing old pans",
       {"--from", "t0", "--thru", "t500", "chord", "0", "10:2:100", "7:0:50", "--remove-old"},
       [&] {
         // The t prefix gives raw ticks, so the marks are set directly to 0 and 500.
         doc.markFrom = 0;
         doc.markThru = 500;
         ChordSettings chord;
         // "chord 0" picks chordSourcePitch and --remove-old sets removeOld; type 2 of row
         // 10:2:100 is curveOrganPipes.
         chord.source = chordSourcePitch;
         chord.removeOld = 1;
         chord.controller[0] = 10;
         chord.type[0] = curveOrganPipes;
         // Row 7:0:50 sets only the controller and the depth here.
         chord.controller[1] = 7;
         chord.depth[1] = 50;
         controllerChord(doc, markedRange(doc), chord);
       }},
      {"copy a range and paste it elsewhere with replace",
       {"--from", "2:1:0", "--thru", "3:1:0", "--at", "t700", "copy", "paste", "--replace"},
       [&] {
         // Bar 2 to bar 3 is ticks 384 to 768; --at t700 becomes the position passed to goToTick
         // before the paste.
         doc.markFrom = 384;
         doc.markThru = 768;
         copyToClipboard(doc);
         goToTick(doc, 700);
         paste(doc, PasteDestination::OwnTracks, pasteReplace);
       }},
      {"paste another file to the current track, sliding",
       {"--current-track", "2", "--at", "1:2:0", "paste-from", dir.path("other.mid"), "--slide",
        "--to-current"},
       [this] {
         // paste-from loads the other file into its own Song and copies each event into the
         // clipboard with its tick and track; the buffer must be finished before paste reads it.
         Song other;
         loadSongFile(dir.path("other.mid"), other);
         clipboard() = createEventBuffer(other.format, other.trackCount, other.division);
         for (const Event* e = other.firstEvent; e; e = e->next())
           appendEventRecord(clipboard(), *e, e->tick, e->track);
         finishEventBuffer(clipboard());
         doc.currentTrack = 2;
         // --at 1:2:0 is beat 2 of bar 1, which is tick 96 at division 96.
         goToTick(doc, 96);
         paste(doc, PasteDestination::CurrentTrack, pasteSlide);
       }},
      {"division and format",
       {"division", "192", "format", "0"},
       [&] {
         // The operations apply in order: first the division with format 1 kept, then format 0 at
         // the new division.
         applyHeader(doc, 192, 1);
         applyHeader(doc, 192, 0);
       }},
      {"slide, undo, clear",
       {"--from", "t0", "--thru", "t96", "slide", "undo", "clear"},
       [&] {
         // The slide is undone before the clear, so the net change is the clear of ticks 0 to 96
         // alone.
         slideRange(doc, Range{0, 96, {}, {}}, 96);
         undo(doc);
         clearRange(doc, Range{0, 96, {}, {}});
       }},
      {"transpose, slide, undo twice, redo",
       {"--from", "t0", "--thru", "t96", "transpose", "2", "slide", "undo", "undo", "redo"},
       [&] {
         // Two undos take back the slide and the transpose, and redo restores the transpose, so
         // the file ends transposed by 2 only.
         doc.markFrom = 0;
         doc.markThru = 96;
         transpose(doc, markedRange(doc), 2, FoldMode::ByOctaves);
         slideRange(doc, markedRange(doc), 96);
         undo(doc);
         undo(doc);
         redo(doc);
       }},
  };
  // Every case must change the file; otherwise an edit that did nothing would still match the
  // core.
  const std::vector<uint8_t> original = test::readFile(dir.path("in.mid"));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // out.mid is removed first so that a case writing nothing cannot pass on the previous case's
    // output.
    std::filesystem::remove(dir.path("out.mid"));
    test::CliResult r = edit(c.words);
    ASSERT_EQ(r.exitCode, 0) << r.err;
    std::vector<uint8_t> expected = throughCore(c.core);
    EXPECT_EQ(test::readFile(dir.path("out.mid")), expected);
    EXPECT_NE(expected, original);
  }
}

// Exit code 1 marks an operation that is refused, 2 a malformed command line; neither may leave
// out.mid behind.
TEST_F(EditCli, WrongWordsAndRefusalsWriteNothing) {
  struct Case {
    std::vector<std::string> words;
    int exitCode;
    std::string message;  // part of the error text
  };
  // The clear after the undo leaves nothing to redo, so the last redo is refused and no file is
  // written.
  const Case cases[] = {
      {{"transpose", "0"}, 1, "AMOUNT must not be 0"},
      {{"transpose", "200"}, 1, "AMOUNT must lie in -127..127"},
      {{"transpose", "x"}, 1, "AMOUNT must be a whole number"},
      {{"velocity", "10"}, 1, "END is missing"},
      {{"velocity", "10", "200", "--absolute"}, 1, "0..127"},
      {{"chord", "0"}, 1, "ROW is missing"},
      {{"chord", "0", "10:4:100"}, 1, "CONTROLLER:TYPE:DEPTH"},
      {{"paste"}, 1, "copy first"},
      {{"undo"}, 1, "nothing to undo"},
      {{"redo"}, 1, "nothing to redo"},
      {{"--from", "t0", "--thru", "t96", "slide", "undo", "clear", "redo"}, 1, "nothing to redo"},
      {{"paste", "--replace", "--slide"}, 1, "only one of"},
      {{"division", "9000"}, 1, "1..8192"},
      {{"format", "2"}, 1, "0..1"},
      {{"paste-from", "missing.mid"}, 1, "Failed to load file."},
      {{"transpose", "5", "--clop"}, 2, "unexpected word after transpose: --clop"},
      {{"--tracks", "1,7", "delete"}, 2, "--tracks: a track must lie in 0..2"},
      {{"--from", "99999999:1:0", "delete"}, 2, "--from: not a position"},  // past tick 2^31
      {{"--current-track", "3", "delete"}, 2, "--current-track must lie in 0..2"},
      {{"--bogus", "delete"}, 2, "unknown option --bogus"},
      {{}, 2, "no OPERATION given"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.words));
    test::CliResult r = edit(c.words);
    EXPECT_EQ(r.exitCode, c.exitCode);
    EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
    // Checked in each case: a refusal writes nothing, even when operations before it succeeded.
    EXPECT_FALSE(std::filesystem::exists(dir.path("out.mid")));
  }

  // A missing input fails at load time with exit code 1, like an operation's refusal.
  test::CliResult r = runCli({"edit", dir.path("nothing.mid"), "-o", dir.path("out.mid"),
                                   "delete"});
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_NE(r.err.find("Failed to load file."), std::string::npos) << r.err;
  // Without -o the command line itself is wrong, so the exit code is 2.
  r = runCli({"edit", dir.path("in.mid"), "delete"});
  EXPECT_EQ(r.exitCode, 2);
  EXPECT_NE(r.err.find("-o OUT is missing"), std::string::npos) << r.err;
}

}  // namespace
}  // namespace duzidu
