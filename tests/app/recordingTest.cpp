// Recording as the transport runs it: arrivals placed in the song's time pass by pass, each pass
// an edit of its own on one track, and a recording with nothing playing.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "app/recording.h"
#include "document/undoClipboard.h"
#include "model/timing.h"
#include "support/byteBuilder.h"
#include "support/recordingHooks.h"

namespace duzidu {
namespace {

using namespace std::chrono_literals;
using test::describeEvents;

// Delivers the bytes as one arrival stamped with the given time; the vector stays alive until
// receive returns.
void arrive(Recorder& recorder, MidiTime time, std::vector<uint8_t> bytes) {
  recorder.receive(MidiArrival{time, bytes.data(), bytes.size()});
}

// Each case places an arrival some time after start, in a take whose position starts at startMs
// with a loop from fromMs to thruMs; a zero thruMs means no loop. For example, {0, 0, 1000,
// 2500ms} gives two full 1000 ms passes and then 500 ms into pass 2. {700, 400, 1000, 250ms} lands
// at 950 because the first pass runs from 700 to 1000, while 300 ms wraps to pass 1 at 400.
TEST(TakePlaces, CountInLoopPassesAndAStartInsideTheLoop) {
  const MidiTime start{std::chrono::seconds(100)};
  struct Case {
    uint32_t startMs, fromMs, thruMs;
    std::chrono::milliseconds after;
    TakePlace place;
  } cases[] = {
      {500, 0, 0, -300ms, {0, 500}},   // during the count-in: at the start
      {500, 0, 0, 1234ms, {0, 1734}},  // no loop
      {0, 0, 1000, 999ms, {0, 999}},
      {0, 0, 1000, 1000ms, {1, 0}},
      {0, 0, 1000, 2500ms, {2, 500}},
      {700, 400, 1000, 250ms, {0, 950}},  // the first pass is the start's rest of the loop
      {700, 400, 1000, 300ms, {1, 400}},
      {1200, 400, 1000, 300ms, {0, 1500}},  // a start outside the loop plays on
  };
  for (const Case& c : cases) {
    TakePlace place = placeInTake({start, c.startMs, c.fromMs, c.thruMs}, start + c.after);
    EXPECT_EQ(place.pass, c.place.pass) << c.after.count();
    EXPECT_EQ(place.ms, c.place.ms) << c.after.count();
  }
}

// Division 96 with a tempo event and a program change on track 1, so a take with no track chosen
// lands on the new track 2.
class RecordingTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Song& song = doc.song;
    song.division = 96;
    test::addEvent(song, 0, 0, 0xFF, {0x07, 0xA1, 0x20}, 0x51);  // 120 bpm: 5.2 ms a tick
    test::addEvent(song, 0, 1, 0xC0, {1});
    test::readySong(song);
  }

  GlobalStateGuard guard;
  Document& doc = guard.doc;
};

TEST_F(RecordingTest, EachLoopPassIsAnUndoStepOfItsOwnOnOneNewTrack) {
  Recorder recorder;
  recorder.arm();
  const MidiTime start = recorder.armedAt() + 200ms;
  // The take starts 200 ms after arming, at 0 ms into the song, with a loop from 0 to 1000 ms.
  const TakeClock clock{start, 0, 0, 1000};
  arrive(recorder, start - 100ms, {0x90, 60, 100});  // in the count-in
  arrive(recorder, start + 500ms, {0x80, 60, 0});
  arrive(recorder, start + 1250ms, {0x90, 62, 100});  // held over the seam
  arrive(recorder, start + 2500ms, {0x80, 62, 0});    // not the next pass's note
  arrive(recorder, start + 2750ms, {0xB0, 64, 127});
  // Cut at 2900 ms, this gives three passes; the first is a full 1000 ms and the last ends 900 ms
  // in.
  std::vector<TakePass> passes = recorder.passes(clock, start + 2900ms);
  ASSERT_EQ(passes.size(), 3u);
  EXPECT_EQ(passes[0].endMs, 1000u);
  EXPECT_EQ(passes[2].endMs, 900u);

  const std::vector<std::string> before = describeEvents(doc.song);
  EXPECT_EQ(putTakes(doc, passes, RecordOptions{}), 3);
  EXPECT_EQ(doc.currentTrack, 2);
  // At about 5.2 ms a tick, 500 ms is tick 96 and 250 ms is tick 48. The note 62 started in pass 1
  // gets its note-off at tick 192, the end of that pass, not at the 2500 ms release.
  EXPECT_EQ(describeEvents(doc.song),
            (std::vector<std::string>{"0 0 FF 51 07 A1 20", "1 0 C0 00 01", "2 0 90 00 3C 64",
                                      "2 48 90 00 3E 64", "2 96 80 00 3C 00", "2 144 B0 00 40 7F",
                                      "2 192 80 00 3E 00"}));
  // Each pass is its own undo step, so one undo removes a single event and three restore the song
  // as it was before.
  ASSERT_TRUE(undo(doc));
  EXPECT_EQ(describeEvents(doc.song).size(), 6u) << "the last pass alone is undone";
  ASSERT_TRUE(undo(doc));
  ASSERT_TRUE(undo(doc));
  EXPECT_EQ(describeEvents(doc.song), before);
}

// The marked range, ticks 0 to 192, is cleared once, removing the program change at 0 and the
// controller at 100 and keeping the one at 300. Pass 1's 250 ms (tick 48) then joins pass 0's 500
// ms (tick 96) on track 1.
TEST_F(RecordingTest, ReplaceClearsTheMarkedRangeOnceAndLaterLoopPassesJoinTheFirst) {
  test::addEvent(doc.song, 100, 1, 0xB0, {1, 1});
  test::addEvent(doc.song, 300, 1, 0xB0, {1, 3});  // after the range
  test::readySong(doc.song);
  doc.markFrom = 0;
  doc.markThru = 192;
  // Two passes: a program change at 500 ms in a 1000 ms pass, then one at 250 ms in a 600 ms pass.
  const std::vector<TakePass> passes{{{{500, {0xC0, 7}}}, 1000}, {{{250, {0xC0, 8}}}, 600}};
  RecordOptions options;
  options.mode = RecordMode::ReplaceRange;
  options.track = 1;
  EXPECT_EQ(putTakes(doc, passes, options), 2);
  EXPECT_EQ(describeEvents(doc.song),
            (std::vector<std::string>{"0 0 FF 51 07 A1 20", "1 48 C0 00 08", "1 96 C0 00 07",
                                      "1 300 B0 00 01 03"}));
}

TEST_F(RecordingTest, WithNothingPlayingTheTakeRunsFromRecordAndIsOneEdit) {
  Recorder recorder;
  arrive(recorder, std::chrono::steady_clock::now(), {0x90, 1, 1});  // not armed: dropped
  doc.currentTick = 96;
  // With nothing playing, the take starts at the current tick, 96.
  startRecording(doc, recorder);
  ASSERT_TRUE(recordingRuns(recorder));
  arrive(recorder, recorder.armedAt() - 1ms, {0x90, 2, 2});  // from before Record
  // 10 ms after Record is about 2 ticks, so this message is placed at tick 98 on track 1.
  arrive(recorder, recorder.armedAt() + 10ms, {0xF0, 0x7D, 0x55, 0xF7});
  std::this_thread::sleep_for(30ms);
  RecordOptions options;
  options.track = 1;
  options.channel = 3;
  // One edit results; the arrival stamped before armedAt is dropped.
  EXPECT_EQ(stopRecording(doc, recorder, options), 1);
  EXPECT_FALSE(recordingRuns(recorder));
  EXPECT_EQ(describeEvents(doc.song),
            (std::vector<std::string>{"0 0 FF 51 07 A1 20", "1 0 C0 00 01",
                                      "1 98 F0 00 7D 55 F7"}));
  EXPECT_EQ(stopRecording(doc, recorder, options), 0) << "no recording runs";
  // Undoing that single edit leaves only the two fixture events.
  ASSERT_TRUE(undo(doc));
  EXPECT_EQ(describeEvents(doc.song).size(), 2u);
}

}  // namespace
}  // namespace duzidu
