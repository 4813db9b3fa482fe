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
  fluid_settings_t* settings = nullptr;
  fluid_synth_t* synth = nullptr;
  fluid_audio_driver_t* driver = nullptr;

  explicit Engine(const FluidLibrary& library)
      : fluid(library), settings(library.new_fluid_settings()) {}
  ~Engine() {
    if (driver) fluid.delete_fluid_audio_driver(driver);
    if (synth) fluid.delete_fluid_synth(synth);
    if (settings) fluid.delete_fluid_settings(settings);
  }

  bool createSynth(const std::string& soundFont) {
    synth = settings ? fluid.new_fluid_synth(settings) : nullptr;
    if (!synth) return false;
    return soundFont.empty() ||
           fluid.fluid_synth_sfload(synth, soundFont.c_str(), 1) != FLUID_FAILED;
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
};

BuiltinSynth::BuiltinSynth() { silenceAlsa(); }

BuiltinSynth::~BuiltinSynth() = default;

bool BuiltinSynth::openOffline(const std::string& soundFont, int sampleRate, std::string* error) {
  prepared_ = false;
  engine_.reset();
  const FluidLibrary* fluid = fluidLibrary(error);
  if (!fluid) return false;
  if (!isSoundFont(soundFont)) {
    if (error) *error = soundFont + ": not a sound font";
    return false;
  }
  auto engine = std::make_unique<Engine>(*fluid);
  // The offline synthesizer is used from one thread at a time; its own locking would only cost.
  fluid->fluid_settings_setint(engine->settings, "synth.threadsafe-api", 0);
  fluid->fluid_settings_setnum(engine->settings, "synth.sample-rate", sampleRate);
  // Rendering waits for nothing but the synthesizer: let its voices use every core.
  int cores = static_cast<int>(std::thread::hardware_concurrency());
  if (cores > 1) fluid->fluid_settings_setint(engine->settings, "synth.cpu-cores", cores);
  if (!engine->createSynth(soundFont)) {
    if (error) *error = soundFont + ": the sound font does not load";
    return false;
  }
  engine_ = std::move(engine);
  return true;
}

bool BuiltinSynth::prepareLive(const SynthSettings& settings, std::string* absence) {
  engine_.reset();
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
  Engine probe(*fluid);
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
  engine_.reset();
  failed_ = false;
  live_ = prepared.live_;
  liveFont_ = prepared.liveFont_;
  liveLatency_ = prepared.liveLatency_;
  prepared_ = prepared.prepared_;
}

bool BuiltinSynth::startLive() {
  if (engine_) return true;
  if (!prepared_ || failed_) return false;
  const FluidLibrary* fluid = fluidLibrary();  // loaded by prepareLive
  if (!fluid) return false;
  auto engine = std::make_unique<Engine>(*fluid);
  engine->applyAudio(live_);
  if (engine->createSynth(liveFont_)) {
    engine->driver = fluid->new_fluid_audio_driver(engine->settings, engine->synth);
  }
  if (!engine->driver) {
    failed_ = true;
    return false;
  }
  engine_ = std::move(engine);
  return true;
}

bool BuiltinSynth::liveRunning() const { return engine_ && engine_->driver; }

void BuiltinSynth::stopLive() {
  if (liveRunning()) engine_.reset();
}

bool BuiltinSynth::ensureEngine() { return engine_ || startLive(); }

void BuiltinSynth::sendSysEx(const uint8_t* body, size_t length) {
  if (length == 0 || length > INT_MAX) return;
  engine_->fluid.fluid_synth_sysex(engine_->synth, reinterpret_cast<const char*>(body), static_cast<int>(length),
                    nullptr, nullptr, nullptr, 0);
}

void BuiltinSynth::sendChannel(uint8_t status, uint8_t data1, uint8_t data2) {
  const FluidLibrary& fluid = engine_->fluid;
  fluid_synth_t* synth = engine_->synth;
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

void BuiltinSynth::send(const uint8_t* bytes, size_t length) {
  if (!ensureEngine()) return;
  uint8_t running = 0;
  uint8_t data[2];
  size_t have = 0;
  size_t i = 0;
  while (i < length) {
    uint8_t b = bytes[i];
    if (b == 0xF0) {
      size_t end = i + 1;
      while (end < length && bytes[end] < 0x80) ++end;
      sendSysEx(bytes + i + 1, end - i - 1);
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
      sendChannel(running, data[0], have == 2 ? data[1] : 0);
      have = 0;
    }
  }
}

void BuiltinSynth::render(int16_t* stereo, size_t frames) {
  if (!engine_) {
    std::fill(stereo, stereo + 2 * frames, int16_t{0});
    return;
  }
  while (frames) {
    int step = static_cast<int>(std::min<size_t>(frames, 1 << 20));
    engine_->fluid.fluid_synth_write_s16(engine_->synth, step, stereo, 0, 2, stereo, 1, 2);
    stereo += 2 * static_cast<size_t>(step);
    frames -= static_cast<size_t>(step);
  }
}

int BuiltinSynth::program(int channel) const {
  int font = 0, bank = 0, preset = 0;
  if (!engine_ || engine_->fluid.fluid_synth_get_program(engine_->synth, channel, &font, &bank,
                                                         &preset) != FLUID_OK)
    return -1;
  return preset;
}

int BuiltinSynth::controller(int channel, int number) const {
  int value = 0;
  if (!engine_ || engine_->fluid.fluid_synth_get_cc(engine_->synth, channel, number, &value) !=
                      FLUID_OK)
    return -1;
  return value;
}

int BuiltinSynth::activeVoices() const {
  return engine_ ? engine_->fluid.fluid_synth_get_active_voice_count(engine_->synth) : 0;
}

}  // namespace duzidu
