#include "playback/songRender.h"

#include "model/timing.h"
#include "playback/renderClock.h"

namespace duzidu {

bool renderSong(Player& player, const Song& song, BuiltinSynth& synth, WavWriter& wav,
                uint32_t startTick, int sampleRate, std::string* error) {
  uint32_t startMs = tickToMs(song, startTick);
  uint32_t lastMs = tickToMs(song, songEndTick(song));
  uint64_t lengthMs = (lastMs > startMs ? lastMs - startMs : 0) + uint64_t{renderTailMs};
  if (lengthMs * static_cast<uint64_t>(sampleRate) / 1000 > WavWriter::maxFrames) {
    if (error) *error = "the song is too long for a WAV file";
    return false;
  }

  RenderClock clock(synth, wav, sampleRate, player);
  clock.setLength(static_cast<uint32_t>(lengthMs));
  OutputChoice choice;
  choice.outputs.push_back(clock.output());
  player.setEngine(&player.systemEngine());
  bool ok = player.startOutput(std::move(choice), &clock).empty() && player.rtmidiReady;
  if (ok) {
    player.useExtPlayer = false;
    player.start(song, startTick);
    player.waitForThread();
    ok = player.endReached.load();  // only a stop or a thread that never started leaves it clear
    clock.finishTail();
  }
  player.output.shutdown();
  player.rtmidiReady = false;
  player.playing = false;
  player.endReached = false;
  player.setEngine(nullptr);
  if (!ok && error) *error = "the song could not be played to the synthesizer";
  return ok;
}

}  // namespace duzidu
