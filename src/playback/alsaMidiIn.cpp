#include "playback/alsaMidiIn.h"

#include <RtMidi.h>

#include <atomic>

namespace duzidu {

namespace {

// Errors come back as results; RtMidi would print them or throw.
void quiet(RtMidiError::Type, const std::string&, void*) {}

constexpr const char* clientName = "Duzidu";
constexpr const char* alsaInputStopped = "The ALSA sequencer stopped: the input ended.";
// Room for a long SysEx in one piece, and arrivals waiting for RtMidi's thread.
constexpr unsigned sysexBufferBytes = 65536;
constexpr unsigned queueLimit = 1024;

std::unique_ptr<RtMidiIn> openClient() {
  try {
    auto client = std::make_unique<RtMidiIn>(RtMidi::LINUX_ALSA, clientName, queueLimit);
    client->setErrorCallback(quiet, nullptr);
    return client;
  } catch (const RtMidiError&) {
    return nullptr;
  }
}

class AlsaMidiIn : public MidiIn {
 public:
  explicit AlsaMidiIn(std::string source) : source_(std::move(source)) {}
  ~AlsaMidiIn() override { close(); }
  std::string name() const override { return source_; }

  bool open(const std::string& portName, MidiReceiver receiver) override {
    close();
    std::unique_ptr<RtMidiIn> in = openClient();
    if (!in) return false;
    in->setErrorCallback(onError, this);
    // SysEx is recorded; the clock and active sensing are not music.
    in->ignoreTypes(false, true, true);
    in->setBufferSize(sysexBufferBytes, 4);
    receiver_ = std::move(receiver);
    in->setCallback(onMessage, this);
    // Ports come and go: find the source by name again, as its number may have moved.
    unsigned count = in->getPortCount();
    for (unsigned i = 0; i < count; ++i) {
      if (in->getPortName(i) != source_) continue;
      in->openPort(i, portName);
      if (!in->isPortOpen()) break;
      failed_ = false;
      in_ = std::move(in);
      return true;
    }
    in.reset();
    receiver_ = nullptr;
    return false;
  }
  void close() override {
    if (!in_) return;
    in_->cancelCallback();
    in_.reset();  // joins RtMidi's thread
    receiver_ = nullptr;
  }
  const char* lost() const override { return failed_ ? alsaInputStopped : nullptr; }

 private:
  static void onMessage(double, std::vector<unsigned char>* message, void* self) {
    auto* in = static_cast<AlsaMidiIn*>(self);
    if (!message || message->empty() || !in->receiver_) return;
    in->receiver_(MidiArrival{std::chrono::steady_clock::now(), message->data(), message->size()});
  }
  static void onError(RtMidiError::Type type, const std::string&, void* self) {
    if (type != RtMidiError::WARNING && type != RtMidiError::DEBUG_WARNING)
      static_cast<AlsaMidiIn*>(self)->failed_ = true;
  }

  std::string source_;
  MidiReceiver receiver_;
  std::unique_ptr<RtMidiIn> in_;
  std::atomic<bool> failed_{false};
};

}  // namespace

std::vector<std::string> alsaMidiSources() {
  std::vector<std::string> names;
  std::unique_ptr<RtMidiIn> probe = openClient();
  if (!probe) return names;
  unsigned count = probe->getPortCount();
  for (unsigned i = 0; i < count; ++i) {
    std::string name = probe->getPortName(i);
    // Our own output ports ("Duzidu:DIZova 1 128:0") are no input to record from.
    if (name.rfind(std::string(clientName) + ':', 0) == 0) continue;
    names.push_back(std::move(name));
  }
  return names;
}

std::unique_ptr<MidiIn> makeAlsaMidiIn(std::string source) {
  return std::make_unique<AlsaMidiIn>(std::move(source));
}

}  // namespace duzidu
