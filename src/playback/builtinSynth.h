// The built-in General MIDI synthesizer: FluidSynth with a sound font, fed raw MIDI bytes. It
// either renders into a buffer on request (for writing a song to a WAV file) or, as a live port,
// plays through an audio output that opens on first use. Besides the sender that plays a song it
// takes messages from one more thread (MIDI thru's input) through a queue of its own.
#pragma once

#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "playback/messageRing.h"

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
  // Starts the audio output when it is not running yet; false when it cannot start. Any thread;
  // a start already under way elsewhere is waited for.
  bool startLive();
  bool liveRunning() const;
  // How long a live port's audio output takes to sound a message (its buffer), as prepared.
  std::chrono::milliseconds liveLatency() const { return liveLatency_; }
  // Stops a live port's audio and drops its synthesizer until the next send; an offline
  // synthesizer is left as it is.
  void stopLive();

  // A MIDI byte stream: channel messages (running status allowed), SysEx from F0 to F7, other
  // system messages ignored. Delivered in order, at once; a live port starts here if needed.
  // One thread sends at a time.
  void send(const uint8_t* bytes, size_t length);
  void send(const std::vector<uint8_t>& bytes) { send(bytes.data(), bytes.size()); }

  // The second way in, for a thread other than send's (one at a time): one complete message. It
  // waits in a lock-free queue that the audio thread plays from before it renders each buffer,
  // so it sounds at most one buffer later than a send, and the caller never blocks nor takes a
  // lock the audio thread holds. An audio driver that cannot call back before each buffer (the
  // "file" driver) gets it at once through FluidSynth's thread-safe calls instead. Starts
  // nothing: false when the synthesizer does not run, the message is longer than the queue or
  // the queue is full.
  bool queue(const uint8_t* bytes, size_t length);
  // Room for the messages queued and not yet played.
  static constexpr size_t queueBytes = 16384;
  // Whether queued messages wait for the audio thread (false: none runs, or it cannot call back).
  bool queueDrainedByAudio() const;

  // Renders the next frames as interleaved 16-bit stereo, after what was queued.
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
  Engine* ensureEngine();
  void install(std::unique_ptr<Engine> engine);
  void dropEngine();

  // Written under starting_; running_ publishes it to the other threads once it plays.
  std::unique_ptr<Engine> engine_;
  std::atomic<Engine*> running_{nullptr};
  std::mutex starting_;
  // queue() calls under way, so that an engine is never freed under one.
  std::atomic<int> queueing_{0};
  MessageRing queued_{queueBytes};
  SynthSettings live_;
  std::string liveFont_;
  bool prepared_ = false;
  bool failed_ = false;  // a live start failed: stay quiet instead of retrying on every send
  std::chrono::milliseconds liveLatency_{0};
};

}  // namespace duzidu
