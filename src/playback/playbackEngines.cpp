#include "playback/playbackEngines.h"

#include "playback/playbackThread.h"

namespace duzidu {

namespace {

class SystemPlaybackEngine : public PlaybackEngine {
 public:
  bool startThread(uint32_t startMs) override { return startPlaybackThread(startMs); }
  void waitForThread() override { joinPlaybackThread(); }
};

}  // namespace

PlaybackEngine& systemPlaybackEngine() {
  static SystemPlaybackEngine engine;
  return engine;
}

}  // namespace duzidu
