/*
 * Records from another program's JACK MIDI output through a client and input port of our own. open
 * registers the port, installs the shutdown and process callbacks, activates the client and
 * connects the source to our port, undoing all of it when any step fails. close ends the client,
 * after which the receiver is no longer called. The process callback runs on JACK's thread and
 * stamps each message with a steady-clock time. shutdown only sets a flag that lost() reads from
 * another thread, and jackMidiSources lists the outputs to record from.
 */
#include "playback/jackMidiIn.h"

#include "playback/jackMidiOut.h"
#include "playback/midiLibraries.h"

namespace duzidu {

namespace {

// Installed as JACK's error and info handlers so that the library prints nothing.
void quiet(const char*) {}

constexpr const char* clientName = "Duzidu";
constexpr const char* jackInputStopped = "The JACK server stopped: the input ended.";

// Only called once open found the library.
const JackLibrary& jack() { return *jackLibrary(); }

}  // namespace

JackMidiIn::JackMidiIn(std::string source) : source_(std::move(source)) {}

JackMidiIn::~JackMidiIn() { close(); }

bool JackMidiIn::open(const std::string& portName, MidiReceiver receiver) {
  // A second open while a client exists fails rather than replacing it.
  if (client_ || !jackLibrary()) return false;
  jack().jack_set_error_function(quiet);
  jack().jack_set_info_function(quiet);
  client_ = jack().jack_client_open(clientName, JackNoStartServer, nullptr);
  if (!client_) return false;
  receiver_ = std::move(receiver);
  lost_ = false;
  port_ = jack().jack_port_register(client_, portName.c_str(), JACK_DEFAULT_MIDI_TYPE, JackPortIsInput, 0);
  // Registered before activation, so a server that stops at any point after this sets the flag.
  jack().jack_on_info_shutdown(client_, shutdown, this);
  if (!port_ || jack().jack_set_process_callback(client_, process, this) != 0 ||
      jack().jack_activate(client_) != 0 ||
      jack().jack_connect(client_, source_.c_str(), jack().jack_port_name(port_)) != 0) {
    jack().jack_client_close(client_);
    client_ = nullptr;
    port_ = nullptr;
    receiver_ = nullptr;
    return false;
  }
  return true;
}

void JackMidiIn::close() {
  if (!client_) return;
  // Closing the client ends its process callback: the receiver is not called after this.
  jack().jack_client_close(client_);
  client_ = nullptr;
  port_ = nullptr;
  receiver_ = nullptr;
}

const char* JackMidiIn::lost() const {
  return lost_.load(std::memory_order_acquire) ? jackInputStopped : nullptr;
}

int JackMidiIn::process(jack_nframes_t frames, void* arg) {
  auto* self = static_cast<JackMidiIn*>(arg);
  void* buffer = jack().jack_port_get_buffer(self->port_, frames);
  const uint32_t count = jack().jack_midi_get_event_count(buffer);
  // An empty period returns before any clock is read.
  if (count == 0) return 0;
  // The frame's time is JACK's (microseconds on the system's monotonic clock); it is carried
  // over to the steady clock by the two clocks' distance now.
  const jack_nframes_t start = jack().jack_last_frame_time(self->client_);
  const auto steadyNow = std::chrono::steady_clock::now();
  const jack_time_t jackNow = jack().jack_get_time();
  jack_midi_event_t event;
  for (uint32_t i = 0; i < count; ++i) {
    // Events that cannot be read or have no bytes are skipped.
    if (jack().jack_midi_event_get(&event, buffer, i) != 0 || event.size == 0) continue;
    // Worked example: with jackNow at 10,000 µs and the event's frame at 7,500 µs, behind is 2.5
    // ms, so the message is stamped 2.5 ms before steadyNow.
    const jack_time_t at = jack().jack_frames_to_time(self->client_, start + event.time);
    const auto behind = std::chrono::microseconds(static_cast<int64_t>(jackNow) -
                                                  static_cast<int64_t>(at));
    const MidiTime time =
        std::chrono::time_point_cast<MidiTime::duration>(steadyNow - behind);
    // The bytes point into JACK's port buffer for this period.
    self->receiver_(MidiArrival{time, event.buffer, event.size});
  }
  return 0;
}

void JackMidiIn::shutdown(jack_status_t, const char*, void* arg) {
  static_cast<JackMidiIn*>(arg)->lost_.store(true, std::memory_order_release);
}

std::vector<std::string> jackMidiSources() {
  std::vector<std::string> sources;
  for (std::string& name : jackMidiOutputs()) {
    // Our own clients ("Duzidu", "Duzidu-01", ...) are not an input to record from.
    if (name.rfind(clientName, 0) == 0) continue;
    sources.push_back(std::move(name));
  }
  return sources;
}

}  // namespace duzidu
