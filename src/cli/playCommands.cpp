// duzidu-cli ports / play: the MIDI output ports this machine offers, and playing a file through
// them (or through an external player) with the same transport and playback thread as the
// windows.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "app/controlLine.h"
#include "app/playerViews.h"
#include "cli/cliCommand.h"
#include "cli/editCommand.h"
#include "cli/printingHooks.h"
#include "cli/stopSignals.h"
#include "cli/nothingToPlay.h"
#include "model/smfFile.h"
#include "model/song.h"
#include "platform/viewHooks.h"
#include "playback/midiApiProbe.h"
#include "playback/player.h"
#include "playback/synthOutput.h"
#include "playback/systemInputs.h"
#include "playback/systemOutputs.h"

namespace duzidu::cli {

namespace {

// Prints the message, then the usage line of "ports" or, for any other name, of "play". Returns 2,
// the exit code for wrong words.
int usageError(const char* command, const std::string& message) {
  std::fprintf(stderr, "%s: %s\n", command, message.c_str());
  if (std::string(command) == "ports")
    std::fprintf(stderr, "usage: duzidu-cli ports [--input] [--api alsa|jack]\n");
  else
    std::fprintf(stderr,
                 "usage: duzidu-cli play FILE [--port N] [--from POS] [--thru POS] [--loop] "
                 "[--mute N,N,...] "
                 "[--player PROGRAM [--player-args TEXT]] [--api alsa|jack] [--metronome] "
                 "[--count-in BARS]\n"
                 "POS: BAR:BEAT:TICK, BEAT:TICK or TICK (bar and beat counted from 1), or "
                 "t<ticks>\n");
  return 2;
}

// An empty name leaves the choice of system to chooseMidiApi.
bool validApi(const std::string& api) { return api.empty() || api == "alsa" || api == "jack"; }

// A whole decimal number within [min, max].
bool readNumber(const std::string& text, long min, long max, long* value) {
  // Refuses empty text, signs, spaces and anything longer than nine digits, so strtol never
  // overflows. Leading zeros are accepted; for example, "0012" reads as 12 and is then checked
  // against the range.
  if (text.empty() || text.size() > 9) return false;
  for (char c : text)
    if (c < '0' || c > '9') return false;
  *value = std::strtol(text.c_str(), nullptr, 10);
  return *value >= min && *value <= max;
}

// The MIDI system, or null with the reason printed.
MidiApi findMidiApi(const std::string& preference) {
  // The system's name, or its absence, goes to stderr so that stdout holds only the port listing.
  MidiApi api = chooseMidiApi(preference);
  if (api == MidiApi::None)
    std::fprintf(stderr, "No MIDI system found (no ALSA sequencer and no JACK server).\n");
  else
    std::fprintf(stderr, "MIDI system: %s\n", midiApiName(api));
  return api;
}

int runPorts(const std::vector<std::string>& args) {
  std::string api;
  bool inputs = false;
  for (size_t i = 0; i < args.size(); ++i) {
    // An "--api" with no value or an unknown value falls through to the else branch and is
    // reported as unexpected "--api".
    if (args[i] == "--api" && i + 1 < args.size() && validApi(args[i + 1]))
      api = args[++i];
    else if (args[i] == "--input")
      inputs = true;
    else
      return usageError("ports", "unexpected " + args[i]);
  }
  if (inputs) {
    std::vector<std::string> names = systemInputNames(findMidiApi(api));
    // Input names are numbered from 1, one per line, and the command ends there without the synth
    // check.
    for (size_t i = 0; i < names.size(); ++i) std::printf("%zu %s\n", i + 1, names[i].c_str());
    return 0;
  }
  std::vector<std::string> names = systemOutputNames(findMidiApi(api));
  bool synthListed = false;
  // Output ports are numbered from 1, the numbers that play's --port takes.
  for (size_t i = 0; i < names.size(); ++i) {
    const std::string& name = names[i];
    std::printf("%zu %s\n", i + 1, name.c_str());
    synthListed = synthListed || name == builtinSynthName;
  }
  std::string absence;
  // When the built-in synth is not among the outputs, one is made once only to learn why. The
  // reason goes to stderr, and the listing still succeeds with exit code 0.
  if (!synthListed && !makeLiveSynthOutput(readSynthSettings(), &absence))
    std::fprintf(stderr, "%s: %s\n", builtinSynthName, absence.c_str());
  return 0;
}

// Option texts stay raw until the song is loaded. The has* flags separate an option given with
// empty text from one not given at all.
struct PlayOptions {
  std::string file, from, thru, mute, player, playerArgs, api;
  long port = 0;
  long countInBars = 0;
  bool hasPlayer = false, hasPlayerArgs = false, metronome = false, loop = false;
};

// --metronome clicks along; --count-in alone counts in without clicking through the song.
MetronomeSettings metronomeOf(const PlayOptions& options) {
  MetronomeSettings settings;
  // countInBars has already been ranged to 0..maxCountInBars by readNumber.
  settings.countInBars = static_cast<uint32_t>(options.countInBars);
  // --metronome wins over --count-in. With neither option, the mode keeps its default.
  if (options.metronome)
    settings.mode = MetronomeMode::WhilePlaying;
  else if (options.countInBars > 0)
    settings.mode = MetronomeMode::CountInOnly;
  return settings;
}

// Parses a comma-separated list of track numbers counted from 0. Tracks before a refused piece
// stay muted on the document, but the caller then returns without playing.
bool muteTracks(Document& doc, const std::string& list, std::string* error) {
  size_t start = 0;
  // `<=` lets the last piece be read after the final comma. An empty piece, as in "1,,2" or "1,",
  // fails readNumber. With zero tracks, the maximum is -1, so every number fails.
  while (start <= list.size()) {
    size_t comma = list.find(',', start);
    if (comma == std::string::npos) comma = list.size();
    long track;
    if (!readNumber(list.substr(start, comma - start), 0, doc.song.trackCount - 1, &track)) {
      *error = "--mute: no track \"" + list.substr(start, comma - start) + "\" in this song";
      return false;
    }
    doc.song.tracks[static_cast<size_t>(track)].muted = 1;
    // For example, "3" gives comma 1 and start 2, which is past the size of 1 and ends the loop.
    start = comma + 1;
  }
  return true;
}

// Runs the transport until the engine ends or a stop signal comes; the exit code. A loop plays
// until the signal, so for it the signal is the ordinary end.
int playUntilEnd(Document& doc, Player& player, bool loop = false) {
  using namespace std::chrono_literals;
  auto lastTick = std::chrono::steady_clock::now();
  // Polls every 10 ms, and updates the control line at most every 200 ms.
  while (player.playing && !stopSignal) {
    std::this_thread::sleep_for(10ms);
    if (std::chrono::steady_clock::now() - lastTick >= 200ms) {
      controlLineTick(doc);
      lastTick = std::chrono::steady_clock::now();
    }
  }
  // The signal is read once, so the stop decision and the exit code agree.
  int signal = stopSignal;
  if (signal) player.stop();
  // Waits for the playback thread before the caller removes the engine and the listener.
  player.waitForThread();
  // Follows the shell convention: SIGINT (2) gives 130. A loop only ends by signal, so for a loop
  // the signal counts as success.
  return signal && !loop ? 128 + signal : 0;
}

int playThroughPlayer(Document& doc, Player& player, const PlayOptions& options,
                      uint32_t startTick) {
  ExternalPlayer& external = player.external;
  player.useExtPlayer = true;
  external.extPlayerName = options.player;
  external.extPlayerParms = options.playerArgs;
  // The temp file path is set before start, and the file is removed on both the failing path and
  // the finishing path.
  external.tempFile.initTempFilePath();
  player.start(doc.song, startTick);
  if (!player.playing) {
    external.tempFile.removeTempFile();
    return 1;  // the reason has been printed
  }
  int code = playUntilEnd(doc, player);
  external.tempFile.removeTempFile();
  // A run that ended without a signal but whose external player failed still exits 1.
  return code == 0 && external.extPlayerFailed ? 1 : code;  // the failure has been printed
}

int playThroughPorts(Document& doc, Player& player, const PlayOptions& options,
                     uint32_t startTick, PlaySpan span) {
  MidiApi api = findMidiApi(options.api);
  // With a port of 0 (not given), choice may name no output, which the rtmidiReady check below
  // reports.
  OutputChoice choice = systemOutputs(api, "", static_cast<int>(options.port));
  if (options.port > 0 && choice.outputs.empty()) {
    std::fprintf(stderr, "play: there is no port %ld\n", options.port);
    return 1;
  }
  const std::string why = player.startOutput(std::move(choice));
  // The code stays 1 unless playback started and ran to its end.
  int code = 1;
  if (!why.empty()) {
    std::fprintf(stderr, "play: %s\n", why.c_str());
  } else if (!player.rtmidiReady) {
    std::fprintf(stderr, "play: no MIDI output port to play to (and no --player given)\n");
  } else {
    player.start(doc.song, startTick, span);
    if (player.playing) {
      code = playUntilEnd(doc, player, span.loop);
      // A lost output turns a clean end into 1. A signal's code is kept.
      if (player.reportLostOutput() && code == 0) code = 1;
    } else {
      std::fprintf(stderr, "play: playback could not be started\n");
    }
  }
  // Runs on every path, including the ones where playback never started.
  player.stopOutput();
  return code;
}

int runPlay(const std::vector<std::string>& args) {
  Document doc;
  PlayOptions options;
  // Words may come in any order. The first word that is not an option is the file. A lone "-"
  // counts as a file name, because options need more than one character.
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& word = args[i];
    if (word == "--loop") {
      options.loop = true;
      continue;
    }
    std::string* value = word == "--from"          ? &options.from
                         : word == "--thru"        ? &options.thru
                         : word == "--mute"        ? &options.mute
                         : word == "--player"      ? &options.player
                         : word == "--player-args" ? &options.playerArgs
                         : word == "--api"         ? &options.api
                                                   : nullptr;
    // The port and count-in texts go into locals and are turned into numbers right after they are
    // taken.
    std::string portText, countInWord;
    if (word == "--port") value = &portText;
    if (word == "--count-in") value = &countInWord;
    if (word == "--metronome") {
      options.metronome = true;
    } else if (value) {
      if (i + 1 >= args.size()) return usageError("play", word + " needs a value");
      *value = args[++i];
      if (word == "--player") options.hasPlayer = true;
      if (word == "--player-args") options.hasPlayerArgs = true;
      if (word == "--port" && !readNumber(portText, 1, maxOutputPorts, &options.port))
        return usageError("play", "--port takes a port number as `ports` lists it");
      if (word == "--count-in" &&
          !readNumber(countInWord, 0, maxCountInBars, &options.countInBars))
        return usageError("play", "--count-in takes a number of bars from 0 to " +
                                      std::to_string(maxCountInBars));
    } else if (word.size() > 1 && word[0] == '-') {
      return usageError("play", "unknown option " + word);
    } else if (options.file.empty()) {
      options.file = word;
    } else {
      return usageError("play", "unexpected " + word);
    }
  }
  // These combination checks need every word but not the song, so they run before the load.
  if (options.file.empty()) return usageError("play", "FILE is missing");
  if (options.hasPlayerArgs && !options.hasPlayer)
    return usageError("play", "--player-args needs --player");
  if (options.hasPlayer && options.player.empty())
    return usageError("play", "--player needs a program");
  if (!validApi(options.api)) return usageError("play", "--api takes alsa or jack");
  if (options.hasPlayer && (options.metronome || options.countInBars > 0))
    return usageError("play", "--metronome and --count-in play through the ports, not --player");
  if ((options.loop || !options.thru.empty()) && options.hasPlayer)
    return usageError("play", "--thru and --loop play through the MIDI ports, not --player");

  std::string reason;
  if (!loadSongFile(options.file, doc.song, &reason)) return failLoad(reason);
  uint32_t startTick = 0;
  // Positions are read against the loaded song, so they are parsed only after the load.
  if (!options.from.empty() && !parsePositionWord(doc, options.from, &startTick))
    return usageError("play", "--from: not a position: " + options.from);
  // A thruTick of 0 means no end was given. The loop flag is carried with the span.
  PlaySpan span{startTick, 0, options.loop};
  if (!options.thru.empty() && !parsePositionWord(doc, options.thru, &span.thruTick))
    return usageError("play", "--thru: not a position: " + options.thru);
  // A loop without --thru repeats up to the song's end.
  if (options.loop && options.thru.empty()) span.thruTick = songEndTick(doc.song);
  // The end must lie strictly after the start; for example, --from 960 with --thru 960 is refused.
  if ((!options.thru.empty() || options.loop) && span.thruTick <= startTick)
    return usageError("play", "--thru must come after --from");
  std::string error;
  // Muting comes before nothingToPlay, so a song with every track muted is caught.
  if (!options.mute.empty() && !muteTracks(doc, options.mute, &error))
    return usageError("play", error);
  std::string nothing = nothingToPlay(doc.song, startTick);
  if (!nothing.empty()) {
    std::fprintf(stderr, "play: nothing to play: %s\n", nothing.c_str());
    return 1;
  }

  PrintingHooks hooks;
  Player& player = doc.player();  // the document's own: the tool plays one song
  // Routes the player's messages to hooks that print to stderr. The listener is removed after
  // playback.
  int listener = connectPlayerToViews(player, hooks);
  player.setEngine(&player.systemEngine());
  player.metronome = metronomeOf(options);
  // Signals are caught only after every check that can return early.
  catchStopSignals();
  int code = options.hasPlayer ? playThroughPlayer(doc, player, options, startTick)
                               : playThroughPorts(doc, player, options, startTick, span);
  // Setup is undone in reverse order once playing has ended.
  player.setEngine(nullptr);
  player.removeListener(listener);
  return code;
}

const bool portsRegistered = registerCliCommand("ports", "ports [--input] [--api alsa|jack]", runPorts);
const bool playRegistered = registerCliCommand(
    "play",
    "play FILE [--port N] [--from POS] [--thru POS] [--loop] [--mute N,N,...] "
    "[--player PROGRAM [--player-args TEXT]] [--api alsa|jack] [--metronome] [--count-in BARS]",
    runPlay);

}  // namespace

}  // namespace duzidu::cli
