/*
 * Plays messages into another program's JACK MIDI input through a client and output port of our
 * own. send turns a due time into a JACK frame and pushes each message onto a ring. On JACK's
 * thread, the process callback has writePeriod move what falls into the current period into the
 * port's buffer, counting what it delivers and drops. The period size and the lost flag are
 * atomics set by JACK's callbacks and read on the sender's side. close waits for the ring to
 * drain, at most the lead plus drainLimit, before ending the client. The port-listing functions
 * each open and close a short-lived client.
 */
#include "playback/jackMidiOut.h"

#include <cmath>
#include <thread>

#include "playback/midiLibraries.h"
#include "playback/periodWriter.h"

namespace duzidu {

namespace {

void quiet(const char*) {}

constexpr const char* clientName = "Duzidu";
// Enough for any chase after folding and for every SysEx a period's buffer can carry.
constexpr size_t ringBytes = size_t{1} << 20;
// How long close waits for the queue to drain beyond the lead.
constexpr auto drainLimit = std::chrono::milliseconds(250);

// Only called once openClient found the library.
const JackLibrary& jack() { return *jackLibrary(); }

// JackNoStartServer: without a running JACK server the result is null.
jack_client_t* openClient() {
  const JackLibrary* library = jackLibrary();
  if (!library) return nullptr;
  library->jack_set_error_function(quiet);
  library->jack_set_info_function(quiet);
  return library->jack_client_open(clientName, JackNoStartServer, nullptr);
}

// Full names of the server's MIDI ports in the direction given by `flags`; empty when no server
// runs.
std::vector<std::string> portNames(unsigned long flags) {
  std::vector<std::string> names;
  jack_client_t* client = openClient();
  if (!client) return names;
  // The list is null-terminated and is freed with jack_free.
  if (const char** ports = jack().jack_get_ports(client, nullptr, JACK_DEFAULT_MIDI_TYPE, flags)) {
    for (const char** p = ports; *p; ++p) names.emplace_back(*p);
    jack().jack_free(ports);
  }
  jack().jack_client_close(client);
  return names;
}

// This period's MIDI buffer of our port, cleared.
class JackPeriodBuffer : public PeriodBuffer {
 public:
  // JACK wants the buffer cleared in each period before events are reserved in it, so construction
  // does it.
  explicit JackPeriodBuffer(void* buffer) : buffer_(buffer) { jack().jack_midi_clear_buffer(buffer_); }
  size_t room() const override { return jack().jack_midi_max_event_size(buffer_); }
  uint8_t* reserve(uint32_t offset, size_t length) override {
    return jack().jack_midi_event_reserve(buffer_, offset, length);
  }

 private:
  void* buffer_;
};

}  // namespace

JackMidiOut::JackMidiOut(std::string target) : target_(std::move(target)), ring_(ringBytes) {}

JackMidiOut::~JackMidiOut() { close(); }

bool JackMidiOut::open(const std::string& portName) {
  if (client_) return false;
  client_ = openClient();
  if (!client_) return false;
  port_ = jack().jack_port_register(client_, portName.c_str(), JACK_DEFAULT_MIDI_TYPE, JackPortIsOutput, 0);
  // The rate is read only here; the period is kept current by bufferSizeChanged.
  rate_ = jack().jack_get_sample_rate(client_);
  period_ = jack().jack_get_buffer_size(client_);
  lost_ = false;
  // A reopened port starts with no anchor, so frames are mapped afresh from JACK's clock.
  anchored_ = false;
  sentLateUs_ = 0;
  jack().jack_on_info_shutdown(client_, shutdown, this);
  if (!port_ || jack().jack_set_process_callback(client_, process, this) != 0 ||
      jack().jack_set_buffer_size_callback(client_, bufferSizeChanged, this) != 0 ||
      jack().jack_activate(client_) != 0 ||
      jack().jack_connect(client_, jack().jack_port_name(port_), target_.c_str()) != 0) {
    jack().jack_client_close(client_);
    client_ = nullptr;
    port_ = nullptr;
    return false;
  }
  return true;
}

void JackMidiOut::close() {
  if (!client_) return;
  // What is queued is delivered first (the resets after a stop, the last notes of a song).
  auto deadline = std::chrono::steady_clock::now() + lead() + drainLimit;
  while (!lost_ && ring_.count() > 0 && std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  jack().jack_client_close(client_);
  client_ = nullptr;
  port_ = nullptr;
}

std::chrono::milliseconds JackMidiOut::lead() const {
  // Worked example: a period of 256 frames at 48,000 Hz is 5.33 ms, twice that is 10.67, the
  // ceiling is 11, and adding 3 gives a lead of 14 ms.
  double periodMs = 1000.0 * period_.load(std::memory_order_relaxed) / rate_;
  return std::chrono::milliseconds(static_cast<int64_t>(std::ceil(2 * periodMs)) + 3);
}

const char* JackMidiOut::lost() const {
  return lost_.load(std::memory_order_acquire) ? jackServerStopped : nullptr;
}

uint32_t JackMidiOut::frameFor(MidiTime due) {
  // midiNow skips the mapping: the ring's atOnce marker goes out in the next period.
  if (due == midiNow) return MessageRing::atOnce;
  auto now = std::chrono::steady_clock::now();
  int64_t aheadUs = std::chrono::duration_cast<std::chrono::microseconds>(due - now).count();
  // Keeps the largest lateness seen so far, in microseconds.
  if (-aheadUs > sentLateUs_.load(std::memory_order_relaxed))
    sentLateUs_.store(-aheadUs, std::memory_order_relaxed);
  jack_time_t nowUs = jack().jack_get_time();
  // When `due` lies further back than JACK's clock reaches, time 0 is used instead of letting the
  // unsigned value wrap.
  jack_time_t at = aheadUs >= 0 || nowUs > static_cast<jack_time_t>(-aheadUs)
                       ? nowUs + static_cast<jack_time_t>(aheadUs)
                       : 0;
  uint32_t estimate = jack().jack_time_to_frames(client_, at);
  uint32_t frame = estimate;
  // Frames are counted from the anchor at the sample rate: at 48,000 Hz, a message due 10 ms after
  // the anchor lands 480 frames after anchorFrame_. This is kept while it stays within one period
  // of JACK's estimate; otherwise the next step re-anchors on this message's estimate.
  if (anchored_) {
    double us = std::chrono::duration<double, std::micro>(due - anchorTime_).count();
    uint32_t anchored = anchorFrame_ + static_cast<uint32_t>(std::llround(us * rate_ / 1e6));
    // A sound card's clock parts from the system's by milliseconds an hour; a dummy driver on a
    // loaded machine falls behind and catches up by tens of ms a second: then the mapping follows
    // JACK's, so the music stays with the playback clock.
    int64_t apart = static_cast<int32_t>(anchored - estimate);
    if (std::abs(apart) <= static_cast<int64_t>(period_.load(std::memory_order_relaxed)))
      frame = anchored;
    else
      anchored_ = false;
  }
  if (!anchored_) {
    anchored_ = true;
    anchorTime_ = due;
    anchorFrame_ = estimate;
  }
  // atOnce is the ring's marker, so a computed frame equal to it is moved one frame earlier.
  return frame == MessageRing::atOnce ? frame - 1 : frame;
}

bool JackMidiOut::send(const MidiBytes* messages, size_t count, MidiTime due) {
  if (!client_ || lost_.load(std::memory_order_acquire)) return false;
  uint32_t frame = frameFor(due);
  bool all = true;
  for (size_t i = 0; i < count; ++i) {
    // Empty messages are skipped and not counted as dropped.
    if (messages[i].length == 0) continue;
    // All messages of one call share the same frame; a message that does not fit in the ring is
    // counted as dropped and makes the result false.
    if (!ring_.push(frame, messages[i].bytes, static_cast<uint32_t>(messages[i].length))) {
      dropped_.fetch_add(1, std::memory_order_relaxed);
      all = false;
    }
  }
  return all;
}

int JackMidiOut::process(jack_nframes_t frames, void* arg) {
  auto* self = static_cast<JackMidiOut*>(arg);
  JackPeriodBuffer buffer(jack().jack_port_get_buffer(self->port_, frames));
  // The period starts at the last frame time and spans `frames`.
  PeriodWritten done = writePeriod(self->ring_, buffer, jack().jack_last_frame_time(self->client_), frames);
  if (done.messages) self->delivered_.fetch_add(done.messages, std::memory_order_relaxed);
  if (done.dropped) self->dropped_.fetch_add(done.dropped, std::memory_order_relaxed);
  return 0;
}

int JackMidiOut::bufferSizeChanged(jack_nframes_t frames, void* arg) {
  // Read by lead() and by frameFor's one-period tolerance.
  static_cast<JackMidiOut*>(arg)->period_.store(frames, std::memory_order_relaxed);
  return 0;
}

void JackMidiOut::shutdown(jack_status_t, const char*, void* arg) {
  // After this, send refuses messages and close stops waiting for the queue.
  static_cast<JackMidiOut*>(arg)->lost_.store(true, std::memory_order_release);
}

std::vector<std::string> jackMidiInputs() { return portNames(JackPortIsInput); }

std::vector<std::string> jackMidiOutputs() { return portNames(JackPortIsOutput); }

// Compares the part after the first colon with portName across every client's MIDI outputs, our
// own included.
bool jackPortNameTaken(const std::string& portName) {
  for (const std::string& full : portNames(JackPortIsOutput)) {
    size_t colon = full.find(':');
    if (colon != std::string::npos && full.compare(colon + 1, std::string::npos, portName) == 0)
      return true;
  }
  return false;
}

}  // namespace duzidu
