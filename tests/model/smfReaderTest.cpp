/*
 * Checks readSmf on standard MIDI files built byte by byte with ByteBuilder. Tracks are merged
 * into one event list ordered by tick, then by track. Each irregularity sets a bit in
 * song.warnings while reading goes on. A flaw that stops a track is put in song.damage with the
 * track, the file offset of the event where reading stopped, and how many events were kept before
 * it; the next chunk is still read. Several tests sort the song and hand it to expectRoundTrip,
 * which writes it with writeSmf and checks that it reads back to the same events.
 */
#include <gtest/gtest.h>

#include "model/smfReader.h"
#include "model/smfWriter.h"
#include "support/byteBuilder.h"

namespace duzidu {
namespace {

using test::ByteBuilder;
using test::describeEvents;
using test::ev;

// Passes the whole image to readSmf and returns its result: 0 when events were found, 1 when none
// were.
int read(const std::vector<uint8_t>& image, Song& song) {
  return readSmf(image.data(), image.size(), song);
}

// What was read is written and read again: the same events, sorted, and no irregularity left
// (a format-0 file with several tracks stays one).
void expectRoundTrip(const Song& read) {
  std::vector<uint8_t> image;
  ASSERT_TRUE(writeSmf(read, image));
  Song back;
  ASSERT_EQ(readSmf(image.data(), image.size(), back), 0);
  // The callers sort before this check, so the read-back song is sorted the same way before the
  // two are compared.
  sortEvents(back);
  // Writing the read-back song again must give the very same bytes, so one write already yields
  // the writer's settled output.
  std::vector<uint8_t> again;
  ASSERT_TRUE(writeSmf(back, again));
  EXPECT_EQ(again, image);
  EXPECT_EQ(back.warnings & ~uint32_t{Format0TrackCount}, 0u);
  EXPECT_EQ(describeEvents(back), describeEvents(read));
}

TEST(SmfReader, ReadsTracksMergedByTimeWithRunningStatus) {
  // Track 0's deltas give ticks 0, 0, 16, 32, 32 and 160, since 0x81 0x00 is 128 after 32. 0x3C
  // 0x00 at tick 32 has no status byte and reuses 0x90 across the text meta event. Track 1's only
  // event, at tick 0, lands after track 0's tick-0 events because ties go by track.
  std::vector<uint8_t> image = ByteBuilder()
      .header(1, 2, 480)
      .track(ev({0x00, 0xFF, 0x51, 0x03, 0x07, 0xA1, 0x20,
                 0x00, 0x90, 0x3C, 0x64,
                 0x10, 0xFF, 0x01, 0x02, 'h', 'i',  // a meta event keeps the running status
                 0x10, 0x3C, 0x00,
                 0x00, 0xF0, 0x03, 0x7E, 0x01, 0xF7,
                 0x81, 0x00, 0xC2, 0x05}))
      .track(ev({0x00, 0xB1, 0x07, 0x64}));
  Song song;
  ASSERT_EQ(read(image, song), 0);
  EXPECT_EQ(song.format, 1);
  EXPECT_EQ(song.trackCount, 2);
  EXPECT_EQ(song.division, 480);
  EXPECT_EQ(song.warnings, 0u);
  EXPECT_EQ(song.tracks.size(), 2u);
  // In each string the first two fields are the track and the tick; the rest are the event's bytes
  // as describeEvents prints them.
  EXPECT_EQ(describeEvents(song), (std::vector<std::string>{
      "0 0 FF 51 07 A1 20", "0 0 90 00 3C 64", "1 0 B1 00 07 64", "0 16 FF 01 68 69",
      "0 32 90 00 3C 00", "0 32 F0 00 7E 01 F7", "0 160 C2 00 05"}));
  EXPECT_EQ(song.firstEvent->timeMs, 0xFFFFFFFFu);
}

// Each row: the track body, the events kept, the warnings, the file offset where reading stopped
// at a flaw (-1: it did not), the track's end.
struct TrackCase {
  const char* name;
  std::vector<uint8_t> body;
  std::vector<std::string> events;
  uint32_t warnings;
  // Measured from the start of the file, so a flaw at the body's first byte is 22.
  int stoppedAt;
  // The End of Track's tick, or the last event's tick where there is none; 0 in most rows because
  // their events all sit at tick 0.
  uint32_t endTick;
};

// The track's body starts at file offset 22, behind the header chunk and its own chunk header.
TEST(SmfReader, IrregularTracks) {
  // In the first row the sysex at 22 ends at 25, and the delta at 26 meets a data byte with no
  // status to run on, because a sysex cancels running status. In the last row the text event's
  // length never ends, so reading stops at its own delta at 22 with nothing kept. The delta 0x83
  // 0x60 is 3 × 128 + 96 = 480 ticks.
  const TrackCase cases[] = {
      {"sysex then data byte",
       ev({0x00, 0xF0, 0x01, 0xF7, 0x00, 0x3C, 0x40, 0x00, 0x90, 0x3C, 0x40}),
       {"0 0 F0 00 F7"}, MissingRunningStatus | TruncatedTrack, 26, 0},
      {"system message", ev({0x00, 0x90, 0x3C, 0x40, 0x10, 0xF8, 0x00, 0x00}),
       {"0 0 90 00 3C 40"}, SystemMessageInTrack | TruncatedTrack, 26, 0},
      {"bytes after end of track", ev({0x00, 0x90, 0x3C, 0x40, 0x00, 0xFF, 0x2F, 0x00, 0x00, 0x00}),
       {"0 0 90 00 3C 40"}, TrackLengthMismatch, -1, 0},
      {"no end of track, exact end", ev({0x00, 0x90, 0x3C, 0x40}), {"0 0 90 00 3C 40"}, 0, -1, 0},
      {"end of track delta is the track's end",
       ev({0x00, 0x90, 0x3C, 0x40, 0x83, 0x60, 0xFF, 0x2F, 0x00}), {"0 0 90 00 3C 40"}, 0, -1,
       480},
      {"cut-off note", ev({0x00, 0x90, 0x3C, 0x40, 0x20, 0x90, 0x3C}), {"0 0 90 00 3C 40"},
       TrackLengthMismatch | TruncatedTrack, 26, 0},
      {"sysex longer than its chunk",
       ev({0x00, 0x90, 0x3C, 0x40, 0x00, 0xF0, 0x8F, 0xFF, 0xFF, 0x7F, 0x01}),
       {"0 0 90 00 3C 40"}, TrackLengthMismatch | TruncatedTrack, 26, 0},
      {"endless length", ev({0x00, 0xFF, 0x01, 0x80, 0x80, 0x80}), {},
       TrackLengthMismatch | TruncatedTrack, 22, 0},
  };
  for (const TrackCase& c : cases) {
    SCOPED_TRACE(c.name);
    // With false the body goes in as listed; without it, as in the second track, ByteBuilder
    // closes the track with an End of Track.
    std::vector<uint8_t> image = ByteBuilder()
        .header(1, 2, 96)
        .track(c.body, false)
        .track(ev({0x00, 0xFF, 0x01, 0x01, 'x'}));  // the next chunk is read whatever happened
    Song song;
    ASSERT_EQ(read(image, song), 0);
    std::vector<std::string> expected = c.events;
    // Track 1's text event follows whatever track 0 kept, which shows the reader went on to the
    // next chunk.
    expected.push_back("1 0 FF 01 78");
    EXPECT_EQ(describeEvents(song), expected);
    EXPECT_EQ(song.warnings, c.warnings);
    if (c.stoppedAt < 0) {
      EXPECT_TRUE(song.damage.empty());
    } else {
      ASSERT_EQ(song.damage.size(), 1u);
      EXPECT_EQ(song.damage[0].track, 0);
      EXPECT_EQ(song.damage[0].offset, uint32_t(c.stoppedAt));
      // eventsRead counts only the complete events kept before the flaw.
      EXPECT_EQ(song.damage[0].eventsRead, c.events.size());
    }
    EXPECT_EQ(song.tracks[0].endTick, c.endTick);
    sortEvents(song);
    expectRoundTrip(song);
  }
}

// Fault: a file cut short, or a track chunk with a damaged length, lost the whole track (and with
// it often the whole file: "no MIDI events found"); every complete event before the flaw stays.
TEST(SmfReader, CutOffTracksKeepTheirEventsBeforeTheCut) {
  // Track 1's body starts at offset 14 + 12 + 8 = 34: events at 34, 38 and 42, End of Track at 47.
  const std::vector<uint8_t> whole = ByteBuilder()
      .header(1, 2, 96)
      .track(ev({}))
      .track(ev({0x00, 0x90, 60, 100, 0x60, 0x80, 60, 0, 0x60, 0xFF, 0x01, 0x01, 'x'}));
  // The three events sit at ticks 0, 96 and 192, each delta being 0x60 = 96.
  const std::vector<std::string> all = {"1 0 90 00 3C 64", "1 96 80 00 3C 00",
                                        "1 192 FF 01 78"};
  struct Case {
    const char* name;
    std::vector<uint8_t> image;
    size_t eventsKept;
    uint32_t warnings;
    int stoppedAt;  // -1: the track was read to its end
  };
  // Bytes 30 to 33 are track 1's chunk length; FFFFFFFF claims far more than the file holds.
  // Dropping the last 4 bytes removes the End of Track, 00 FF 2F 00.
  std::vector<uint8_t> lengthFF = whole;
  std::fill(lengthFF.begin() + 30, lengthFF.begin() + 34, 0xFF);
  std::vector<uint8_t> lengthFFCut(lengthFF.begin(), lengthFF.end() - 4);
  // The whole image is 51 bytes. Cutting 6 leaves 45, inside the text event at 42. Cutting 9
  // leaves 42, right after the note off, so no event is split and TrackLengthMismatch stays off.
  // BadChunk comes from the chunk claiming more bytes than remain.
  const Case cases[] = {
      {"one byte short of its End of Track", {whole.begin(), whole.end() - 1}, 3,
       BadChunk | TrackLengthMismatch | TruncatedTrack, 47},
      {"cut in the middle of an event", {whole.begin(), whole.end() - 6}, 2,
       BadChunk | TrackLengthMismatch | TruncatedTrack, 42},
      {"cut between two events", {whole.begin(), whole.end() - 9}, 2,
       BadChunk | TruncatedTrack, 42},
      {"chunk length FFFFFFFF, End of Track there", lengthFF, 3, BadChunk, -1},
      {"chunk length FFFFFFFF, End of Track lost", lengthFFCut, 3, BadChunk | TruncatedTrack, 47},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Song song;
    ASSERT_EQ(read(c.image, song), 0);
    EXPECT_EQ(song.trackCount, 2);
    EXPECT_EQ(describeEvents(song),
              std::vector<std::string>(all.begin(), all.begin() + long(c.eventsKept)));
    EXPECT_EQ(song.warnings, c.warnings);
    if (c.stoppedAt < 0) {
      EXPECT_TRUE(song.damage.empty());
    } else {
      ASSERT_EQ(song.damage.size(), 1u);
      // Track 0 is empty and read in full, so the only damage is track 1's.
      EXPECT_EQ(song.damage[0].track, 1);
      EXPECT_EQ(song.damage[0].offset, uint32_t(c.stoppedAt));
      EXPECT_EQ(song.damage[0].eventsRead, c.eventsKept);
    }
  }
}

// A flaw in a track of a song is noted per track, in track order, whatever order reading took.
TEST(SmfReader, DamageIsListedByTrack) {
  // Track 0 breaks at tick 128 (0x81 0x00) and track 2 at tick 16, so in time track 2's flaw comes
  // first, yet damage lists track 0 first. Both flaws are the same kind, so the warnings hold each
  // bit once.
  std::vector<uint8_t> image = ByteBuilder()
      .header(1, 3, 96)
      .track(ev({0x00, 0x90, 60, 100, 0x81, 0x00, 0xF8}))
      .track(ev({0x00, 0xFF, 0x01, 0x01, 'x'}))
      .track(ev({0x10, 0x90, 60, 100, 0x00, 0xF8}));
  Song song;
  ASSERT_EQ(read(image, song), 0);
  ASSERT_EQ(song.damage.size(), 2u);
  EXPECT_EQ(song.damage[0].track, 0);
  EXPECT_EQ(song.damage[1].track, 2);
  EXPECT_EQ(song.warnings, uint32_t{SystemMessageInTrack | TruncatedTrack});
}

TEST(SmfReader, HeaderProblems) {
  struct Case {
    const char* name;
    std::vector<uint8_t> image;
    uint32_t warnings;
    int format;
    int tracks;
    int division;
  };
  std::vector<uint8_t> oneTrack = ByteBuilder().track(ev({0x00, 0x90, 0x3C, 0x40}));
  // Where the header is missing, short or of format 2, the song reports format 0 and division 96,
  // and trackCount is the number of track chunks found. A second header's values replace the
  // first's. A division with its top bit set is an SMPTE time code and is kept as the signed
  // 16-bit value.
  const Case cases[] = {
      {"track count too high", ByteBuilder().header(1, 3, 96).append(oneTrack).append(oneTrack),
       TrackCountMismatch, 1, 2, 96},
      {"format 2", ByteBuilder().header(2, 1, 96).append(oneTrack),
       BadHeader | TrackCountMismatch, 0, 1, 96},
      {"no header", ByteBuilder().append(oneTrack), MissingHeader | TrackCountMismatch, 0, 1, 96},
      {"short header",
       ByteBuilder().chunk("MThd", ev({0, 1, 0, 1})).append(oneTrack),
       BadHeader | TrackCountMismatch, 0, 1, 96},
      {"second header wins", ByteBuilder().header(0, 1, 96).header(1, 1, 480).append(oneTrack),
       DuplicateHeader, 1, 1, 480},
      {"format 0 with two tracks", ByteBuilder().header(0, 2, 96).append(oneTrack).append(oneTrack),
       Format0TrackCount, 0, 2, 96},
      {"smpte division kept", ByteBuilder().header(0, 1, 0xE728).append(oneTrack), 0, 0, 1,
       static_cast<int16_t>(0xE728)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Song song;
    ASSERT_EQ(read(c.image, song), 0);
    EXPECT_EQ(song.warnings, c.warnings);
    EXPECT_EQ(song.format, c.format);
    EXPECT_EQ(song.trackCount, c.tracks);
    EXPECT_EQ(song.division, c.division);
    sortEvents(song);
    expectRoundTrip(song);
  }
}

// Within a track the file's order stands, also where ticks pass 2^31 and the sort must step in.
TEST(SmfReader, MergeKeepsEachTracksOrder) {
  // 0x88 0x80 0x80 0x80 0x00 is a five-byte delta of 8 × 128^4 = 2^31. Track 0's third event
  // therefore lands at tick 2147483648, which as a signed number sorts before tick 0. Track 0's
  // two tick-0 events keep their file order.
  std::vector<uint8_t> image = ByteBuilder()
      .header(1, 2, 96)
      .track(ev({0x00, 0x90, 1, 1, 0x00, 0x90, 2, 1, 0x88, 0x80, 0x80, 0x80, 0x00, 0x90, 3, 1}))
      .track(ev({0x00, 0x90, 4, 1, 0x10, 0x90, 5, 1}));
  Song song;
  ASSERT_EQ(read(image, song), 0);
  sortEvents(song);
  EXPECT_EQ(describeEvents(song), (std::vector<std::string>{
      "0 2147483648 90 00 03 01", "0 0 90 00 01 01", "0 0 90 00 02 01", "1 0 90 00 04 01",
      "1 16 90 00 05 01"}));
}

TEST(SmfReader, KeepsOtherChunksInFileOrder) {
  // Chunks that are neither header nor track, whether before, between or after the tracks, are
  // kept on the song's firstChunk list.
  std::vector<uint8_t> image = ByteBuilder()
      .chunk("XFIH", ev({1}))
      .header(1, 2, 96)
      .track(ev({0x00, 0x90, 0x3C, 0x40}))
      .chunk("XFKM", ev({2, 3}))
      .track(ev({0x00, 0x90, 0x3C, 0x40}))
      .chunk("ABCD", ev({4}));
  Song song;
  ASSERT_EQ(read(image, song), 0);
  std::vector<std::string> ids;
  for (ExtraChunk* c = song.firstChunk; c; c = c->next)
    ids.emplace_back(reinterpret_cast<const char*>(c->bytes), 4);
  EXPECT_EQ(ids, (std::vector<std::string>{"XFIH", "XFKM", "ABCD"}));
  // size and bytes cover the whole chunk: 8 bytes of id and length plus the 2-byte body, so
  // bytes[9] is the body's last byte.
  EXPECT_EQ(song.firstChunk->next->size, 10u);
  EXPECT_EQ(song.firstChunk->next->bytes[9], 3);
}

TEST(SmfReader, FilesWithoutEventsFail) {
  Song song;
  // The reader does not look inside a RIFF chunk that wraps a whole MIDI file. No header is seen
  // at the top level and no events are found, yet the RIFF chunk is still kept as an extra chunk.
  std::vector<uint8_t> riff = ByteBuilder().chunk("RIFF", ByteBuilder().header(0, 1, 96).track({}).data());
  EXPECT_EQ(read(riff, song), 1);
  EXPECT_EQ(song.warnings, uint32_t{MissingHeader | Format0TrackCount});
  EXPECT_NE(song.firstChunk, nullptr);

  // An MThd id and length with no body behind it count as no header. The same song is reused, and
  // its warnings show only MissingHeader, so each read starts from empty warnings.
  std::vector<uint8_t> tiny = ev({'M', 'T', 'h', 'd', 0, 0, 0, 6});
  EXPECT_EQ(read(tiny, song), 1);
  EXPECT_EQ(song.warnings, uint32_t{MissingHeader});
  EXPECT_EQ(read({}, song), 1);
}

TEST(SmfReader, TrailingBytes) {
  std::vector<uint8_t> base = ByteBuilder().header(0, 1, 96).track(ev({0x00, 0x90, 0x3C, 0x40}));
  Song song;
  // Five stray bytes, fewer than a chunk header's eight, pass without a warning.
  std::vector<uint8_t> five = ByteBuilder().append(base).bytes({1, 2, 3, 4, 5});
  ASSERT_EQ(read(five, song), 0);
  EXPECT_EQ(song.warnings, 0u);
  // A chunk header that claims 256 bytes with only one behind it sets BadChunk.
  std::vector<uint8_t> nine = ByteBuilder().append(base).bytes({'J', 'U', 'N', 'K', 0, 0, 1, 0, 9});
  ASSERT_EQ(read(nine, song), 0);
  EXPECT_EQ(song.warnings, uint32_t{BadChunk});
  // A zero-length chunk followed by one more byte sets BadChunk as well.
  std::vector<uint8_t> zero = ByteBuilder().append(base).bytes({'J', 'U', 'N', 'K', 0, 0, 0, 0, 9});
  ASSERT_EQ(read(zero, song), 0);
  EXPECT_EQ(song.warnings, uint32_t{BadChunk});
}

// Fault: track chunks beyond what 16-bit track numbers hold were dropped without a word.
TEST(SmfReader, TrackChunksBeyondTheLastTrackNumberAreNotedAndLeftOut) {
  ByteBuilder file;
  // The header promises 0x7FFF tracks and 0x7FFF + 2 chunks follow, each with one note on. The two
  // chunks beyond track number 0x7FFE are dropped with TooManyTracks. The kept count matches the
  // header, so no TrackCountMismatch is set.
  file.header(1, 0x7FFF, 96);
  for (int t = 0; t < 0x7FFF + 2; ++t) file.track(ev({0x00, 0x90, 0x3C, 0x40}), false);
  Song song;
  ASSERT_EQ(read(file, song), 0);
  EXPECT_EQ(song.trackCount, 0x7FFF);
  EXPECT_EQ(song.eventCount, 0x7FFFu);
  EXPECT_EQ(song.warnings, uint32_t{TooManyTracks});
}

}  // namespace
}  // namespace duzidu
