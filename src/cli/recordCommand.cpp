// duzidu-cli record: real-time recording from a MIDI input into a new song, or onto a new track
// of a song, through the same input, transport and recording as the windows; what arrives is
// also sent on to the output (MIDI thru), so the player hears what they play.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "app/controlLine.h"
#include "app/inputChoice.h"
#include "app/playerViews.h"
#include "app/recording.h"
#include "cli/cliCommand.h"
#include "cli/editCommand.h"
#include "cli/printingHooks.h"
#include "cli/stopSignals.h"
#include "model/smfFile.h"
#include "model/song.h"
#include "model/timing.h"
#include "platform/viewHooks.h"
#include "playback/midiApiProbe.h"
#include "playback/midiInput.h"
#include "playback/player.h"
#include "playback/systemInputs.h"
#include "playback/systemOutputs.h"

namespace duzidu::cli {

namespace {

// One text serves as the registered usage line and as the line in usage errors.
constexpr const char* usage =
    "record OUT.mid [--port N] [--input N] [--from POS] [--count-in BARS] [--metronome] "
    "[--seconds S] [--into IN.mid] [--api alsa|jack]";

int usageError(const std::string& message) {
  std::fprintf(stderr, "record: %s\nusage: duzidu-cli %s\n", message.c_str(), usage);
  return 2;
}

// Takes only up to nine decimal digits, so strtol cannot overflow, then checks [min, max].
bool readNumber(const std::string& text, long min, long max, long* value) {
  if (text.empty() || text.size() > 9) return false;
  for (char c : text)
    if (c < '0' || c > '9') return false;
  *value = std::strtol(text.c_str(), nullptr, 10);
  return *value >= min && *value <= max;
}

struct RecordCliOptions {
  std::string out, into, from, api;
  // A port or input of 0 means none was given, and the system's default is used.
  long port = 0, input = 0, countInBars = 0, seconds = 0;
  bool metronome = false;
};

// A new song: one conductor track with the default tempo, 480 ticks per quarter.
void newSong(Song& song) {
  // A format 1 song with one conductor track.
  song.format = 1;
  song.division = 480;
  ensureTrackCount(song, 1);
  song.trackCount = 1;
  const uint8_t tempo[3] = {0x07, 0xA1, 0x20};  // 500,000 us per quarter: 120 bpm
  // The tempo event sits at tick 0 on track 0. Retiming and reindexing follow, so time conversions
  // and the event index include it.
  appendEvent(song, makeEvent(0, 0, statusMeta, metaTempo, tempo, 3));
  retimeSong(song);
  rebuildIndex(song);
}

// How long a song the playback of a new one runs (the clicks go on while recording): far beyond
// any take, and within what a time in milliseconds holds.
constexpr uint32_t openEndTick = 1u << 28;

// Opens the MIDI system, the input and the output, connects thru, then records until stopped. Each
// failure before recording returns 1 without saving anything.
int record(Document& doc, const RecordCliOptions& options, uint32_t startTick, bool fresh) {
  MidiApi api = chooseMidiApi(options.api);
  if (api == MidiApi::None) {
    std::fprintf(stderr, "No MIDI system found (no ALSA sequencer and no JACK server).\n");
    return 1;
  }
  std::fprintf(stderr, "MIDI system: %s\n", midiApiName(api));
  MidiInput input;
  // Only when a number was asked for does the message name it.
  std::unique_ptr<MidiIn> in = chooseInput(api, "", static_cast<int>(options.input));
  if (!in) {
    if (options.input > 0)
      std::fprintf(stderr, "record: there is no input %ld\n", options.input);
    else
      std::fprintf(stderr, "record: no MIDI input to record from\n");
    return 1;
  }
  // The name is kept before the input is moved into open, for later messages.
  const std::string inputName = in->name();
  if (!input.open(std::move(in))) {
    std::fprintf(stderr, "record: the input %s could not be opened\n", inputName.c_str());
    return 1;
  }

  Player& player = doc.player();
  OutputChoice choice = systemOutputs(api, "", static_cast<int>(options.port));
  if (options.port > 0 && choice.outputs.empty()) {
    std::fprintf(stderr, "record: there is no port %ld\n", options.port);
    return 1;
  }
  // Thru and the clicks play to the output: a take without them is not what was asked for.
  if (std::string why = player.startOutput(std::move(choice)); !why.empty()) {
    std::fprintf(stderr, "record: %s\n", why.c_str());
    return 1;
  }
  // Copies the --api text as given, empty when not given.
  player.midiApiSetting = options.api;
  followOutputWithThru(input, player);
  // The tool has no current track: thru keeps the channels as played.
  input.thru.setRewrite(false);

  // Gives a fresh song an end far off, so playback and clicks go on during the take. It is set
  // back to 0 before saving.
  if (fresh) doc.song.tracks[0].endTick = openEndTick;
  // Recording starts at the --from position, tick 0 when none was given.
  doc.currentTick = startTick;
  std::fprintf(stderr, "Recording from %s; Ctrl-C stops.\n", inputName.c_str());
  startRecording(doc, input.recorder);

  using namespace std::chrono_literals;
  const auto begun = std::chrono::steady_clock::now();
  auto lastTick = begun;
  int code = 0;
  // Checks, in order, the stop signal, a lost input and the time limit, every 10 ms.
  for (;;) {
    std::this_thread::sleep_for(10ms);
    const auto now = std::chrono::steady_clock::now();
    if (stopSignal) break;
    if (const char* why = input.lost()) {
      std::fprintf(stderr, "record: %s: %s\n", inputName.c_str(), why);
      code = 1;
      break;
    }
    // --seconds counts from the song's start, after the count-in.
    if (options.seconds > 0 &&
        now - begun >= std::chrono::seconds(options.seconds) +
                           std::chrono::milliseconds(player.countInMs()))
      break;
    // Every 50 ms, the messages that arrived are collected. The control line is updated only once
    // the player's end has been reached.
    if (now - lastTick >= 50ms) {
      input.recorder.collect();
      if (player.endReached) controlLineTick(doc);
      lastTick = now;
    }
  }
  // The count of edits is 0 when nothing arrived. The file is still saved.
  const int edits = stopRecording(doc, input.recorder, RecordOptions{});
  // Thru is detached and the input closed before the output is stopped.
  input.setThruOutput(nullptr);
  input.close();
  if (player.reportLostOutput()) code = 1;
  player.stopOutput();
  if (fresh) doc.song.tracks[0].endTick = 0;
  // Reports messages the recorder could not keep, while the take is still saved.
  if (input.recorder.dropped() > 0)
    std::fprintf(stderr, "record: %zu messages were lost: they came faster than they were kept\n",
                 input.recorder.dropped());
  if (edits == 0) std::fprintf(stderr, "record: nothing arrived\n");
  std::string reason;
  // The file is saved even after a signal or a lost input. A failed save returns 1 in place of
  // `code`.
  if (!saveSongFile(options.out, doc.song, &reason)) return failSave(reason);
  return code;
}

int runRecord(const std::vector<std::string>& args) {
  RecordCliOptions options;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& word = args[i];
    if (word == "--metronome") {
      options.metronome = true;
      continue;
    }
    // Text options are stored as given. Numeric ones are ranged right away.
    std::string* text = word == "--into" ? &options.into
                         : word == "--from" ? &options.from
                         : word == "--api"  ? &options.api
                                            : nullptr;
    long* number = word == "--port"       ? &options.port
                   : word == "--input"    ? &options.input
                   : word == "--count-in" ? &options.countInBars
                   : word == "--seconds"  ? &options.seconds
                                          : nullptr;
    if (text || number) {
      if (i + 1 >= args.size()) return usageError(word + " needs a value");
      const std::string& value = args[++i];
      if (text) {
        *text = value;
        continue;
      }
      // --count-in takes 0..maxCountInBars. --port takes 1..maxOutputPorts. --input and --seconds
      // take 1..999999, so an explicit 0 is refused, though 0 is the default.
      const long max = word == "--count-in" ? long{maxCountInBars}
                       : word == "--port"   ? long{maxOutputPorts}
                                            : 999999;
      const long min = word == "--count-in" ? 0 : 1;
      if (!readNumber(value, min, max, number))
        return usageError(word + " takes a number from " + std::to_string(min) + " to " +
                          std::to_string(max));
    } else if (word.size() > 1 && word[0] == '-') {
      return usageError("unknown option " + word);
    } else if (options.out.empty()) {
      options.out = word;
    } else {
      return usageError("unexpected " + word);
    }
  }
  if (options.out.empty()) return usageError("OUT.mid is missing");
  if (!options.api.empty() && options.api != "alsa" && options.api != "jack")
    return usageError("--api takes alsa or jack");

  Document doc;
  // Without --into, the take goes into a new song; with it, into the loaded file, which is saved
  // to OUT.
  const bool fresh = options.into.empty();
  std::string reason;
  if (fresh)
    newSong(doc.song);
  else if (!loadSongFile(options.into, doc.song, &reason))
    return failLoad(reason);
  uint32_t startTick = 0;
  if (!options.from.empty() && !parsePositionWord(doc, options.from, &startTick))
    return usageError("--from: not a position: " + options.from);

  PrintingHooks hooks;
  // Unlike play, the document also gets the hooks, so its own messages print too.
  doc.setHooks(&hooks);
  Player& player = doc.player();
  int listener = connectPlayerToViews(player, hooks);
  player.setEngine(&player.systemEngine());
  // --metronome wins over --count-in. The count-in length is set either way.
  if (options.metronome) player.metronome.mode = MetronomeMode::WhilePlaying;
  else if (options.countInBars > 0) player.metronome.mode = MetronomeMode::CountInOnly;
  player.metronome.countInBars = static_cast<uint32_t>(options.countInBars);
  catchStopSignals();
  // Signals are caught before the devices open, and the engine and listener are removed whatever
  // record returns.
  int code = record(doc, options, startTick, fresh);
  player.setEngine(nullptr);
  player.removeListener(listener);
  return code;
}

const bool recordRegistered = registerCliCommand("record", usage, runRecord);

}  // namespace

}  // namespace duzidu::cli
