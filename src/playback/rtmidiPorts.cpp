#include "playback/rtmidiPorts.h"

#include <RtMidi.h>

#include <string>

namespace duzidu {

namespace {

// Errors come back as results; RtMidi would print them or throw.
void quiet(RtMidiError::Type, const std::string&, void*) {}

constexpr const char* clientName = "Duzidu";

RtMidi::Api rtMidiApi(MidiApi api) {
  return api == MidiApi::Jack ? RtMidi::UNIX_JACK : RtMidi::LINUX_ALSA;
}

template <class T>
std::unique_ptr<T> openClient(MidiApi api) {
  try {
    auto client = std::make_unique<T>(rtMidiApi(api), clientName);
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

// "client:port" (JACK) or "client:port 128:0" (ALSA): the port part is `name`.
bool namesPort(const std::string& full, const std::string& name) {
  size_t at = full.find(':' + name);
  if (at == std::string::npos) return false;
  size_t end = at + 1 + name.size();
  return end == full.size() || full[end] == ' ';
}

class RtMidiLink : public OutputLink {
 public:
  explicit RtMidiLink(std::unique_ptr<RtMidiOut> out) : out_(std::move(out)) {}
  void send(const uint8_t* bytes, size_t length) override {
    out_->sendMessage(bytes, length);
  }

 private:
  std::unique_ptr<RtMidiOut> out_;
};

class RtMidiOutput : public HardwareOutput {
 public:
  RtMidiOutput(MidiApi api, std::string name) : api_(api), name_(std::move(name)) {}
  std::string name() const override { return name_; }

  std::unique_ptr<OutputLink> link(const std::string& portName) override {
    std::unique_ptr<RtMidiOut> out = openClient<RtMidiOut>(api_);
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
  MidiApi api_;
  std::string name_;
};

}  // namespace

std::vector<std::unique_ptr<HardwareOutput>> listRtMidiOutputs(MidiApi api) {
  std::vector<std::unique_ptr<HardwareOutput>> outputs;
  if (api == MidiApi::None) return outputs;
  std::unique_ptr<RtMidiOut> probe = openClient<RtMidiOut>(api);
  if (!probe) return outputs;
  for (std::string& name : portNames(*probe))
    outputs.push_back(std::make_unique<RtMidiOutput>(api, std::move(name)));
  return outputs;
}

bool rtMidiPortNameTaken(MidiApi api, const std::string& portName) {
  if (api == MidiApi::None) return false;
  // Our ports are outputs: they are listed among the ports an input can read from.
  std::unique_ptr<RtMidiIn> in = openClient<RtMidiIn>(api);
  if (!in) return false;
  for (const std::string& full : portNames(*in))
    if (namesPort(full, portName)) return true;
  return false;
}

}  // namespace duzidu
