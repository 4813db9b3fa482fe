#include "playback/rtmidiPorts.h"

#include <RtMidi.h>

#include <atomic>
#include <string>
#include <type_traits>
#include <utility>

#include "playback/jackMidiOut.h"
#include "playback/rtmidiClient.h"

namespace duzidu {

namespace {

constexpr const char* alsaStopped = "The ALSA sequencer stopped: playback ended.";


template <class T>
std::vector<std::string> portNames(RtMidiClient<T>& client) {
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
    RtMidiClient<RtMidiOut> out = RtMidiClient<RtMidiOut>::open();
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
  void close() override { out_ = RtMidiClient<RtMidiOut>(); }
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
  RtMidiClient<RtMidiOut> out_;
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
  RtMidiClient<RtMidiOut> probe = RtMidiClient<RtMidiOut>::open();
  if (!probe) return outputs;
  for (std::string& name : portNames(probe))
    outputs.push_back(std::make_unique<AlsaMidiOut>(std::move(name)));
  return outputs;
}

bool rtMidiPortNameTaken(MidiApi api, const std::string& portName) {
  if (api == MidiApi::Jack) return jackPortNameTaken(portName);
  if (api != MidiApi::AlsaSequencer) return false;
  // Our ports are outputs: they are listed among the ports an input can read from.
  RtMidiClient<RtMidiIn> in = RtMidiClient<RtMidiIn>::open();
  if (!in) return false;
  for (const std::string& full : portNames(in))
    if (namesPort(full, portName)) return true;
  return false;
}

}  // namespace duzidu
