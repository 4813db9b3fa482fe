/*
 * Checks how orderTickEvents rearranges the events of one tick before they are sent. The helper
 * ordered builds a song on track 1 at tick 0 from byte lists, readies it and collects every event
 * into one vector. It orders that vector and reports each event as its status and first data byte
 * in hex. Each case gives the input, the expected output and the reason.
 */
#include "playback/tickOrder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/byteBuilder.h"

namespace duzidu {
namespace {

using test::addEvent;

// Events of one tick given as "STATUS first [second]" hex texts; returns the order they go out.
std::vector<std::string> ordered(const std::vector<std::vector<int>>& events) {
  Song song;
  for (const auto& bytes : events) {
    auto status = static_cast<uint8_t>(bytes[0]);
    // A 0xFF row is read as status, meta type and one data byte, so the type goes into metaType
    // and only the third value becomes data.
    if (status == 0xFF)
      addEvent(song, 0, 1, status, {bytes[2]}, static_cast<uint8_t>(bytes[1]));
    else if (bytes.size() == 2)
      addEvent(song, 0, 1, status, {bytes[1]});
    else
      addEvent(song, 0, 1, status, {bytes[1], bytes[2]});
  }
  test::readySong(song);
  std::vector<const Event*> tick;
  for (const Event* e = song.firstEvent; e; e = e->next()) tick.push_back(e);
  orderTickEvents(tick);
  std::vector<std::string> out;
  for (const Event* e : tick) {
    char text[16];
    // For a meta event this prints the first data byte, not the type: the text event 'x' shows as
    // "FF 78".
    std::snprintf(text, sizeof text, "%02X %02X", e->status, e->data()[0]);
    out.push_back(text);
  }
  clearSong(song);
  return out;
}

TEST(TickOrder, OffsThenBankAndProgramThenControllersThenOnsWithBarriersKept) {
  struct Case {
    const char* what;
    std::vector<std::vector<int>> events;
    std::vector<std::string> sent;
  };
  // In the SysEx case the note off at 60 stays after the SysEx even though note offs go first. In
  // the last case the 0x21 event splits the tick in two, while the program change still moves
  // ahead of the 0x01 text event.
  const Case cases[] = {
      {"a program change after its note goes first",
       {{0x90, 60, 100}, {0xC0, 5}}, {"C0 05", "90 3C"}},
      {"note off (and on with velocity 0) before the program, controllers, then the note",
       {{0x90, 62, 90}, {0xB0, 7, 100}, {0xC0, 5}, {0xB0, 32, 1}, {0x90, 60, 0}, {0x80, 61, 0},
        {0xE0, 0, 64}, {0xB0, 0, 2}},
       {"90 3C", "80 3D", "C0 05", "B0 20", "B0 00", "B0 07", "E0 00", "90 3E"}},
      {"the same rank keeps the song's order",
       {{0xB0, 101, 0}, {0xB0, 100, 0}, {0xB0, 6, 12}, {0xB0, 38, 0}},
       {"B0 65", "B0 64", "B0 06", "B0 26"}},
      {"a SysEx keeps its place: nothing moves across it",
       {{0x90, 60, 100}, {0xF0, 0x7E, 0xF7}, {0xC0, 3}, {0x80, 60, 0}},
       {"90 3C", "F0 7E", "80 3C", "C0 03"}},
      {"a MIDI Port event too; other meta events are no barrier",
       {{0x90, 60, 100}, {0xFF, 0x21, 1}, {0x90, 61, 100}, {0xFF, 0x01, 'x'}, {0xC0, 3}},
       {"90 3C", "FF 01", "C0 03", "FF 78", "90 3D"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(ordered(c.events), c.sent);
  }
}

}  // namespace
}  // namespace duzidu
