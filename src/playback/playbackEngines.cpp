/*
 * Forwards each engine call to the external player's or playback thread's free functions.
 */
#include "playback/playbackEngines.h"

#include "playback/externalPlayer.h"
#include "playback/playbackThread.h"

namespace duzidu {

namespace {

class SystemPlaybackEngine : public PlaybackEngine {
 public:
  bool startExternal(uint32_t startTick) override { return startExternalPlayer(startTick); }
  void stopExternal() override { killExternalPlayer(); }
  bool startThread(uint32_t startMs) override { return startPlaybackThread(startMs); }
  void waitForThread() override { joinPlaybackThread(); }
};

}  // namespace

PlaybackEngine& systemPlaybackEngine() {
  // Built on the first call and kept until exit, so every caller shares one engine.
  static SystemPlaybackEngine engine;
  return engine;
}

}  // namespace duzidu
