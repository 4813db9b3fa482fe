// A JACK client with one MIDI input port that records every message it receives with the frame
// time at which it arrived. At an xrun the server may run it late, after the next period has begun:
// it then reads the period before's buffer under the next period's frame time and runs a second
// time under the same frame time for the next period's own. Such a run's messages are set back to
// the period they belong to, and the runs and the periods it never ran for are counted.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

typedef struct _jack_client jack_client_t;
typedef struct _jack_port jack_port_t;

namespace duzidu::test {

struct ReceivedMessage {
  uint64_t frame;   // JACK frame time of arrival
  uint64_t micros;  // steady clock when the receiver's cycle ran, us
  std::vector<uint8_t> bytes;
  // JACK only: the server's own time of the period's start, us, on the same clock: free of the
  // receiver's lateness in running. 0 from a receiver that has none.
  uint64_t periodMicros = 0;
  // When the message arrived: the period's start where the server gives it.
  uint64_t arrivalMicros() const { return periodMicros ? periodMicros : micros; }
};

class JackReceiver {
 public:
  JackReceiver() = default;
  ~JackReceiver();
  JackReceiver(const JackReceiver&) = delete;
  JackReceiver& operator=(const JackReceiver&) = delete;

  // Opens client `clientName` with input port "midi_in" on the default server; false on failure.
  bool open(const std::string& clientName);
  void close();

  std::vector<ReceivedMessage> messages() const;
  size_t count() const { return count_.load(std::memory_order_acquire); }
  uint32_t sampleRate() const;
  uint32_t periodFrames() const;
  // The server's xruns since open: periods in which some client did not finish in time, whose
  // MIDI may never have reached us.
  size_t xruns() const { return xruns_.load(std::memory_order_relaxed); }
  // Runs that read a period's buffer after the next period had begun (their frames are set back).
  size_t lateRuns() const { return lateRuns_.load(std::memory_order_relaxed); }
  // Periods the receiver never ran for: whatever was written in them never reached it. Periods
  // the whole server skipped count too, so these are where messages may go missing, not losses.
  size_t missedPeriods() const { return missedPeriods_.load(std::memory_order_relaxed); }
  // How far the server's frames parted from its clock since open, in ms: the largest minus the
  // smallest of (a period's time - its first frame over the rate), both as JACK gives them. Near
  // 0 on a quiet machine; a dummy driver on a loaded one falls behind and catches up by this much,
  // and an output that maps due times to frames through JACK's clock follows it.
  double frameClockSwingMs() const {
    return static_cast<double>(maxLagUs_.load(std::memory_order_relaxed) -
                               minLagUs_.load(std::memory_order_relaxed)) /
           1000.0;
  }

 private:
  static int process(uint32_t frames, void* self);
  static int xrun(void* self);

  static constexpr size_t capacity = 1 << 16;
  static constexpr size_t maxBytes = 64;  // longer messages are cut (the test's SysEx are short)
  struct Slot {
    uint64_t frame;
    uint64_t micros;
    uint64_t periodMicros;
    uint32_t size;
    uint8_t bytes[maxBytes];
  };
  std::unique_ptr<Slot[]> slots_{new Slot[capacity]};
  std::atomic<size_t> count_{0};
  std::atomic<size_t> xruns_{0};
  std::atomic<size_t> lateRuns_{0};
  std::atomic<size_t> missedPeriods_{0};
  // The process callback's own: the run before's frame time, where its messages start, and the
  // periods counted missed before it.
  bool ran_ = false;
  uint64_t lastStart_ = 0;
  size_t lastFirst_ = 0;
  size_t lastMissed_ = 0;
  uint64_t firstFrame_ = 0, firstUs_ = 0;
  std::atomic<int64_t> minLagUs_{0}, maxLagUs_{0};
  double rate_ = 48000;
  jack_client_t* client_ = nullptr;
  jack_port_t* port_ = nullptr;
};

}  // namespace duzidu::test
