#include "playback/rtmidiPorts.h"

#include <RtMidi.h>

#include <atomic>
#include <string>
#include <type_traits>
#include <utility>

#include "playback/jackMidiOut.h"
#include "playback/midiLibraries.h"

namespace duzidu {

namespace {

// Errors come back as results; RtMidi would print them or throw.
void quiet(RtMidiError::Type, const std::string&, void*) {}

constexpr const char* clientName = "Duzidu";
constexpr const char* alsaStopped = "The ALSA sequencer stopped: playback ended.";

// An RtMidi client made and freed through the library's C functions (the library is loaded when
// first needed) and used through its virtual functions.
template <class T>
class Client {
 public:
  Client() = default;
  Client(Client&& other) noexcept : wrapper_(std::exchange(other.wrapper_, nullptr)) {}
  Client& operator=(Client&& other) noexcept {
    std::swap(wrapper_, other.wrapper_);
    return *this;
  }
  ~Client() {
    if (!wrapper_) return;
    if constexpr (std::is_same_v<T, RtMidiOut>)
      rtMidiLibrary()->rtmidi_out_free(wrapper_);
    else
      rtMidiLibrary()->rtmidi_in_free(wrapper_);
  }

  static Client open() {
    Client client;
    const RtMidiLibrary* library = rtMidiLibrary();
    if (!library) return client;
    if constexpr (std::is_same_v<T, RtMidiOut>)
      client.wrapper_ = library->rtmidi_out_create(RTMIDI_API_LINUX_ALSA, clientName);
    else
      client.wrapper_ = library->rtmidi_in_create(RTMIDI_API_LINUX_ALSA, clientName, 100);
    if (client.wrapper_ && (!client.wrapper_->ok || !client.wrapper_->ptr)) client = Client();
    if (client) client->setErrorCallback(quiet, nullptr);
    return client;
  }

  explicit operator bool() const { return wrapper_ && wrapper_->ok && wrapper_->ptr; }
  T* operator->() const { return static_cast<T*>(wrapper_->ptr); }

 private:
  RtMidiWrapper* wrapper_ = nullptr;
};

template <class T>
std::vector<std::string> portNames(Client<T>& client) {
  std::vector<std::string> names;
  unsigned count = client->getPortCount();
  for (unsigned i = 0; i < count; ++i) names.push_back(client->getPortName(i));
  return names;
}

// "client:port 128:0": the port part is `name`.
bool namesPort(const std::string& full, const std::string& name) {
  size_t at = full.find(':' + name);
  if (at == std::string::npos) return false;
  size_t end = at + 1 + name.size();
  return end == full.size() || full[end] == ' ';
}

// An ALSA sequencer input, reached through an RtMidi client of its own opened with the port.
class AlsaMidiOut : public MidiOut {
 public:
  explicit AlsaMidiOut(std::string target) : target_(std::move(target)) {}
  ~AlsaMidiOut() override { close(); }
  std::string name() const override { return target_; }

  bool open(const std::string& portName) override {
    Client<RtMidiOut> out = Client<RtMidiOut>::open();
    if (!out) return false;
    out->setErrorCallback(onError, this);
    // Ports come and go: find ours by name again, as its number may have moved.
    unsigned count = out->getPortCount();
    for (unsigned i = 0; i < count; ++i) {
      if (out->getPortName(i) != target_) continue;
      out->openPort(i, portName);
      if (!out->isPortOpen()) break;
      failed_ = false;
      out_ = std::move(out);
      return true;
    }
    return false;
  }
  void close() override { out_ = Client<RtMidiOut>(); }
  // The sequencer has no due times for us: every message goes at once.
  bool send(const MidiBytes* messages, size_t count, MidiTime) override {
    if (!out_ || failed_) return false;
    for (size_t i = 0; i < count; ++i) out_->sendMessage(messages[i].bytes, messages[i].length);
    return !failed_;
  }
  const char* lost() const override { return failed_ ? alsaStopped : nullptr; }

 private:
  // A warning (a message that did not go) is no reason to stop; a failing sequencer is.
  static void onError(RtMidiError::Type type, const std::string&, void* self) {
    if (type != RtMidiError::WARNING && type != RtMidiError::DEBUG_WARNING)
      static_cast<AlsaMidiOut*>(self)->failed_ = true;
  }

  std::string target_;
  Client<RtMidiOut> out_;
  std::atomic<bool> failed_{false};
};

}  // namespace

std::vector<std::unique_ptr<MidiOut>> listRtMidiOutputs(MidiApi api) {
  std::vector<std::unique_ptr<MidiOut>> outputs;
  if (api == MidiApi::Jack) {
    for (std::string& name : jackMidiInputs())
      outputs.push_back(std::make_unique<JackMidiOut>(std::move(name)));
    return outputs;
  }
  if (api != MidiApi::AlsaSequencer) return outputs;
  Client<RtMidiOut> probe = Client<RtMidiOut>::open();
  if (!probe) return outputs;
  for (std::string& name : portNames(probe))
    outputs.push_back(std::make_unique<AlsaMidiOut>(std::move(name)));
  return outputs;
}

bool rtMidiPortNameTaken(MidiApi api, const std::string& portName) {
  if (api == MidiApi::Jack) return jackPortNameTaken(portName);
  if (api != MidiApi::AlsaSequencer) return false;
  // Our ports are outputs: they are listed among the ports an input can read from.
  Client<RtMidiIn> in = Client<RtMidiIn>::open();
  if (!in) return false;
  for (const std::string& full : portNames(in))
    if (namesPort(full, portName)) return true;
  return false;
}

}  // namespace duzidu
