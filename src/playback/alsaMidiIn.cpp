#include "playback/alsaMidiIn.h"

#include <atomic>

#include "playback/rtmidiClient.h"

namespace duzidu {

namespace {

constexpr const char* alsaInputStopped = "The ALSA sequencer stopped: the input ended.";
// Room for a long SysEx in one piece, and arrivals waiting for RtMidi's thread.
constexpr unsigned sysexBufferBytes = 65536;
constexpr unsigned queueLimit = 1024;

RtMidiClient<RtMidiIn> openClient() { return RtMidiClient<RtMidiIn>::open(queueLimit); }

class AlsaMidiIn : public MidiIn {
 public:
  explicit AlsaMidiIn(std::string source) : source_(std::move(source)) {}
  ~AlsaMidiIn() override { close(); }
  std::string name() const override { return source_; }

  bool open(const std::string& portName, MidiReceiver receiver) override {
    close();
    RtMidiClient<RtMidiIn> in = openClient();
    if (!in) return false;
    in->setErrorCallback(onError, this);
    // SysEx is recorded; the clock and active sensing are not music.
    in->ignoreTypes(false, true, true);
    in->setBufferSize(sysexBufferBytes, 4);
    receiver_ = std::move(receiver);
    rtMidiLibrary()->rtmidi_in_set_callback(in.wrapper(), onMessage, this);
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
    rtMidiLibrary()->rtmidi_in_cancel_callback(in.wrapper());
    receiver_ = nullptr;
    return false;
  }
  void close() override {
    if (!in_) return;
    // Closing the port ends RtMidi's thread first: cancelling the callback while that thread may
    // be inside it would free the C binding's callback data under it.
    in_->closePort();
    rtMidiLibrary()->rtmidi_in_cancel_callback(in_.wrapper());
    in_ = RtMidiClient<RtMidiIn>();
    receiver_ = nullptr;
  }
  const char* lost() const override { return failed_ ? alsaInputStopped : nullptr; }

 private:
  static void onMessage(double, const unsigned char* message, size_t length, void* self) {
    auto* in = static_cast<AlsaMidiIn*>(self);
    if (!message || length == 0 || !in->receiver_) return;
    in->receiver_(MidiArrival{std::chrono::steady_clock::now(), message, length});
  }
  static void onError(RtMidiError::Type type, const std::string&, void* self) {
    if (type != RtMidiError::WARNING && type != RtMidiError::DEBUG_WARNING)
      static_cast<AlsaMidiIn*>(self)->failed_ = true;
  }

  std::string source_;
  MidiReceiver receiver_;
  RtMidiClient<RtMidiIn> in_;
  std::atomic<bool> failed_{false};
};

}  // namespace

std::vector<std::string> alsaMidiSources() {
  std::vector<std::string> names;
  RtMidiClient<RtMidiIn> probe = openClient();
  if (!probe) return names;
  unsigned count = probe->getPortCount();
  for (unsigned i = 0; i < count; ++i) {
    std::string name = probe->getPortName(i);
    // Our own output ports ("Duzidu:DIZova 1 128:0") are no input to record from.
    if (name.rfind(std::string(rtMidiClientName) + ':', 0) == 0) continue;
    names.push_back(std::move(name));
  }
  return names;
}

std::unique_ptr<MidiIn> makeAlsaMidiIn(std::string source) {
  return std::make_unique<AlsaMidiIn>(std::move(source));
}

}  // namespace duzidu
