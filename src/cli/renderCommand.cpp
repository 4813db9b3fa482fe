// render: plays a song into a WAV file through the built-in synthesizer.
//
//   duzidu-cli render FILE OUT.wav [--from POS] [--mute N,N,...] [--soundfont PATH] [--rate HZ]
//                     [--metronome]
#include <cstdio>
#include <string>
#include <vector>

#include "cli/cliCommand.h"
#include "cli/cliOutput.h"
#include "cli/editCommand.h"
#include "cli/nothingToPlay.h"
#include "model/smfFile.h"
#include "playback/builtinSynth.h"
#include "playback/songRender.h"
#include "playback/wavWriter.h"

namespace duzidu::cli {

namespace {

// Parses the render command's words, loads the song, applies the start position and the muted
// tracks, then opens the built-in synthesizer offline on a sound font and renders the song through
// a Player of its own into a WAV file. Every word is checked before the file is loaded. The checks
// that need the song (position, tracks, something to play) run before any sound font or output
// file is opened. Usage errors return 2, other failures 1 or what failLoad and failSave return,
// and success 0. The synthesizer, the WAV writer and renderSong all get the same rate.
constexpr const char* renderUsage =
    "render FILE OUT.wav [--from POS] [--mute N,N,...] [--soundfont PATH] [--rate HZ] "
    "[--metronome]";

int usageError(const std::string& message) {
  std::fprintf(stderr, "render: %s\nusage: duzidu-cli %s\n", message.c_str(), renderUsage);
  std::fprintf(stderr,
               "POS: BAR:BEAT:TICK, BEAT:TICK or TICK (bar and beat counted from 1), or t<ticks>\n"
               "HZ: 8000 to 96000 (default 44100)\n");
  return 2;
}

int fail(const std::string& message) {
  std::fprintf(stderr, "render: %s\n", message.c_str());
  return 1;
}

// A decimal number without sign, the whole word, at most 9 digits.
bool readNumber(const std::string& word, long* value) {
  // The 9-digit cap keeps std::stol in range even where long is 32 bits, since 999999999 fits;
  // rejecting any non-digit also rejects signs and the empty word, so "+5" and "" both fail.
  if (word.empty() || word.size() > 9 || word.find_first_not_of("0123456789") != std::string::npos)
    return false;
  *value = std::stol(word);
  return true;
}

// Marks the listed tracks muted; false with the word that is not a track.
bool muteTracks(Document& doc, const std::string& list, std::string* bad) {
  size_t start = 0;
  while (true) {
    size_t comma = list.find(',', start);
    // With no comma left, npos is passed as the length and the rest is taken; "0,3" gives "0" then
    // "3", while "1,,2" or a trailing comma gives an empty word, which readNumber rejects and
    // which is reported as the bad word.
    std::string word = list.substr(start, comma == std::string::npos ? comma : comma - start);
    long track = 0;
    // No sign is accepted, so only the upper bound needs checking.
    if (!readNumber(word, &track) || track >= doc.song.trackCount) {
      *bad = word;
      return false;
    }
    // Tracks named before a bad word stay muted, but the command then ends with a usage error
    // anyway.
    doc.song.tracks[static_cast<size_t>(track)].muted = 1;
    if (comma == std::string::npos) return true;
    start = comma + 1;
  }
}

int runRender(const std::vector<std::string>& args) {
  Document doc;
  std::string in, out, from, mute, soundFont, rateText;
  bool metronome = false;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& word = args[i];
    // Options that take a value share one branch by pointing at the string to fill; a repeated
    // option overwrites its earlier value.
    std::string* value = word == "--from"        ? &from
                         : word == "--mute"      ? &mute
                         : word == "--soundfont" ? &soundFont
                         : word == "--rate"      ? &rateText
                                                 : nullptr;
    if (word == "--metronome") {
      metronome = true;
    } else if (value) {
      // An empty next word counts as missing, so an option's string stays empty only when the
      // option was not given.
      if (i + 1 >= args.size() || args[i + 1].empty()) return usageError(word + " needs a value");
      *value = args[++i];
    } else if (word.size() > 1 && word[0] == '-') {
      return usageError("unknown option " + word);
    } else if (in.empty()) {
      in = word;
    } else if (out.empty()) {
      out = word;
    } else {
      return usageError("unexpected word " + word);
    }
  }
  if (in.empty()) return usageError("FILE is missing");
  if (out.empty()) return usageError("OUT.wav is missing");
  long rate = 44100;
  // rate stays 44100 when --rate is absent; the 8000 to 96000 bounds are inclusive.
  if (!rateText.empty() && (!readNumber(rateText, &rate) || rate < 8000 || rate > 96000))
    return usageError("--rate: not a rate from 8000 to 96000: \"" + rateText + "\"");

  std::string reason;
  if (!loadSongFile(in, doc.song, &reason)) return failLoad(reason);
  reportWarnings(in, doc.song);
  uint32_t startTick = 0;
  // A position is read against the loaded song's bars and beats, so this check has to wait for the
  // load.
  if (!from.empty() && !parsePositionWord(doc, from, &startTick))
    return usageError("--from: not a position: \"" + from + "\"");
  std::string bad;
  if (!mute.empty() && !muteTracks(doc, mute, &bad))
    return usageError("--mute: not a track of the song: \"" + bad + "\"");
  // An empty string means there is something to play from startTick; otherwise it holds the
  // reason.
  std::string nothing = nothingToPlay(doc.song, startTick);
  if (!nothing.empty()) return fail("nothing to render: " + nothing);

  // The tool reads no profile: the editor's "SoundFont" setting does not apply here.
  if (soundFont.empty()) soundFont = findSoundFont();
  if (soundFont.empty()) {
    return fail("no General MIDI sound font found in /usr/share/sounds/sf2 or "
                "/usr/share/sounds/sf3: give --soundfont PATH (the editor's \"SoundFont\" "
                "setting does not apply to the tool)");
  }
  BuiltinSynth synth;
  if (!synth.openOffline(soundFont, static_cast<int>(rate), &reason)) return fail(reason);

  // The clicks go into the audio only, never into the song.
  Player player;  // the tool's own, driven by the render's clock
  if (metronome) player.metronome.mode = MetronomeMode::WhilePlaying;
  WavWriter wav;
  if (!wav.open(out, static_cast<int>(rate), &reason)) return failSave(reason);
  if (!renderSong(player, doc.song, synth, wav, startTick, static_cast<int>(rate),
                  &reason)) {
    // On a render failure the writer is aborted rather than finished, and the render's reason is
    // reported.
    wav.abort();
    return fail(reason);
  }
  // Finishing can fail on its own, and that counts as a save failure.
  if (!wav.finish(&reason)) return failSave(reason);
  return 0;
}

const bool registered = registerCliCommand("render", renderUsage, runRender);

}  // namespace

}  // namespace duzidu::cli
