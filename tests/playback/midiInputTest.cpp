// The input side: the arrival queue, MIDI thru and the order of the inputs.
#include <gtest/gtest.h>

#include <thread>

#include "playback/arrivalQueue.h"
#include "playback/midiThru.h"
#include "playback/systemInputs.h"

namespace duzidu {
namespace {

using Bytes = std::vector<uint8_t>;

// A MidiTime the given number of milliseconds after its epoch.
MidiTime at(int ms) { return MidiTime{std::chrono::milliseconds(ms)}; }

TEST(ArrivalQueue, KeepsMessagesWholeAcrossTheWrapAndRefusesWhatDoesNotFit) {
  // A SysEx of 20 to 24 bytes and a 3-byte note, each with its header, leave too little of the 64
  // bytes for 30 more plus a header.
  ArrivalQueue queue(64);  // a header is 16 bytes
  TimedMessage got;
  for (int round = 0; round < 5; ++round) {
    Bytes sysEx(20 + round, 0x11);
    sysEx.front() = 0xF0;
    ASSERT_TRUE(queue.push({at(round), sysEx.data(), sysEx.size()}));
    Bytes note{0x90, 60, static_cast<uint8_t>(round)};
    ASSERT_TRUE(queue.push({at(round + 1), note.data(), note.size()}));
    Bytes tooMany(30, 0x22);
    EXPECT_FALSE(queue.push({at(0), tooMany.data(), tooMany.size()}));
    ASSERT_TRUE(queue.pop(got));
    EXPECT_EQ(got.time, at(round));
    EXPECT_EQ(got.bytes, sysEx);
    ASSERT_TRUE(queue.pop(got));
    EXPECT_EQ(got.bytes, note);
    EXPECT_FALSE(queue.pop(got));
  }
  // Each round's refused push is counted once, five in all.
  EXPECT_EQ(queue.dropped(), 5u);
}

TEST(ArrivalQueue, OneProducerAndOneConsumerLoseAndReorderNothing) {
  ArrivalQueue queue(1024);
  constexpr int count = 20000;
  std::thread producer([&] {
    for (int i = 0; i < count;) {
      Bytes bytes{0xB0, static_cast<uint8_t>(i & 0x7F), static_cast<uint8_t>((i >> 7) & 0x7F)};
      // The producer spins without yielding until there is room.
      if (queue.push({at(i), bytes.data(), bytes.size()})) ++i;
    }
  });
  TimedMessage got;
  for (int i = 0; i < count;) {
    if (!queue.pop(got)) continue;
    ASSERT_EQ(got.time, at(i));
    // The two 7-bit data bytes rebuild the low 14 bits of i.
    ASSERT_EQ(got.bytes[1] | (got.bytes[2] << 7), i & 0x3FFF);
    ++i;
  }
  producer.join();
}

// Records every message it is sent and checks that each one is due at midiNow, meaning at once.
class LoggingOut : public MidiOut {
 public:
  std::string name() const override { return "log"; }
  bool open(const std::string&) override { return true; }
  void close() override {}
  bool send(const MidiBytes* messages, size_t count, MidiTime due) override {
    for (size_t i = 0; i < count; ++i) {
      sent.emplace_back(messages[i].bytes, messages[i].bytes + messages[i].length);
      EXPECT_EQ(due, midiNow);
    }
    return true;
  }
  std::vector<Bytes> sent;
};

TEST(MidiThru, SendsOnAtOnceWithTheChannelRewrittenWhenAsked) {
  LoggingOut out;
  MidiThru thru;
  const std::vector<Bytes> in{{0x93, 60, 100}, {0xC7, 5}, {0xF0, 0x7D, 0xF7}, {0xE0, 0, 64}};
  auto passAll = [&] {
    for (const Bytes& bytes : in) thru.pass({at(0), bytes.data(), bytes.size()});
  };
  passAll();  // nothing attached
  thru.attach(&out);
  thru.setChannel(9);
  passAll();  // on by default
  thru.setRewrite(false);
  passAll();
  thru.attach(nullptr);
  passAll();
  // The first pass has no output and the last comes after detaching, so neither is logged. With
  // rewrite on, channel messages move to channel 9 while the SysEx passes unchanged; with rewrite
  // off, all four go out as they came.
  EXPECT_EQ(out.sent, (std::vector<Bytes>{{0x99, 60, 100}, {0xC9, 5}, {0xF0, 0x7D, 0xF7},
                                          {0xE9, 0, 64}, {0x93, 60, 100}, {0xC7, 5},
                                          {0xF0, 0x7D, 0xF7}, {0xE0, 0, 64}}));
  // Only the eight messages sent while an output was attached are counted.
  EXPECT_EQ(thru.passed(), 8u);
}

TEST(SystemInputs, TheChosenNameFirstAndMidiThroughLast) {
  const std::vector<std::string> names{"Midi Through:Midi Through Port-0 14:0",
                                       "Keys:Keys MIDI 1 20:0", "Pads:Pads 24:0"};
  // Midi Through always goes last. A chosen name that matches is moved to the front; one that
  // matches nothing leaves the default order.
  EXPECT_EQ(orderInputNames(names, ""), (std::vector<size_t>{1, 2, 0}));
  EXPECT_EQ(orderInputNames(names, "Pads"), (std::vector<size_t>{2, 1, 0}));
  EXPECT_EQ(orderInputNames(names, "nothing like it"), (std::vector<size_t>{1, 2, 0}));
  // No MIDI API yields no input.
  EXPECT_EQ(chooseInput(MidiApi::None, "", 0), nullptr);
}

}  // namespace
}  // namespace duzidu
