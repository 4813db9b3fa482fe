#include "playback/rtmidiPorts.h"

#include <RtMidi.h>

#include <atomic>
#include <string>

#include "playback/jackMidiOut.h"

namespace duzidu {

namespace {

// Errors come back as results; RtMidi would print them or throw.
void quiet(RtMidiError::Type, const std::string&, void*) {}

constexpr const char* clientName = "Duzidu";
constexpr const char* alsaStopped = "The ALSA sequencer stopped: playback ended.";

template <class T>
std::unique_ptr<T> openClient() {
  try {
    auto client = std::make_unique<T>(RtMidi::LINUX_ALSA, clientName);
    client->setErrorCallback(quiet, nullptr);
    return client;
  } catch (const RtMidiError&) {
    return nullptr;
  }
}

template <class T>
std::vector<std::string> portNames(T& client) {
  std::vector<std::string> names;
  unsigned count = client.getPortCount();
  for (unsigned i = 0; i < count; ++i) names.push_back(client.getPortName(i));
  return names;
}

// "client:port 128:0": the port part is `name`.
bool namesPort(const std::string& full, const std::string& name) {
  size_t at = full.find(':' + name);
  if (at == std::string::npos) return false;
  size_t end = at + 1 + name.size();
  return end == full.size() || full[end] == ' ';
}

class RtMidiLink : public OutputLink {
 public:
  explicit RtMidiLink(std::unique_ptr<RtMidiOut> out) : out_(std::move(out)) {
    out_->setErrorCallback(onError, this);
  }
  void send(const uint8_t* bytes, size_t length) override {
    if (!failed_) out_->sendMessage(bytes, length);
  }
  const char* lost() const override { return failed_ ? alsaStopped : nullptr; }

 private:
  // A warning (a message that did not go) is no reason to stop; a failing sequencer is.
  static void onError(RtMidiError::Type type, const std::string&, void* self) {
    if (type != RtMidiError::WARNING && type != RtMidiError::DEBUG_WARNING)
      static_cast<RtMidiLink*>(self)->failed_ = true;
  }

  std::unique_ptr<RtMidiOut> out_;
  std::atomic<bool> failed_{false};
};

class RtMidiOutput : public HardwareOutput {
 public:
  explicit RtMidiOutput(std::string name) : name_(std::move(name)) {}
  std::string name() const override { return name_; }

  std::unique_ptr<OutputLink> link(const std::string& portName) override {
    std::unique_ptr<RtMidiOut> out = openClient<RtMidiOut>();
    if (!out) return nullptr;
    // Ports come and go: find ours by name again, as its number may have moved.
    unsigned count = out->getPortCount();
    for (unsigned i = 0; i < count; ++i) {
      if (out->getPortName(i) != name_) continue;
      out->openPort(i, portName);
      if (out->isPortOpen()) return std::make_unique<RtMidiLink>(std::move(out));
      break;
    }
    return nullptr;
  }

 private:
  std::string name_;
};

// A JACK MIDI input, reached through a client of our own per link.
class JackOutput : public HardwareOutput {
 public:
  explicit JackOutput(std::string name) : name_(std::move(name)) {}
  std::string name() const override { return name_; }

  std::unique_ptr<OutputLink> link(const std::string& portName) override {
    auto out = std::make_unique<JackMidiOut>(name_);
    if (!out->open(portName)) return nullptr;
    return std::make_unique<MidiOutLink>(std::move(out));
  }

 private:
  std::string name_;
};

}  // namespace

std::vector<std::unique_ptr<HardwareOutput>> listRtMidiOutputs(MidiApi api) {
  std::vector<std::unique_ptr<HardwareOutput>> outputs;
  if (api == MidiApi::Jack) {
    for (std::string& name : jackMidiInputs())
      outputs.push_back(std::make_unique<JackOutput>(std::move(name)));
    return outputs;
  }
  if (api != MidiApi::AlsaSequencer) return outputs;
  std::unique_ptr<RtMidiOut> probe = openClient<RtMidiOut>();
  if (!probe) return outputs;
  for (std::string& name : portNames(*probe))
    outputs.push_back(std::make_unique<RtMidiOutput>(std::move(name)));
  return outputs;
}

bool rtMidiPortNameTaken(MidiApi api, const std::string& portName) {
  if (api == MidiApi::Jack) return jackPortNameTaken(portName);
  if (api != MidiApi::AlsaSequencer) return false;
  // Our ports are outputs: they are listed among the ports an input can read from.
  std::unique_ptr<RtMidiIn> in = openClient<RtMidiIn>();
  if (!in) return false;
  for (const std::string& full : portNames(*in))
    if (namesPort(full, portName)) return true;
  return false;
}

}  // namespace duzidu
