// The player: the transport's state, the output set-up, the playback thread and the external
// player of the one song that plays. It plays a song given to it at the start and never reaches
// up to the windows: they observe its changes (a listener) and read its state to paint, and the
// layers above compute the enabled states of Play, Stop and the menu items from it.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "model/song.h"
#include "playback/externalPlayer.h"
#include "playback/metronome.h"
#include "playback/midiOutput.h"
#include "playback/playbackClock.h"

namespace duzidu {

class Player;

// What actually plays. The default plays nothing and reports success, so the transport's state
// runs through its cycle without any output; Player::systemEngine() really plays.
struct PlaybackEngine {
  virtual ~PlaybackEngine() = default;
  // Starts the external player at the tick; false when it failed (already reported).
  virtual bool startExternal(const Song& /*song*/, uint32_t /*startTick*/) { return true; }
  virtual void stopExternal() {}
  // Starts the playback thread at the real time; it stores its id in playerThread and clears
  // it when it ends. false when no thread could be created.
  virtual bool startThread(const Song& /*song*/, uint32_t /*startMs*/) { return true; }
  // Returns once no playback thread runs (also one that is still in its end step).
  virtual void waitForThread(Player& player);
};

// A change the windows hear of. State: the transport started or stopped (read the player);
// OutputLost (message 408) and Failed (the external player's 405, 406 or 407) come with the
// message's id and text to show.
// What a start plays beyond its start tick: up to `thruTick` (not included; 0: to the song's
// end), and with `loop`, again from `fromTick` each time it gets there, until stopped. A start
// outside [fromTick, thruTick) plays to the end without looping.
struct PlaySpan {
  uint32_t fromTick = 0;
  uint32_t thruTick = 0;
  bool loop = false;
};

struct PlayerNotice {
  enum Kind { State, OutputLost, Failed };
  Kind kind = State;
  int messageId = 0;
  std::string text;
};

class Player {
 public:
  using Listener = std::function<void(const PlayerNotice&)>;

  Player();
  ~Player();
  Player(const Player&) = delete;
  Player& operator=(const Player&) = delete;

  // ---- words shared with the playback thread ----
  std::atomic<bool> playing{false};
  std::atomic<bool> endReached{false};
  std::atomic<uint32_t> playerThread{0};          // id of the running playback thread, 0 when none
  std::atomic<const Event*> playCursor{nullptr};  // null or an event of the song playing
  // The port whose output was lost during playback (its server went away), -1 when none; the
  // reason is a static text. Set by the playback thread, which then ends.
  std::atomic<int> lostOutputPort{-1};
  std::atomic<const char*> lostOutputReason{nullptr};
  // Clock value at the start of the timed phase plus 1.
  std::atomic<uint32_t> clockBase{0};
  // The count-in beat sounding, from 1 (countInText shows it); 0 when not counting in.
  std::atomic<uint32_t> countInBeat{0};
  // CPU time the last playback thread used, in microseconds (for the benchmarks).
  std::atomic<uint64_t> playbackCpuMicros{0};

  // ---- window thread only ----
  bool resumePending = false;  // stopped for a change or a cursor move; restart when it is done
  bool followJump = false;     // the Control Line itself moves the cursor: no Follow stop
  bool rtmidiReady = false;    // the output set-up has a port to play to
  bool useExtPlayer = false;   // "UseExtPlayer": Play starts the external player
  bool extSettingsOpen = false;
  // "VEVODUDe"/"MidiApi": "jack" plays through JACK even where the ALSA sequencer exists.
  std::string midiApiSetting;
  // "VEVODUDe"/"FirstPort": a port whose name contains this text becomes port 1.
  std::string firstPortSetting;
  // The output choice changed: the outputs are set up again at the next Play.
  bool outputChoicePending = false;
  // "VEVODUDe"/"LoopMarkedRange": playback inside the marked range loops it.
  bool loopMarkedRange = false;
  // "VEVODUDe"/"RestrikeNotes": a start or a loop seam strikes again the notes that would be
  // sounding at the start point, instead of leaving them silent until their next Note On.
  bool restrikeNotes = false;

  MidiOutput output;
  ExternalPlayer external;
  // The click and count-in of the next Play through the outputs (not the external player).
  MetronomeSettings metronome;
  // Beats of a count-in bar of the playback running.
  uint32_t countInBarBeats() const { return clickPlan_.countInBarBeats; }
  // How long the count-in of the playback running lasts (0 without one).
  uint32_t countInMs() const { return clickPlan_.countInMs; }

  // The windows' listeners, called on the window thread; the id removes one again.
  int addListener(Listener listener);
  void removeListener(int id);

  // Installs the engine (not owned); null installs the silent default.
  void setEngine(PlaybackEngine* engine);
  // The engine that plays: the playback thread over the output set-up and the external player.
  PlaybackEngine& systemEngine();

  // Sets up the outputs on the steady clock (or `clock`, which must outlive the set-up);
  // rtmidiReady tells whether there is a port to play to. Empty, or why the set-up failed.
  std::string startOutput(OutputChoice choice, PlaybackClock* clock = nullptr);
  // Stops playback, waits for it and takes the outputs down.
  void stopOutput();
  // An output stopped for good since the set-up (its server went away).
  bool outputGone() const { return output.lostPort(nullptr) >= 0; }

  // Plays `song` (which must stay unchanged until playback stops) from the tick, within `span`.
  void start(const Song& song, uint32_t startTick, PlaySpan span = {});
  // The span of the running (or last) start.
  const PlaySpan& span() const { return span_; }
  // Stops the running engine and waits for the playback thread to end, also for a thread that
  // is in its end step after `playing` was cleared.
  void stop();
  // Joins a playback thread that ended by itself (or waits for one in its end step).
  void waitForThread();
  // The Control Line timer's step once endReached is seen: back to stopped, the thread joined.
  void finishEnd();
  // After playback ended for a lost output: tells the listeners which and why (message 408:
  // "PORT: The JACK server stopped: playback ended.") and returns true, once; false when no
  // output was lost.
  bool reportLostOutput();
  // The Control Line timer's step while the external player plays `song`: playCursor <- the
  // event at extStartMs plus the elapsed time less the adjustment; when the player has ended,
  // sets endReached, clears playing, and reports an end with an error (message 407).
  void followExternalPlayer(const Song& song);

  // A removed event must not stay the play cursor: playback resumes at the event after it.
  void movePlayCursorOff(const Event* event) {
    if (playCursor.load() == event) playCursor.store(event->next());
  }

  // The port the playback thread last gave the track (its MIDI Port event), 0 before any.
  int32_t trackPort(size_t track) const;

  // Back to the program-start state, listeners kept (tests).
  void reset();

 private:
  friend class PlaybackThread;
  class SystemEngine;

  void notify(const PlayerNotice& notice);
  bool startPlaybackThread(const Song& song, uint32_t startMs);
  void joinPlaybackThread();

  PlaybackEngine silentEngine_;
  std::unique_ptr<SystemEngine> systemEngine_;
  PlaybackEngine* engine_;
  std::vector<std::pair<int, Listener>> listeners_;
  int lastListener_ = 0;
  SteadyPlaybackClock liveClock_;
  std::thread threadHandle_;
  PlaySpan span_;
  uint32_t lastThreadId_ = 0;
  // The clicks of the playback running, planned at its start; read by the thread.
  ClickPlan clickPlan_;
  // Per track, the port the playback thread gives it; written by the thread only.
  std::vector<int32_t> trackPorts_;
};

}  // namespace duzidu
