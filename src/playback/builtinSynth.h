// The built-in General MIDI synthesizer: FluidSynth with a sound font, fed raw MIDI bytes. It
// either renders into a buffer on request (for writing a song to a WAV file) or, as a live port,
// plays through an audio output that opens on first use.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace duzidu {

inline constexpr const char* builtinSynthName = "Built-in synthesizer";

// Where sound fonts are looked for when the profile names none, in this order.
extern const std::vector<std::string> defaultSoundFontFolders;

// The General MIDI sound fonts in the folders: .sf2/.sf3 files (links followed) with "gm" in the
// name, folder by folder, within a folder the smallest first (it loads fastest) and then by
// name; a file reached twice through links counts once.
std::vector<std::string> findSoundFonts(const std::vector<std::string>& folders);
// The first of findSoundFonts, or empty.
std::string findSoundFont(const std::vector<std::string>& folders = defaultSoundFontFolders);

// The profile's choices under "VEVODUDe".
struct SynthSettings {
  bool enabled = true;      // "BuiltInSynth": 1 on, 0 off
  std::string soundFont;    // "SoundFont": a path; empty finds one in the default folders
  std::string audioDriver;  // "AudioDriver": empty lets FluidSynth choose
  // Further FluidSynth settings for the audio output, such as the file of the "file" driver.
  std::vector<std::pair<std::string, std::string>> audioOptions;
};
SynthSettings readSynthSettings();

// true when the file is a sound font FluidSynth can load.
bool isSoundFont(const std::string& path);

class BuiltinSynth {
 public:
  BuiltinSynth();
  ~BuiltinSynth();
  BuiltinSynth(const BuiltinSynth&) = delete;
  BuiltinSynth& operator=(const BuiltinSynth&) = delete;

  // A synthesizer without audio output, rendered by render(). false, with the reason in
  // `error`, when the sound font does not load.
  bool openOffline(const std::string& soundFont, int sampleRate, std::string* error = nullptr);

  // A live port: checks now that the settings allow it, that the sound font is there and that
  // the audio output opens (closing it again). The sound font is loaded and the audio started
  // by the first send. false, with the reason in `absence`, when the port cannot be offered.
  bool prepareLive(const SynthSettings& settings, std::string* absence = nullptr);
  // A live port on the settings that `prepared` was prepared with, without checking them again.
  void prepareLiveAs(const BuiltinSynth& prepared);
  // Starts the audio output when it is not running yet; false when it cannot start.
  bool startLive();
  bool liveRunning() const;
  // How long a live port's audio output takes to sound a message (its buffer), as prepared.
  std::chrono::milliseconds liveLatency() const { return liveLatency_; }
  // Stops a live port's audio and drops its synthesizer until the next send; an offline
  // synthesizer is left as it is.
  void stopLive();

  // A MIDI byte stream: channel messages (running status allowed), SysEx from F0 to F7, other
  // system messages ignored. Delivered in order, at once; a live port starts here if needed.
  void send(const uint8_t* bytes, size_t length);
  void send(const std::vector<uint8_t>& bytes) { send(bytes.data(), bytes.size()); }

  // Renders the next frames as interleaved 16-bit stereo.
  void render(int16_t* stereo, size_t frames);
  // The synthesizer's internal block: messages take effect at block boundaries.
  static constexpr size_t blockFrames = 64;

  // Read back from the synthesizer: -1 when not open or out of range.
  int program(int channel) const;
  int controller(int channel, int number) const;
  // Voices sounding now.
  int activeVoices() const;

 private:
  struct Engine;
  bool ensureEngine();
  void sendSysEx(const uint8_t* body, size_t length);
  void sendChannel(uint8_t status, uint8_t data1, uint8_t data2);

  std::unique_ptr<Engine> engine_;
  SynthSettings live_;
  std::string liveFont_;
  bool prepared_ = false;
  bool failed_ = false;  // a live start failed: stay quiet instead of retrying on every send
  std::chrono::milliseconds liveLatency_{0};
};

}  // namespace duzidu
