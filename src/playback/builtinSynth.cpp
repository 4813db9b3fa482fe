#include "playback/builtinSynth.h"

#include <algorithm>
#include <cctype>
#include <climits>
#include <filesystem>
#include <set>
#include <system_error>
#include <thread>

#include "platform/profile.h"
#include "playback/fluidLibrary.h"
#include "playback/midiLibraries.h"

namespace duzidu {

const std::vector<std::string> defaultSoundFontFolders = {"/usr/share/sounds/sf2",
                                                          "/usr/share/sounds/sf3"};

namespace {

// A missing sound device is an ordinary state here, not something to print about: the port is
// simply absent. alsa-lib would otherwise write to stderr (fluidLibrary quiets FluidSynth); loading
// it through midiLibraries silences it.
void silenceAlsa() { alsaLibrary(); }

std::string lower(std::string text) {
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

// Channel messages with one data byte: program change and channel pressure.
bool oneDataByte(uint8_t status) { return (status & 0xE0) == 0xC0; }

}  // namespace

std::vector<std::string> findSoundFonts(const std::vector<std::string>& folders) {
  namespace fs = std::filesystem;
  std::vector<std::string> found;
  std::set<fs::path> seen;
  for (const std::string& folder : folders) {
    struct Candidate {
      uintmax_t size;
      std::string name;
      std::string path;
    };
    std::vector<Candidate> candidates;
    std::error_code ec;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
      std::string name = it->path().filename().string();
      std::string ext = lower(it->path().extension().string());
      if ((ext != ".sf2" && ext != ".sf3") || lower(name).find("gm") == std::string::npos) continue;
      std::error_code fileEc;
      if (!fs::is_regular_file(it->path(), fileEc)) continue;  // follows links
      uintmax_t size = fs::file_size(it->path(), fileEc);
      if (fileEc) continue;
      candidates.push_back({size, name, it->path().string()});
    }
    std::sort(candidates.begin(), candidates.end(), [](const Candidate& a, const Candidate& b) {
      return a.size != b.size ? a.size < b.size : a.name < b.name;
    });
    for (const Candidate& c : candidates) {
      std::error_code canonEc;
      fs::path real = fs::canonical(c.path, canonEc);
      if (canonEc || seen.insert(real).second) found.push_back(c.path);
    }
  }
  return found;
}

std::string findSoundFont(const std::vector<std::string>& folders) {
  std::vector<std::string> fonts = findSoundFonts(folders);
  return fonts.empty() ? std::string() : fonts.front();
}

SynthSettings readSynthSettings() {
  SynthSettings settings;
  int enabled = 1;
  readProfileInt(profileAppEditor, "BuiltInSynth", enabled);
  settings.enabled = enabled != 0;
  profile().read(profileAppEditor, "SoundFont", settings.soundFont);
  profile().read(profileAppEditor, "AudioDriver", settings.audioDriver);
  return settings;
}

bool isSoundFont(const std::string& path) {
  std::error_code ec;
  if (path.empty() || !std::filesystem::is_regular_file(path, ec)) return false;
  const FluidLibrary* fluid = fluidLibrary();
  return fluid && fluid->fluid_is_soundfont(path.c_str());
}

// Built only once fluidLibrary() has loaded.
struct BuiltinSynth::Engine {
  const FluidLibrary& fluid;
  MessageRing& queued;
  fluid_settings_t* settings = nullptr;
  fluid_synth_t* synth = nullptr;
  fluid_audio_driver_t* driver = nullptr;
  // Whoever renders plays the queue first: the audio thread of a driver that calls back, or
  // render(). false for a driver that renders by itself.
  bool drainsQueue = false;
  // One queued message copied out, so that the audio thread allocates nothing.
  std::vector<uint8_t> scratch;

  Engine(const FluidLibrary& library, MessageRing& queue)
      : fluid(library),
        queued(queue),
        settings(library.new_fluid_settings()),
        scratch(queueBytes) {}
  ~Engine() {
    if (driver) fluid.delete_fluid_audio_driver(driver);  // joins the audio thread
    if (synth) fluid.delete_fluid_synth(synth);
    if (settings) fluid.delete_fluid_settings(settings);
  }

  bool createSynth(const std::string& soundFont) {
    synth = settings ? fluid.new_fluid_synth(settings) : nullptr;
    if (!synth) return false;
    return soundFont.empty() ||
           fluid.fluid_synth_sfload(synth, soundFont.c_str(), 1) != FLUID_FAILED;
  }

  // The audio output, calling back before each buffer where its driver can (every sound card's
  // here: ALSA, PulseAudio, JACK, OSS); "file" and the like render by themselves.
  bool startAudio() {
    driver = fluid.new_fluid_audio_driver2(settings, renderBuffer, this);
    drainsQueue = driver != nullptr;
    if (!driver) driver = fluid.new_fluid_audio_driver(settings, synth);
    return driver != nullptr;
  }

  // The audio thread, once a buffer: what was queued sounds in this one.
  static int renderBuffer(void* data, int len, int nfx, float* fx[], int nout, float* out[]) {
    auto* engine = static_cast<Engine*>(data);
    engine->playQueued();
    // Drivers give no buffers for the effects (but JACK's multi-channel one): reverb and chorus
    // go into the dry sound, as with the driver that renders by itself.
    if ((nfx == 0 || !fx) && nout >= 2) {
      float* effects[4] = {out[0], out[1], out[0], out[1]};
      return engine->fluid.fluid_synth_process(engine->synth, len, 4, effects, nout, out);
    }
    return engine->fluid.fluid_synth_process(engine->synth, len, nfx, fx, nout, out);
  }

  void playQueued() {
    MessageRing::Header header;
    while (queued.front(header)) {
      if (header.length <= scratch.size()) {
        queued.copyFront(scratch.data());
        play(scratch.data(), header.length);
      }
      queued.pop();
    }
  }

  // The audio output's buffer: the periods it holds ahead of what sounds.
  std::chrono::milliseconds audioLatency() const {
    int periods = 0, periodSize = 0;
    double rate = 0;
    if (fluid.fluid_settings_getint(settings, "audio.periods", &periods) != FLUID_OK ||
        fluid.fluid_settings_getint(settings, "audio.period-size", &periodSize) != FLUID_OK ||
        fluid.fluid_settings_getnum(settings, "synth.sample-rate", &rate) != FLUID_OK || rate <= 0)
      return {};
    return std::chrono::milliseconds(static_cast<long>(1000.0 * periods * periodSize / rate));
  }

  void applyAudio(const SynthSettings& choice) {
    if (!choice.audioDriver.empty()) {
      fluid.fluid_settings_setstr(settings, "audio.driver", choice.audioDriver.c_str());
    }
    for (const auto& [name, value] : choice.audioOptions) {
      fluid.fluid_settings_setstr(settings, name.c_str(), value.c_str());
    }
  }

  // A MIDI byte stream as send() takes it.
  void play(const uint8_t* bytes, size_t length) {
    uint8_t running = 0;
    uint8_t data[2];
    size_t have = 0;
    size_t i = 0;
    while (i < length) {
      uint8_t b = bytes[i];
      if (b == 0xF0) {
        size_t end = i + 1;
        while (end < length && bytes[end] < 0x80) ++end;
        sysEx(bytes + i + 1, end - i - 1);
        i = end < length && bytes[end] == 0xF7 ? end + 1 : end;
        running = 0;
        have = 0;
        continue;
      }
      ++i;
      if (b >= 0xF8) continue;  // real-time bytes may appear anywhere and change nothing
      if (b >= 0x80) {
        // A new status drops an unfinished message; system common messages are not for a synth.
        running = b < 0xF0 ? b : 0;
        have = 0;
        continue;
      }
      if (!running) continue;
      data[have++] = b;
      if (have == (oneDataByte(running) ? 1u : 2u)) {
        channelMessage(running, data[0], have == 2 ? data[1] : 0);
        have = 0;
      }
    }
  }

  void sysEx(const uint8_t* body, size_t length) {
    if (length == 0 || length > INT_MAX) return;
    fluid.fluid_synth_sysex(synth, reinterpret_cast<const char*>(body), static_cast<int>(length),
                            nullptr, nullptr, nullptr, 0);
  }

  void channelMessage(uint8_t status, uint8_t data1, uint8_t data2) {
    int channel = status & 0x0F;
    switch (status & 0xF0) {
      case 0x80: fluid.fluid_synth_noteoff(synth, channel, data1); break;
      case 0x90: fluid.fluid_synth_noteon(synth, channel, data1, data2); break;  // velocity 0 releases
      case 0xA0: fluid.fluid_synth_key_pressure(synth, channel, data1, data2); break;
      case 0xB0: fluid.fluid_synth_cc(synth, channel, data1, data2); break;
      case 0xC0: fluid.fluid_synth_program_change(synth, channel, data1); break;
      case 0xD0: fluid.fluid_synth_channel_pressure(synth, channel, data1); break;
      case 0xE0: fluid.fluid_synth_pitch_bend(synth, channel, data1 | data2 << 7); break;
    }
  }
};

BuiltinSynth::BuiltinSynth() { silenceAlsa(); }

BuiltinSynth::~BuiltinSynth() { dropEngine(); }

void BuiltinSynth::install(std::unique_ptr<Engine> engine) {
  std::lock_guard<std::mutex> lock(starting_);
  engine_ = std::move(engine);
  running_.store(engine_.get(), std::memory_order_seq_cst);
}

void BuiltinSynth::dropEngine() {
  std::lock_guard<std::mutex> lock(starting_);
  running_.store(nullptr, std::memory_order_seq_cst);
  // A queue() that saw the engine may still be handing it a message.
  while (queueing_.load(std::memory_order_seq_cst) > 0) std::this_thread::yield();
  engine_.reset();
  // The audio thread has ended and no queue() can push now: what it left is not for the next.
  while (queued_.count() > 0) queued_.pop();
}

bool BuiltinSynth::openOffline(const std::string& soundFont, int sampleRate, std::string* error) {
  prepared_ = false;
  dropEngine();
  const FluidLibrary* fluid = fluidLibrary(error);
  if (!fluid) return false;
  if (!isSoundFont(soundFont)) {
    if (error) *error = soundFont + ": not a sound font";
    return false;
  }
  auto engine = std::make_unique<Engine>(*fluid, queued_);
  // The offline synthesizer is used from one thread at a time, which also plays the queue before
  // each render; its own locking would only cost.
  fluid->fluid_settings_setint(engine->settings, "synth.threadsafe-api", 0);
  fluid->fluid_settings_setnum(engine->settings, "synth.sample-rate", sampleRate);
  // Rendering waits for nothing but the synthesizer: let its voices use every core.
  int cores = static_cast<int>(std::thread::hardware_concurrency());
  if (cores > 1) fluid->fluid_settings_setint(engine->settings, "synth.cpu-cores", cores);
  if (!engine->createSynth(soundFont)) {
    if (error) *error = soundFont + ": the sound font does not load";
    return false;
  }
  engine->drainsQueue = true;
  install(std::move(engine));
  return true;
}

bool BuiltinSynth::prepareLive(const SynthSettings& settings, std::string* absence) {
  dropEngine();
  prepared_ = false;
  failed_ = false;
  auto absent = [&](std::string reason) {
    if (absence) *absence = std::move(reason);
    return false;
  };
  if (!settings.enabled) return absent("turned off (\"BuiltInSynth\" 0)");
  std::string missing;
  const FluidLibrary* fluid = fluidLibrary(&missing);
  if (!fluid) return absent(missing);
  std::string font = settings.soundFont.empty() ? findSoundFont() : settings.soundFont;
  if (font.empty()) return absent("no General MIDI sound font found (\"SoundFont\" names one)");
  if (!isSoundFont(font)) return absent(font + ": not a sound font");
  // Open the audio output once to learn that it exists; a synthesizer without a sound font is
  // enough for that and costs nothing.
  Engine probe(*fluid, queued_);
  probe.applyAudio(settings);
  if (probe.createSynth(""))
    probe.driver = fluid->new_fluid_audio_driver(probe.settings, probe.synth);
  if (!probe.driver) {
    return absent(settings.audioDriver.empty()
                      ? "no audio output opens"
                      : "audio driver \"" + settings.audioDriver + "\" does not open");
  }
  live_ = settings;
  liveFont_ = font;
  liveLatency_ = probe.audioLatency();
  prepared_ = true;
  return true;
}

void BuiltinSynth::prepareLiveAs(const BuiltinSynth& prepared) {
  dropEngine();
  failed_ = false;
  live_ = prepared.live_;
  liveFont_ = prepared.liveFont_;
  liveLatency_ = prepared.liveLatency_;
  prepared_ = prepared.prepared_;
}

bool BuiltinSynth::startLive() {
  // The player's thread and thru's owner may both start it: the second waits for the first.
  std::lock_guard<std::mutex> lock(starting_);
  if (engine_) return true;
  if (!prepared_ || failed_) return false;
  const FluidLibrary* fluid = fluidLibrary();  // loaded by prepareLive
  if (!fluid) return false;
  auto engine = std::make_unique<Engine>(*fluid, queued_);
  engine->applyAudio(live_);
  // The song's sender calls in, and so does thru's thread where the driver cannot call back.
  fluid->fluid_settings_setint(engine->settings, "synth.threadsafe-api", 1);
  if (!engine->createSynth(liveFont_) || !engine->startAudio()) {
    failed_ = true;
    return false;
  }
  engine_ = std::move(engine);
  running_.store(engine_.get(), std::memory_order_seq_cst);
  return true;
}

bool BuiltinSynth::liveRunning() const {
  const Engine* engine = running_.load(std::memory_order_acquire);
  return engine && engine->driver;
}

bool BuiltinSynth::queueDrainedByAudio() const {
  const Engine* engine = running_.load(std::memory_order_acquire);
  return engine && engine->driver && engine->drainsQueue;
}

void BuiltinSynth::stopLive() {
  if (liveRunning()) dropEngine();
}

BuiltinSynth::Engine* BuiltinSynth::ensureEngine() {
  Engine* engine = running_.load(std::memory_order_acquire);
  if (engine || !startLive()) return engine;
  return running_.load(std::memory_order_acquire);
}

void BuiltinSynth::send(const uint8_t* bytes, size_t length) {
  if (Engine* engine = ensureEngine()) engine->play(bytes, length);
}

bool BuiltinSynth::queue(const uint8_t* bytes, size_t length) {
  if (length == 0 || length > UINT32_MAX) return false;
  queueing_.fetch_add(1, std::memory_order_seq_cst);
  bool taken = false;
  if (Engine* engine = running_.load(std::memory_order_seq_cst)) {
    if (engine->drainsQueue) {
      taken = queued_.push(MessageRing::atOnce, bytes, static_cast<uint32_t>(length));
    } else {
      engine->play(bytes, length);
      taken = true;
    }
  }
  queueing_.fetch_sub(1, std::memory_order_seq_cst);
  return taken;
}

void BuiltinSynth::render(int16_t* stereo, size_t frames) {
  Engine* engine = running_.load(std::memory_order_acquire);
  if (!engine) {
    std::fill(stereo, stereo + 2 * frames, int16_t{0});
    return;
  }
  engine->playQueued();
  while (frames) {
    int step = static_cast<int>(std::min<size_t>(frames, 1 << 20));
    engine->fluid.fluid_synth_write_s16(engine->synth, step, stereo, 0, 2, stereo, 1, 2);
    stereo += 2 * static_cast<size_t>(step);
    frames -= static_cast<size_t>(step);
  }
}

int BuiltinSynth::program(int channel) const {
  const Engine* engine = running_.load(std::memory_order_acquire);
  int font = 0, bank = 0, preset = 0;
  if (!engine || engine->fluid.fluid_synth_get_program(engine->synth, channel, &font, &bank,
                                                       &preset) != FLUID_OK)
    return -1;
  return preset;
}

int BuiltinSynth::controller(int channel, int number) const {
  const Engine* engine = running_.load(std::memory_order_acquire);
  int value = 0;
  if (!engine ||
      engine->fluid.fluid_synth_get_cc(engine->synth, channel, number, &value) != FLUID_OK)
    return -1;
  return value;
}

int BuiltinSynth::activeVoices() const {
  const Engine* engine = running_.load(std::memory_order_acquire);
  return engine ? engine->fluid.fluid_synth_get_active_voice_count(engine->synth) : 0;
}

}  // namespace duzidu
