/*
 * Exercises NoteTracker, which watches the MIDI bytes sent to each port and keeps the notes still
 * sounding and the sustain pedal state per port and channel. The `send` helper feeds it one
 * message. The `emitted` helper runs a walk, either `forEachSounding` or `release`, and turns each
 * message it is handed into a line such as "p0 90 3C 64". `reset` sets the number of ports, and
 * input for any other port is ignored.
 */
#include "playback/noteTracker.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace duzidu {
namespace {

using Strings = std::vector<std::string>;

void send(NoteTracker& tracker, int port, std::vector<uint8_t> bytes) {
  tracker.observe(port, bytes.data(), bytes.size());
}

template <typename Walk>
Strings emitted(Walk walk) {
  Strings lines;
  walk([&](int port, uint8_t status, uint8_t first, uint8_t second) {
    char line[32];
    // Port in decimal, then the three bytes in hex: port 1, status 0x93, note 64, velocity 90
    // gives "p1 93 40 5A".
    std::snprintf(line, sizeof line, "p%d %02X %02X %02X", port, status, first, second);
    lines.push_back(line);
  });
  return lines;
}

TEST(NoteTracker, ReleaseEndsEverySoundingNoteThenLiftsThePedalPerPortAndChannel) {
  NoteTracker tracker;
  tracker.reset(2);
  send(tracker, 1, {0x93, 64, 90});
  send(tracker, 0, {0x90, 62, 80});
  send(tracker, 0, {0x90, 60, 100});
  send(tracker, 0, {0xB0, 64, 127});
  send(tracker, 0, {0x90, 67, 70});
  send(tracker, 0, {0x80, 67, 0});   // ended by a Note Off
  send(tracker, 0, {0x90, 65, 70});
  send(tracker, 0, {0x90, 65, 0});   // ended by velocity 0
  send(tracker, 1, {0xB3, 64, 10});  // pedal up stays up
  // Three notes remain: 60 and 62 on port 0, and 64 on port 1. The notes on 67 and 65 were ended.
  EXPECT_EQ(tracker.soundingCount(), 3u);
  EXPECT_TRUE(tracker.sustained(0, 0));
  EXPECT_EQ(emitted([&](auto emit) { tracker.forEachSounding(emit); }),
            (Strings{"p0 90 3C 64", "p0 90 3E 50", "p1 93 40 5A"}));
  // Each Note Off goes out with velocity 0, in the same port and note order as the walk. Only port
  // 0 channel 0 then gets a pedal lift, because port 1's pedal value of 10 already counts as up.
  EXPECT_EQ(emitted([&](auto emit) { tracker.release(emit); }),
            (Strings{"p0 80 3C 00", "p0 80 3E 00", "p0 B0 40 00", "p1 83 40 00"}));
  EXPECT_EQ(tracker.soundingCount(), 0u);
  // Releasing empties the tracker, so a second release emits nothing.
  EXPECT_EQ(emitted([&](auto emit) { tracker.release(emit); }), Strings{});
}

TEST(NoteTracker, ChannelModeMessagesEndNotesOrLiftThePedalAndStrayInputIsIgnored) {
  NoteTracker tracker;
  tracker.reset(1);
  send(tracker, 0, {0x90, 60, 100});
  send(tracker, 0, {0x91, 61, 100});
  send(tracker, 0, {0x92, 62, 100});
  send(tracker, 0, {0xB0, 120, 0});  // all sound off
  send(tracker, 0, {0xB1, 123, 0});  // all notes off
  send(tracker, 0, {0xB2, 64, 127});
  // Controller 120 ends channel 0's note, 123 ends channel 1's, and 121 lifts channel 2's pedal.
  // Note 62 is not ended by this and still sounds.
  send(tracker, 0, {0xB2, 121, 0});  // reset all controllers
  send(tracker, 3, {0x90, 70, 100});  // no such port
  send(tracker, -1, {0x90, 70, 100});
  send(tracker, 0, {0x90});           // too short
  EXPECT_FALSE(tracker.sustained(0, 2));
  EXPECT_EQ(emitted([&](auto emit) { tracker.release(emit); }), (Strings{"p0 82 3E 00"}));
}

}  // namespace
}  // namespace duzidu
