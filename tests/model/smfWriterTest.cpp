/*
 * Checks writeSmf in two ways: by reading a file built with ByteBuilder and expecting the same
 * bytes back, and by building songs with addEvent and comparing the output with the bytes they
 * should give. It covers where each track's End of Track goes, when running status is used, where
 * extra chunks are placed, and the four-byte limit of variable-length quantities, whose message
 * longGapReason shares with writeSmf.
 */
#include <gtest/gtest.h>

#include "model/smfReader.h"
#include "model/smfWriter.h"
#include "support/byteBuilder.h"

namespace duzidu {
namespace {

using test::addEvent;
using test::ByteBuilder;
using test::describeEvents;
using test::ev;

// Returns the written bytes; a failed write fails the test and prints writeSmf's error message.
std::vector<uint8_t> write(const Song& song) {
  std::vector<uint8_t> out;
  std::string error;
  EXPECT_TRUE(writeSmf(song, out, &error)) << error;
  return out;
}

TEST(SmfWriter, EmptyTracksGetJustAnEndOfTrack) {
  Song song;
  insertTracks(song, 0, 2);
  // A new song is format 1 with division 96. Each track without false gets an End of Track, 00 FF
  // 2F 00, so 14 header bytes plus 2 × (8 + 4) give 38.
  std::vector<uint8_t> expected = ByteBuilder().header(1, 2, 96).track({}).track({});
  EXPECT_EQ(write(song), expected);
  EXPECT_EQ(expected.size(), 38u);
}

// Fault: the End of Track's delta was dropped, so copying a song cut off the rest after its last
// event. An end before the last event (an edit moved events past it) ends at that event.
TEST(SmfWriter, EachTrackEndsWhereItsEndSays) {
  // Track 0 ends at 0x83 0x60 = 480 ticks. Track 1 has no End of Track of its own but ByteBuilder
  // adds one at delta 0, so its end is its last event's tick, 96. Track 2's FF FF FF 7F is the
  // largest four-byte delta, 0x0FFFFFFF.
  std::vector<uint8_t> file = ByteBuilder()
      .header(1, 3, 96)
      .track(ev({0x00, 0x90, 60, 100, 0x83, 0x60, 0xFF, 0x2F, 0x00}), false)
      .track(ev({0x60, 0x90, 60, 100}))
      .track(ev({0xFF, 0xFF, 0xFF, 0x7F, 0xFF, 0x2F, 0x00}), false);
  Song song;
  ASSERT_EQ(readSmf(file.data(), file.size(), song), 0);
  EXPECT_EQ(song.tracks[0].endTick, 480u);
  EXPECT_EQ(song.tracks[1].endTick, 96u);
  EXPECT_EQ(song.tracks[2].endTick, 0x0FFFFFFFu);
  EXPECT_EQ(songEndTick(song), 0x0FFFFFFFu);
  EXPECT_EQ(write(song), file);

  // An end before the last event still writes the End of Track at delta 0 after that event, giving
  // the same bytes.
  song.tracks[1].endTick = 10;
  EXPECT_EQ(write(song), file);
  // 0x10000000 = 268435456 is one past what four bytes hold, so the write fails.
  song.tracks[2].endTick = 0x10000000;
  std::vector<uint8_t> out;
  std::string error;
  EXPECT_FALSE(writeSmf(song, out, &error));
  EXPECT_EQ(error, "track 2: the time between tick 0 and its end at tick 268435456 is too long "
                   "for a MIDI file");
}

TEST(SmfWriter, RunningStatusOnlyBetweenEqualChannelStatuses) {
  Song song;
  song.format = 0;
  // Ticks are absolute: the first event is at 0 and the rest at 128, so only the first gap is
  // written as 0x81 0x00.
  addEvent(song, 0, 0, 0x90, {60, 100});
  addEvent(song, 0x80, 0, 0x90, {62, 100});
  addEvent(song, 0x80, 0, 0x90, {64, 100});
  addEvent(song, 0x80, 0, 0xFF, {0x07, 0xA1, 0x20}, 0x51);
  addEvent(song, 0x80, 0, 0x90, {60, 0});
  addEvent(song, 0x80, 0, 0xF0, {0x7E, 0x7F, 0x09, 0x01, 0xF7});
  addEvent(song, 0x80, 0, 0xC1, {5});
  addEvent(song, 0x80, 0, 0xC1, {6});
  // The third note on drops its status. After the tempo meta and after the sysex, 0x90 is written
  // again, even though reading keeps running status across a meta. The two 0xC1 program changes
  // share one status, and the sysex length 0x05 counts its five data bytes.
  std::vector<uint8_t> expected = ByteBuilder()
      .header(0, 1, 96)
      .track(ev({0x00, 0x90, 60, 100,
                 0x81, 0x00, 62, 100,
                 0x00, 64, 100,
                 0x00, 0xFF, 0x51, 0x03, 0x07, 0xA1, 0x20,
                 0x00, 0x90, 60, 0,
                 0x00, 0xF0, 0x05, 0x7E, 0x7F, 0x09, 0x01, 0xF7,
                 0x00, 0xC1, 5,
                 0x00, 6}));
  EXPECT_EQ(write(song), expected);
}

// Found by fuzzing: a pressure whose data byte has its top bit set, written in running status,
// read back as a status byte and the file changed meaning.
TEST(SmfWriter, DataBytesWithTheTopBitSetKeepTheirStatus) {
  // Channel pressure has one data byte. The second event's 0xA6 has its top bit set, so 0xDF is
  // repeated before it; the third event's 02 follows in running status.
  std::vector<uint8_t> image = ByteBuilder().header(0, 1, 96)
      .track(ev({0x00, 0xDF, 0x54, 0x00, 0xDF, 0xA6, 0x00, 0x02}));
  Song song;
  ASSERT_EQ(readSmf(image.data(), image.size(), song), 0);
  EXPECT_EQ(write(song), image);
}

// The XTRA chunk after the track is written right behind the header. The added event names track
// 5, beyond the song's one track, and is not written.
TEST(SmfWriter, ExtraChunksGoFirstAndStrayTracksAreLeftOut) {
  std::vector<uint8_t> image = ByteBuilder()
      .header(1, 1, 0xE728)
      .track(ev({0x00, 0x90, 60, 100}))
      .chunk("XTRA", ev({1, 2}));
  Song song;
  ASSERT_EQ(readSmf(image.data(), image.size(), song), 0);
  addEvent(song, 0, 0, 0x90, {1, 1});
  song.lastEvent->track = 5;
  std::vector<uint8_t> expected = ByteBuilder()
      .header(1, 1, 0xE728)
      .chunk("XTRA", ev({1, 2}))
      .track(ev({0x00, 0x90, 60, 100}));
  EXPECT_EQ(write(song), expected);
}

TEST(SmfWriter, RefusesWhatAVariableLengthQuantityCannotHold) {
  Song song;
  addEvent(song, 0, 0, 0x90, {1, 1});
  // A gap of 0x10000000 ticks needs five bytes.
  addEvent(song, 0x10000000, 0, 0x90, {1, 1});
  std::vector<uint8_t> out;
  std::string error;
  EXPECT_FALSE(writeSmf(song, out, &error));
  EXPECT_NE(error.find("too long"), std::string::npos) << error;

  EXPECT_EQ(longGapReason(song), error);

  // A file can say more with a fifth byte: that reads, and is noted at once.
  std::vector<uint8_t> five =
      ByteBuilder().header(1, 1, 96).track(ev({0x00, 0x90, 1, 1, 0x81, 0x80, 0x80, 0x80, 0x00,
                                               0x90, 1, 1}));
  Song read;
  ASSERT_EQ(readSmf(five.data(), five.size(), read), 0);
  EXPECT_EQ(read.warnings, uint32_t{LongGap});
  EXPECT_EQ(longGapReason(read), "track 0: the time between events at tick 0 and tick 268435456 "
                                 "is too long for a MIDI file");

  Song fits;
  // 0x0FFFFFFF is the largest gap that fits.
  addEvent(fits, 0x0FFFFFFF, 0, 0x90, {1, 1});
  EXPECT_EQ(longGapReason(fits), "");
  std::vector<uint8_t> image = write(fits);
  Song back;
  ASSERT_EQ(readSmf(image.data(), image.size(), back), 0);
  EXPECT_EQ(back.firstEvent->tick, 0x0FFFFFFFu);
}

// Files read, written and read again hold the same events.
TEST(SmfWriter, RoundTripsEveryFixture) {
  std::vector<uint8_t> bigSysEx(100000, 0x11);
  // The second image carries a 100000-byte sysex whose length takes three bytes, then an F7 packet
  // and a meta event. The third puts an extra chunk between the tracks and ends with a track that
  // has no End of Track.
  const std::vector<std::vector<uint8_t>> images = {
      ByteBuilder().header(1, 3, 480)
          .track(ev({0x00, 0xFF, 0x03, 0x04, 'S', 'o', 'n', 'g', 0x00, 0xFF, 0x51, 0x03, 0x07,
                     0xA1, 0x20, 0x00, 0xFF, 0x58, 0x04, 0x06, 0x03, 0x18, 0x08}))
          .track(ev({0x00, 0x90, 0x3C, 0x64, 0x60, 0x3C, 0x00, 0x00, 0xB0, 0x07, 0x64, 0x00,
                     0xE0, 0x00, 0x40}))
          .track(ev({0x00, 0x99, 0x24, 0x64, 0x00, 0xFF, 0x7F, 0x00, 0x10, 0x24, 0x00})),
      ByteBuilder().header(0, 1, 96)
          .track(ByteBuilder().bytes({0x00, 0xF0}).varLen(100000).append(bigSysEx)
                     .bytes({0x00, 0xF7, 0x01, 0xF7, 0x00, 0xFF, 0x20, 0x01, 0x00}).data()),
      ByteBuilder().header(1, 2, 96)
          .track(ev({0x00, 0x90, 0x3C, 0x64, 0x10, 0xFF, 0x01, 0x00, 0x10, 0x3C, 0x00}))
          .chunk("ODDS", ev({9}))
          .track(ev({0x00, 0xF2, 0x00}), false),
  };
  for (size_t i = 0; i < images.size(); ++i) {
    SCOPED_TRACE(i);
    Song first;
    ASSERT_EQ(readSmf(images[i].data(), images[i].size(), first), 0);
    sortEvents(first);
    std::vector<uint8_t> written = write(first);
    Song second;
    ASSERT_EQ(readSmf(written.data(), written.size(), second), 0);
    sortEvents(second);
    EXPECT_EQ(describeEvents(second), describeEvents(first));
    // The first read may raise warnings; only the written file must read without any, and writing
    // it again must not change a byte.
    EXPECT_EQ(second.warnings, 0u);
    EXPECT_EQ(write(second), written);
  }
}

}  // namespace
}  // namespace duzidu
