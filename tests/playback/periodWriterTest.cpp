// The JACK output's period by period writing, without JACK: a stand-in buffer that keeps JACK's
// rules (offsets inside the period and never going back, a fixed number of bytes) and refuses
// what JACK would refuse. Process callbacks that are skipped or late, and bursts larger than a
// period's buffer, are forced by choosing which periods run.
#include "playback/periodWriter.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace duzidu {
namespace {

constexpr uint32_t period = 256;

struct Arrival {
  uint32_t frame;  // the period's start plus the offset
  std::vector<uint8_t> bytes;
};

// JACK's accounting: each message costs a header of 12 bytes, plus its bytes beyond 4.
class StandInBuffer : public PeriodBuffer {
 public:
  StandInBuffer(size_t bytes, uint32_t start, std::vector<Arrival>& log)
      : free_(bytes), start_(start), log_(log) {}
  size_t room() const override {
    if (free_ < header) return 0;
    size_t left = free_ - header;
    return left < 4 ? 4 : left;
  }
  uint8_t* reserve(uint32_t offset, size_t length) override {
    size_t cost = header + (length > 4 ? length : 0);
    if (offset >= period || offset < last_ || cost > free_) {
      ++refused;
      return nullptr;
    }
    free_ -= cost;
    last_ = offset;
    log_.push_back({start_ + offset, std::vector<uint8_t>(length)});
    return log_.back().bytes.data();
  }
  int refused = 0;

 private:
  static constexpr size_t header = 12;
  size_t free_;
  uint32_t start_, last_ = 0;
  std::vector<Arrival>& log_;
};

struct Queued {
  uint32_t frame;
  std::vector<uint8_t> bytes;
};

struct Periods {
  std::vector<Arrival> arrived;
  size_t dropped = 0;
  int refused = 0;
};

// Queues `messages`, then runs the callback for the periods starting at `starts` (a start left out
// is a period the callback did not run for), each with a buffer of `bufferBytes`.
Periods play(const std::vector<Queued>& messages, const std::vector<uint32_t>& starts,
         size_t bufferBytes = 1024) {
  MessageRing ring(1 << 16);
  for (const Queued& m : messages)
    EXPECT_TRUE(ring.push(m.frame, m.bytes.data(), static_cast<uint32_t>(m.bytes.size())));
  Periods run;
  for (uint32_t start : starts) {
    StandInBuffer buffer(bufferBytes, start, run.arrived);
    size_t before = run.arrived.size();
    PeriodWritten done = writePeriod(ring, buffer, start, period);
    EXPECT_EQ(done.messages, run.arrived.size() - before);
    run.dropped += done.dropped;
    run.refused += buffer.refused;
  }
  EXPECT_EQ(ring.count(), 0u) << "left in the queue";
  return run;
}

// Every message arrived once, in the queue's order, never before its frame. With `roomy` (the
// buffer never fills) each also arrived in the first period that ran after its frame had come,
// on its frame when that period holds it and no message before it was placed later.
void expectWholeAndOnTime(const std::vector<Queued>& sent, const Periods& run,
                          const std::vector<uint32_t>& starts, bool roomy = true) {
  EXPECT_EQ(run.refused, 0) << "asked the buffer for what JACK refuses";
  EXPECT_EQ(run.dropped, 0u);
  ASSERT_EQ(run.arrived.size(), sent.size());
  // Frame differences are signed: the server's frame counter wraps.
  auto apart = [](uint32_t later, uint32_t earlier) { return static_cast<int32_t>(later - earlier); };
  for (size_t i = 0; i < sent.size(); ++i) {
    SCOPED_TRACE("message " + std::to_string(i));
    const Arrival& got = run.arrived[i];
    EXPECT_EQ(got.bytes, sent[i].bytes);
    if (sent[i].frame == MessageRing::atOnce) continue;
    EXPECT_GE(apart(got.frame, sent[i].frame), 0);
    if (!roomy) continue;
    const uint32_t* first = nullptr;
    for (const uint32_t& start : starts)
      if (apart(sent[i].frame, start) < static_cast<int32_t>(period)) {
        first = &start;
        break;
      }
    ASSERT_NE(first, nullptr);
    EXPECT_LT(apart(got.frame, *first), static_cast<int32_t>(period)) << "held back a period";
    bool behindLater = i > 0 && apart(run.arrived[i - 1].frame, sent[i].frame) > 0;
    if (apart(sent[i].frame, *first) >= 0 && !behindLater) {
      EXPECT_EQ(got.frame, sent[i].frame);
    }
  }
}

std::vector<Queued> notesAt(const std::vector<uint32_t>& frames) {
  std::vector<Queued> messages;
  for (size_t i = 0; i < frames.size(); ++i)
    messages.push_back({frames[i], {0x90, static_cast<uint8_t>(i % 128), 100}});
  return messages;
}

TEST(PeriodWriter, LateOrSkippedCallbacksDeliverEveryMessageInOrderAtTheFirstFrameTheyCan) {
  // Messages on frames across six periods, three of them due together at 700.
  const std::vector<Queued> sent =
      notesAt({0, 10, 255, 256, 300, 511, 600, 700, 700, 700, 767, 800, 1100, 1300, 1535});
  struct Case {
    const char* name;
    std::vector<uint32_t> starts;
  };
  const std::vector<Case> cases = {
      {"every period on time", {0, 256, 512, 768, 1024, 1280}},
      {"one period skipped", {0, 512, 768, 1024, 1280}},
      {"three periods skipped, then on time", {0, 1024, 1280}},
      {"the first period late by two", {512, 768, 1024, 1280}},
      {"every other period skipped", {256, 768, 1280}},
      {"none but the last period", {1280}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Periods run = play(sent, c.starts);
    expectWholeAndOnTime(sent, run, c.starts);
  }
}

TEST(PeriodWriter, FramesNearTheWrapOfTheServersFrameCounterKeepTheirOrderAndPlace) {
  const uint32_t near = UINT32_MAX - 300;  // the period starts at near, near + 256, ...
  const std::vector<Queued> sent = notesAt({near + 5, near + 250, near + 260, near + 400});
  const std::vector<uint32_t> starts = {near, near + 256, near + 512};
  expectWholeAndOnTime(sent, play(sent, starts), starts);
}

TEST(PeriodWriter, ABurstLargerThanAPeriodsBufferIsSpreadOverPeriodsNotLost) {
  // 400 messages due together; a 1,024-byte buffer takes 85 of them (12 bytes each).
  std::vector<uint32_t> frames(400, 100);
  frames.push_back(1400);  // due after the burst has gone
  const std::vector<Queued> sent = notesAt(frames);
  std::vector<uint32_t> starts;
  for (uint32_t start = 0; start <= 1536; start += period) starts.push_back(start);
  Periods run = play(sent, starts);
  expectWholeAndOnTime(sent, run, starts, false);
  ASSERT_EQ(run.arrived.size(), 401u);
  EXPECT_EQ(run.arrived[0].frame, 100u);
  EXPECT_EQ(run.arrived[85].frame, 256u) << "the second period takes the rest from its start";
  EXPECT_EQ(run.arrived[340].frame, 1024u);
  EXPECT_EQ(run.arrived[399].frame, 1024u);
  EXPECT_EQ(run.arrived[400].frame, 1400u);
}

TEST(PeriodWriter, MessagesQueuedBehindALaterFrameOrDueAtOnceFollowItWithoutGoingBack) {
  // The output's frame mapping corrected backwards (900 then 850), and messages due at once.
  const std::vector<Queued> sent = {{900, {0x90, 1, 1}},
                                    {850, {0x90, 2, 1}},
                                    {MessageRing::atOnce, {0xB0, 123, 0}},
                                    {1000, {0x90, 3, 1}}};
  const std::vector<uint32_t> starts = {512, 768, 1024};
  Periods run = play(sent, starts);
  expectWholeAndOnTime(sent, run, starts);
  ASSERT_EQ(run.arrived.size(), 4u);
  EXPECT_EQ(run.arrived[1].frame, 900u);
  EXPECT_EQ(run.arrived[2].frame, 900u);
  EXPECT_EQ(run.arrived[3].frame, 1000u);
}

TEST(PeriodWriter, OnlyAMessageLongerThanAnEmptyBufferIsGivenUp) {
  std::vector<uint8_t> sysEx(2000, 0x11);
  sysEx.front() = 0xF0;
  sysEx.back() = 0xF7;
  std::vector<uint8_t> fits(1000, 0x22);  // all the room left after the first note
  fits.front() = 0xF0;
  fits.back() = 0xF7;
  const std::vector<Queued> sent = {
      {10, {0x90, 60, 100}}, {20, sysEx}, {30, fits}, {40, {0x80, 60, 0}}};
  Periods run = play(sent, {0, 256});
  EXPECT_EQ(run.refused, 0);
  EXPECT_EQ(run.dropped, 1u);
  ASSERT_EQ(run.arrived.size(), 3u);
  EXPECT_EQ(run.arrived[0].frame, 10u);
  EXPECT_EQ(run.arrived[1].bytes, fits);
  EXPECT_EQ(run.arrived[1].frame, 30u) << "held up by the one that can never go";
  // The long one that fits filled most of the first buffer: the note after it waits a period.
  EXPECT_EQ(run.arrived[2].frame, 256u);
}

}  // namespace
}  // namespace duzidu
