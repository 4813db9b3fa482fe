#include "playback/player.h"

#include <chrono>
#include <system_error>

#include "model/timing.h"
#include "platform/viewHooks.h"
#include "playback/playbackThread.h"

namespace duzidu {

// The thread notices a cleared `playing` within its own sleep; poll for its end.
void PlaybackEngine::waitForThread(Player& player) {
  while (player.playerThread.load() != 0)
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
}

class Player::SystemEngine : public PlaybackEngine {
 public:
  explicit SystemEngine(Player& player) : player_(player) {}
  bool startExternal(const Song& song, uint32_t startTick) override {
    ExternalPlayerFailure failure;
    if (player_.external.start(song, startTick, failure)) return true;
    if (failure.messageId) player_.notify({PlayerNotice::Failed, failure.messageId, failure.text});
    return false;
  }
  void stopExternal() override { player_.external.kill(); }
  bool startThread(const Song& song, uint32_t startMs) override {
    return player_.startPlaybackThread(song, startMs);
  }
  void waitForThread(Player&) override { player_.joinPlaybackThread(); }

 private:
  Player& player_;
};

Player::Player() : systemEngine_(std::make_unique<SystemEngine>(*this)), engine_(&silentEngine_) {}

Player::~Player() {
  // A thread still running at exit is asked to stop and joined, so the process never ends on a
  // joinable std::thread.
  playing = false;
  joinPlaybackThread();
  output.shutdown();
}

int Player::addListener(Listener listener) {
  listeners_.emplace_back(++lastListener_, std::move(listener));
  return lastListener_;
}

void Player::removeListener(int id) {
  std::erase_if(listeners_, [id](const auto& entry) { return entry.first == id; });
}

void Player::notify(const PlayerNotice& notice) {
  // A listener may remove itself while it is told.
  auto listeners = listeners_;
  for (const auto& entry : listeners) entry.second(notice);
}

void Player::setEngine(PlaybackEngine* engine) { engine_ = engine ? engine : &silentEngine_; }

PlaybackEngine& Player::systemEngine() { return *systemEngine_; }

std::string Player::startOutput(OutputChoice choice, PlaybackClock* clock) {
  std::string error = output.init(std::move(choice), clock ? *clock : liveClock_);
  rtmidiReady = error.empty() && output.portCount > 0;
  // What shows the output in use, or whether Play can start, reads it again.
  notify(PlayerNotice{});
  return error;
}

void Player::stopOutput() {
  stop();
  waitForThread();
  output.shutdown();
  rtmidiReady = false;
}

void Player::start(const Song& song, uint32_t startTick, PlaySpan span) {
  if (extSettingsOpen) return;
  // A resume after an edit or a jump of the position goes on at once: only Play counts in.
  const bool resuming = resumePending;
  resumePending = false;
  if (song.eventCount > 0) {
    // An end not yet noticed by the Control Line belongs to the playback before: left set, the
    // next tick would take it for the end of this one.
    if (useExtPlayer || rtmidiReady) endReached = false;
    if (useExtPlayer) {
      // A failed start has been reported; the windows still have to show the cleared resume.
      if (engine_->startExternal(song, startTick)) playing = true;
    } else if (rtmidiReady) {
      // At most one playback thread: a previous one may still be in its end step.
      engine_->waitForThread(*this);
      span_ = span;
      playing = true;
      playCursor = song.firstEvent;
      MetronomeSettings clicks = metronome;
      if (resuming) clicks.countInBars = 0;
      clickPlan_ = planClicks(song, startTick, clicks);
      // No thread: the transport stays stopped rather than claiming to play.
      if (!engine_->startThread(song, tickToMs(song, startTick))) playing = false;
    }
  }
  notify({});
}

void Player::stop() {
  if (!playing) {
    engine_->waitForThread(*this);
    return;
  }
  playing = false;
  if (useExtPlayer)
    engine_->stopExternal();
  else
    engine_->waitForThread(*this);
  notify({});
}

void Player::waitForThread() { engine_->waitForThread(*this); }

void Player::finishEnd() {
  playing = false;
  endReached = false;
  waitForThread();
  notify({});
}

bool Player::reportLostOutput() {
  int port = lostOutputPort.exchange(-1);
  if (port < 0) return false;
  std::string text =
      port < output.portCount ? output.outputPorts[static_cast<size_t>(port)].hwName + ": " : "";
  const char* reason = lostOutputReason.load();
  text += reason ? reason : messageText(msgOutputLost);
  waitForThread();
  notify({PlayerNotice::OutputLost, msgOutputLost, text});
  return true;
}

void Player::followExternalPlayer(const Song& song) {
  const uint32_t elapsed = external.clock() - external.extStartClock;
  const uint32_t adjust =
      external.extPlayerAdjust > 0 ? static_cast<uint32_t>(external.extPlayerAdjust) : 0;
  const uint32_t offset = elapsed > adjust ? elapsed - adjust : 0;
  playCursor = findEventAtMs(song, external.extStartMs + offset);
  if (!external.alive()) {
    endReached = true;
    playing = false;
    // An end by itself with an error is the player's failure, which the user must hear of.
    ExternalPlayerFailure failure = external.endFailure();
    if (failure.messageId) notify({PlayerNotice::Failed, failure.messageId, failure.text});
  }
}

int32_t Player::trackPort(size_t track) const {
  if (track >= trackPorts_.size()) return 0;
  // The playback thread writes the ports while this thread reads them.
  return std::atomic_ref<int32_t>(const_cast<int32_t&>(trackPorts_[track]))
      .load(std::memory_order_relaxed);
}

bool Player::startPlaybackThread(const Song& song, uint32_t startMs) {
  joinPlaybackThread();
  if (output.portCount <= 0) return false;
  clockBase = 0;
  trackPorts_.assign(song.tracks.size(), 0);
  if (++lastThreadId_ == 0) ++lastThreadId_;
  playerThread = lastThreadId_;
  try {
    threadHandle_ = std::thread([this, &song, startMs] { playbackThread(*this, song, startMs); });
  } catch (const std::system_error&) {
    playerThread = 0;
    return false;
  }
  return true;
}

void Player::joinPlaybackThread() {
  if (threadHandle_.joinable()) threadHandle_.join();
}

void Player::reset() {
  playing = false;
  joinPlaybackThread();
  output.shutdown();
  external.reset();
  endReached = false;
  playerThread = 0;
  playCursor = nullptr;
  lostOutputPort = -1;
  lostOutputReason = nullptr;
  clockBase = 0;
  countInBeat = 0;
  playbackCpuMicros = 0;
  resumePending = false;
  followJump = false;
  rtmidiReady = false;
  useExtPlayer = false;
  extSettingsOpen = false;
  midiApiSetting.clear();
  firstPortSetting.clear();
  metronome = {};
  clickPlan_ = {};
  outputChoicePending = false;
  loopMarkedRange = false;
  restrikeNotes = false;
  span_ = {};
  engine_ = &silentEngine_;
  trackPorts_.clear();
}

}  // namespace duzidu
