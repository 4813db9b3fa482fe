#include "support/noteSongs.h"

#include "support/byteBuilder.h"

namespace duzidu::test {

namespace {

// Format 1, division 96, a tempo track and the given tracks.
std::vector<uint8_t> song(std::initializer_list<std::vector<uint8_t>> tracks) {
  ByteBuilder file;
  file.header(1, int(tracks.size()) + 1, 96);
  file.track(ev({0x00, 0xFF, 0x51, 0x03, 0x07, 0xA1, 0x20}));
  for (const std::vector<uint8_t>& track : tracks) file.track(track);
  return file;
}

}  // namespace

std::vector<NoteSong> noteSongs() {
  return {
      {"OnAndOff",
       song({ev({0x00, 0x90, 0x3C, 0x64, 0x60, 0x80, 0x3C, 0x40})}),
       {"1 1 C 6 0 96 96 100 64"}},
      {"VelocityZeroEndsTheNote",
       song({ev({0x00, 0x91, 0x3D, 0x50, 0x30, 0x3D, 0x00})}),  // running status
       {"1 2 C#6 0 48 48 80 0"}},
      // Overlapping notes of one pitch end in the order they began.
      {"OverlappingSamePitch",
       song({ev({0x00, 0x90, 0x40, 0x64, 0x30, 0x90, 0x40, 0x46, 0x30, 0x80, 0x40, 0x01, 0x30, 0x80,
                 0x40, 0x02})}),
       {"1 1 E 6 0 96 96 100 1", "1 1 E 6 48 144 96 70 2"}},
      // The second track lasts longer: the note without an end reaches the song's end.
      {"MissingOffReachesTheSongEnd",
       song({ev({0x00, 0x90, 0x30, 0x64}),
             ev({0x00, 0x90, 0x24, 0x64, 0x83, 0x00, 0x80, 0x24, 0x40})}),
       {"1 1 C 5 0 384 384 100 -", "2 1 C 4 0 384 384 100 64"}},
      // An end on another track or channel is no end of the note.
      {"OffsOfAnotherTrackOrChannelDoNotPair",
       song({ev({0x00, 0x90, 0x3C, 0x64, 0x60, 0x81, 0x3C, 0x40, 0x60, 0x80, 0x3C, 0x41}),
             ev({0x30, 0x80, 0x3C, 0x40})}),
       {"1 1 C 6 0 192 192 100 65"}},
      // An end with nothing sounding is no note's; a note of no length is one.
      {"StrayOffAndZeroLength",
       song({ev({0x00, 0x80, 0x3C, 0x40, 0x10, 0x9F, 0x7F, 0x7F, 0x00, 0x8F, 0x7F, 0x00})}),
       {"1 16 G 11 16 16 0 127 0"}},
      // Each key is paired on its own, whatever lies between.
      {"InterleavedKeys",
       song({ev({0x00, 0x90, 0x3C, 0x64, 0x00, 0x90, 0x3E, 0x65, 0x00, 0x91, 0x3C, 0x66,
                 0x60, 0x90, 0x3E, 0x00, 0x10, 0x81, 0x3C, 0x00, 0x10, 0x80, 0x3C, 0x00})}),
       {"1 1 C 6 0 128 128 100 0", "1 1 D 6 0 96 96 101 0", "1 2 C 6 0 112 112 102 0"}},
  };
}

std::string squeezeBlanks(const std::string& line) {
  std::string out;
  for (char c : line) {
    if (c == ' ' && (out.empty() || out.back() == ' ')) continue;
    out += c;
  }
  while (!out.empty() && out.back() == ' ') out.pop_back();
  return out;
}

}  // namespace duzidu::test
