#include "playback/playbackThread.h"

#include <pthread.h>
#include <sched.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstring>
#include <ctime>
#include <vector>

#include "model/timing.h"
#include "playback/noteTracker.h"
#include "playback/player.h"
#include "playback/tickOrder.h"

namespace duzidu {

namespace {

constexpr uint32_t maxBatch = 32;  // messages in one send

// Bytes of a channel message with this status, status included (1 for anything that is not a
// channel status).
constexpr size_t channelMessageLength(uint8_t status) {
  if (status < 0x80 || status >= 0xF0) return 1;
  uint8_t kind = status & 0xF0;
  return kind == 0xC0 || kind == 0xD0 ? 2 : 3;
}

struct MessageBatch {
  uint8_t bytes[maxBatch][3];
  MidiBytes messages[maxBatch];
  uint32_t count = 0;
  int port = 0;
  uint32_t due = 0;
};

}  // namespace

class PlaybackThread {
 public:
  PlaybackThread(Player& player, const Song& song)
      : player_(player),
        song_(song),
        output_(player.output),
        clock_(*player.output.clock()),
        ports_(player.trackPorts_) {}
  void run(uint32_t startMs);

 private:
  // The track entry index of an event's track, or -1.
  long trackOf(const Event* event) const {
    if (event->track < 0 || static_cast<size_t>(event->track) >= song_.tracks.size()) return -1;
    return event->track;
  }
  // The window thread reads the ports while the thread writes them.
  int32_t loadPort(size_t track) const {
    return std::atomic_ref<int32_t>(ports_[track]).load(std::memory_order_relaxed);
  }
  void storePort(size_t track, int32_t port) {
    std::atomic_ref<int32_t>(ports_[track]).store(port, std::memory_order_relaxed);
  }
  void resetPorts() {
    for (size_t track = 0; track < ports_.size(); ++track) storePort(track, 0);
  }
  int portOf(const Event* event) const {
    long track = trackOf(event);
    uint32_t port = track >= 0 ? static_cast<uint32_t>(loadPort(static_cast<size_t>(track))) : 0;
    return static_cast<int>(port % static_cast<uint32_t>(output_.portCount));
  }
  bool isMuted(const Event* event) const {
    long track = trackOf(event);
    return track >= 0 && song_.tracks[static_cast<size_t>(track)].muted != 0;
  }
  static bool isPortEvent(const Event* event) {
    return event->isMeta(metaPort) && event->length >= 1;
  }
  void applyPortEvent(const Event* event) {
    if (long track = trackOf(event); track >= 0)
      storePort(static_cast<size_t>(track), event->data()[0]);
  }
  MidiOut& out(int port) { return *output_.outputPorts[static_cast<size_t>(port)].out; }
  // The metronome's output of this playback: its own when it has clicks to play and the set-up
  // opened one, else the first port.
  MidiOut* clickOwnOut() const {
    return player_.clickPlan_.messages.empty() ? nullptr : output_.clickOut.get();
  }
  MidiOut& clickOut() { return clickOwnOut() ? *clickOwnOut() : out(0); }

  bool outputLost();
  void flush(MessageBatch& batch);
  void append(MessageBatch& batch, const Event* event, int port);
  void appendBytes(MessageBatch& batch, int port, uint8_t status, uint8_t first, uint8_t second);
  uint32_t sendTime(uint32_t due, int port);
  void waitForOutputs(size_t limit);
  void sendResets();
  void releaseNotes(uint32_t due);
  void restrike(MessageBatch& batch);
  void setTimeCritical(bool on);
  void sysExFrom(int port, const uint8_t* prefix, uint32_t prefixLength, uint32_t length,
                 const uint8_t* data, uint32_t due);
  void sendSysExEvent(const Event* event, uint32_t due);
  void chase(uint32_t startMs, MessageBatch& batch, uint32_t due);
  void flushWhenDue(MessageBatch& batch);
  uint32_t longestLead();
  const Event* gatherTick(const Event* event);
  void playEvent(const Event* event, uint32_t due, MessageBatch& batch);
  void playTimed(uint32_t startMs, uint32_t stopMs, uint32_t base, MessageBatch& batch);
  bool playSpan(uint32_t startMs, MessageBatch& batch);
  void sendClicksUntil(uint32_t due, MessageBatch& batch);
  void restartClicks(uint32_t fromTick, uint32_t seam);
  void waitUntil(uint32_t due);

  Player& player_;
  const Song& song_;
  MidiOutput& output_;
  PlaybackClock& clock_;
  std::vector<int32_t>& ports_;
  std::vector<uint8_t> sysEx_;
  std::vector<uint32_t> lastSetter_;
  std::vector<int16_t> bank_;
  std::vector<const Event*> tick_;  // the events of one tick in the order they go out
  NoteTracker sounding_;            // what the outputs were sent and still sound
  NoteTracker chaseNotes_;          // what would be sounding at the chase's start point
  bool restrike_ = false;
  // The metronome: the plan being played, the clock value its times count from and the next
  // message of it. A loop plays the clicks of its range again from each seam.
  const ClickPlan* clicks_ = nullptr;
  ClickPlan loopClicks_;
  uint32_t clickBase_ = 0;
  size_t nextClick_ = 0;
};

// The stop request of a lost output: the thread ends at once and the window side reports it.
bool PlaybackThread::outputLost() {
  const char* why = nullptr;
  int port = output_.lostPort(&why);
  if (port < 0) return false;
  if (player_.lostOutputPort.load() < 0) {
    player_.lostOutputReason = why;
    player_.lostOutputPort = port;
  }
  player_.playing = false;
  return true;
}

void PlaybackThread::flush(MessageBatch& batch) {
  if (batch.count == 0) return;
  out(batch.port).send(batch.messages, batch.count, clock_.dueTime(batch.due));
  for (uint32_t i = 0; i < batch.count; ++i)
    sounding_.observe(batch.port, batch.messages[i].bytes, batch.messages[i].length);
  batch.count = 0;
  outputLost();
}

void PlaybackThread::append(MessageBatch& batch, const Event* event, int port) {
  uint8_t* bytes = batch.bytes[batch.count];
  bytes[0] = event->status;
  std::memset(bytes + 1, 0, 2);
  std::memcpy(bytes + 1, event->data(), std::min<uint32_t>(event->length, 2));
  batch.messages[batch.count++] = {bytes, channelMessageLength(event->status)};
  batch.port = port;
}

void PlaybackThread::appendBytes(MessageBatch& batch, int port, uint8_t status, uint8_t first,
                                 uint8_t second) {
  uint8_t* bytes = batch.bytes[batch.count];
  bytes[0] = status;
  bytes[1] = first;
  bytes[2] = second;
  batch.messages[batch.count++] = {bytes, channelMessageLength(status)};
  batch.port = port;
}

// When the port's output wants a message due at `due`.
uint32_t PlaybackThread::sendTime(uint32_t due, int port) {
  auto lead = static_cast<uint32_t>(out(port).lead().count());
  return due > lead ? due - lead : 0;
}

// Waits (seeing a stop within one slice) while more than `limit` messages wait in the outputs.
void PlaybackThread::waitForOutputs(size_t limit) {
  auto queued = [this] {
    size_t count = 0;
    for (const OutputPort& port : output_.outputPorts) count += port.out->queued();
    return count;
  };
  while (player_.playing && queued() > limit && !outputLost()) clock_.sleep(1);
}

void PlaybackThread::sendResets() {
  uint8_t bytes[maxBatch][3];
  MidiBytes resets[maxBatch];
  for (uint8_t channel = 0; channel < 16; ++channel) {
    for (uint8_t part = 0; part < 2; ++part) {
      uint8_t* message = bytes[2 * channel + part];
      message[0] = static_cast<uint8_t>(0xB0 + channel);
      message[1] = part == 0 ? 121 : 120;
      message[2] = 0;
      resets[2 * channel + part] = {message, 3};
    }
  }
  for (int port = 0; port < output_.portCount; ++port) out(port).send(resets, maxBatch, midiNow);
  // Before the timed phase this also starts the metronome's audio, whose start takes a while.
  if (MidiOut* clicks = clickOwnOut()) clicks->send(resets, maxBatch, midiNow);
}

// A Note Off for every note still sounding and Sustain 0 where the pedal is down, due at `due`
// (0: at once), so that nothing goes on sounding past a stop, a seam or the end.
void PlaybackThread::releaseNotes(uint32_t due) {
  MessageBatch batch;
  batch.due = due;
  sounding_.release([&](int port, uint8_t status, uint8_t first, uint8_t second) {
    if (batch.count == maxBatch || (batch.count > 0 && batch.port != port)) {
      out(batch.port).send(batch.messages, batch.count, clock_.dueTime(batch.due));
      batch.count = 0;
    }
    appendBytes(batch, port, status, first, second);
  });
  if (batch.count) out(batch.port).send(batch.messages, batch.count, clock_.dueTime(batch.due));
  outputLost();
}

// Strikes again, after the chase, the notes that were sounding at its start point.
void PlaybackThread::restrike(MessageBatch& batch) {
  if (!restrike_) return;
  chaseNotes_.forEachSounding([&](int port, uint8_t status, uint8_t key, uint8_t velocity) {
    if (batch.count == maxBatch || (batch.count > 0 && batch.port != port)) flush(batch);
    appendBytes(batch, port, status, key, velocity);
  });
  flush(batch);
}

// The timed phase runs in the time-critical class where the system grants it.
void PlaybackThread::setTimeCritical(bool on) {
  sched_param param{};
  if (!on) {
    pthread_setschedparam(pthread_self(), SCHED_OTHER, &param);
    return;
  }
  if (!clock_.realTime()) return;
  for (int policy : {SCHED_FIFO, SCHED_RR}) {
    param.sched_priority = sched_get_priority_min(policy);
    if (pthread_setschedparam(pthread_self(), policy, &param) == 0) return;
  }
}

void PlaybackThread::sysExFrom(int port, const uint8_t* prefix, uint32_t prefixLength,
                               uint32_t length, const uint8_t* data, uint32_t due) {
  sysEx_.assign(prefix, prefix + prefixLength);
  sysEx_.insert(sysEx_.end(), data, data + length);
  if (sysEx_.empty()) return;
  MidiBytes message{sysEx_.data(), sysEx_.size()};
  out(port).send(&message, 1, clock_.dueTime(due));
  outputLost();
}

// A SysEx event (F0, 0xF0 put in front) or an escape (F7, bytes sent as they stand) to its
// track's port, due at `due` (0: at once).
void PlaybackThread::sendSysExEvent(const Event* event, uint32_t due) {
  const uint8_t start = statusSysEx;
  if (event->status == statusSysEx)
    sysExFrom(portOf(event), &start, 1, event->length, event->data(), due);
  else
    sysExFrom(portOf(event), nullptr, 0, event->length, event->data(), due);
}

namespace {

// The chase state's keys per port and channel: controllers 0-127, then program, channel pressure
// and pitch bend.
constexpr size_t keyProgram = 128, keyPressure = 129, keyBend = 130, keysPerChannel = 131;

// What a data entry or increment sets depends on the parameter number sent before it, so these
// controllers are never folded: they go out all, in their order.
bool isParameterController(uint8_t controller) {
  return controller == 6 || controller == 38 || (controller >= 96 && controller <= 101);
}

// All Sound Off and All Notes Off act on the notes of their moment and hold no state to restore.
bool isNotesAction(const Event* event) {
  return (event->status & 0xF0) == 0xB0 && event->length >= 1 &&
         (event->data()[0] == 120 || event->data()[0] == 123);
}

// The chase state slot an event sets, or npos for one that is always sent.
size_t chaseKey(const Event* event, int port) {
  constexpr size_t npos = SIZE_MAX;
  size_t key;
  switch (event->status & 0xF0) {
    case 0xB0:
      if (event->length < 1 || isParameterController(event->data()[0])) return npos;
      key = event->data()[0] & 0x7F;
      break;
    case 0xC0: key = keyProgram; break;
    case 0xD0: key = keyPressure; break;
    default: key = keyBend; break;
  }
  return (static_cast<size_t>(port) * 16 + (event->status & 0x0F)) * keysPerChannel + key;
}

bool isChased(const Event* event) {
  return event->status >= 0xB0 && event->status <= 0xEF && !isNotesAction(event);
}

bool isNote(uint8_t status) { return status >= 0x80 && status <= 0x9F; }

}  // namespace

// Sends what is in effect at the start time: of every controller, program, pressure and bend per
// channel and port only the last value before the start, each in its place among the others and
// the SysEx (so a value set after a SysEx reset stays set); the parameter controllers all. A
// program goes with the bank select in effect when it was chosen, and a bank select before the
// last program only with it. The first pass finds each slot's last event, the second sends. The
// outputs get the chase a period's buffer at a time, and the timed phase starts once they have
// delivered it. The chase of a loop seam is due at the seam and goes on without that wait.
void PlaybackThread::chase(uint32_t startMs, MessageBatch& batch, uint32_t due) {
  constexpr size_t npos = SIZE_MAX;
  constexpr int16_t unset = -1;
  const size_t channels = static_cast<size_t>(output_.portCount) * 16;
  std::vector<uint32_t>& lastSetter = lastSetter_;
  std::vector<int16_t>& bank = bank_;  // MSB and LSB per port and channel as the song goes
  lastSetter.assign(channels * keysPerChannel, 0);
  bank.assign(channels * 2, unset);
  chaseNotes_.reset(static_cast<size_t>(output_.portCount));
  uint32_t ordinal = 0;
  for (const Event* event = player_.playCursor; player_.playing && event && event->timeMs < startMs;
       event = event->next()) {
    ++ordinal;
    if (isMuted(event)) continue;
    if (restrike_ && (isNote(event->status) || isNotesAction(event))) {
      uint8_t bytes[3] = {event->status, event->length >= 1 ? event->data()[0] : uint8_t{0},
                          event->length >= 2 ? event->data()[1] : uint8_t{0}};
      chaseNotes_.observe(portOf(event), bytes, 3);
    }
    if (isChased(event)) {
      size_t key = chaseKey(event, portOf(event));
      if (key != npos) lastSetter[key] = ordinal;
    } else if (isPortEvent(event)) {
      applyPortEvent(event);
    }
  }
  resetPorts();

  // Beyond this many messages waiting in the outputs, the chase waits for them.
  constexpr size_t queueLimit = 4096;
  // Room for `count` messages of the port in the batch.
  auto makeRoom = [this, &batch](int port, uint32_t count) {
    if (batch.count + count > maxBatch || (batch.count > 0 && batch.port != port)) {
      flush(batch);
      waitForOutputs(queueLimit);
    }
  };
  ordinal = 0;
  batch.due = due;
  const Event* event = player_.playCursor;
  while (player_.playing && event && event->timeMs < startMs) {
    ++ordinal;
    if (!isMuted(event)) {
      uint8_t status = event->status;
      if (isChased(event)) {
        int port = portOf(event);
        size_t key = chaseKey(event, port);
        size_t channel = key == npos ? 0 : key / keysPerChannel;
        bool isBank = (status & 0xF0) == 0xB0 && event->length >= 1 &&
                      (event->data()[0] == 0 || event->data()[0] == 32);
        bool send = key == npos || lastSetter[key] == ordinal;
        if (isBank) {
          bank[channel * 2 + (event->data()[0] == 0 ? 0 : 1)] =
              static_cast<int16_t>(event->length >= 2 ? event->data()[1] : 0);
          send = send && ordinal > lastSetter[channel * keysPerChannel + keyProgram];
        }
        if (send && (status & 0xF0) == 0xC0) {
          makeRoom(port, 3);
          uint8_t control = static_cast<uint8_t>(0xB0 | (status & 0x0F));
          for (int part = 0; part < 2; ++part)
            if (int16_t value = bank[channel * 2 + static_cast<size_t>(part)]; value != unset)
              appendBytes(batch, port, control, part == 0 ? 0 : 32, static_cast<uint8_t>(value));
        } else if (send) {
          makeRoom(port, 1);
        }
        if (send) append(batch, event, port);
      } else if (status == statusSysEx || status == statusSysExCont) {
        flush(batch);
        if (player_.playing) sendSysExEvent(event, due);
      } else if (isPortEvent(event)) {
        applyPortEvent(event);
      }
    }
    event = event->next();
    player_.playCursor = event;
  }
  flush(batch);
  restrike(batch);
  if (due == 0) waitForOutputs(0);
}

// Sends the pending batch when its output wants it; a stop while waiting drops it.
void PlaybackThread::flushWhenDue(MessageBatch& batch) {
  if (batch.count == 0) return;
  waitUntil(sendTime(batch.due, batch.port));
  if (player_.playing)
    flush(batch);
  else
    batch.count = 0;
}

// The longest time ahead of its due time that any output wants a message.
uint32_t PlaybackThread::longestLead() {
  uint32_t longest = 0;
  for (const OutputPort& port : output_.outputPorts)
    longest = std::max(longest, static_cast<uint32_t>(port.out->lead().count()));
  if (MidiOut* clicks = clickOwnOut())
    longest = std::max(longest, static_cast<uint32_t>(clicks->lead().count()));
  return longest;
}

// Collects the events of `event`'s tick into tick_ in the order they go out; returns the event
// after them.
const Event* PlaybackThread::gatherTick(const Event* event) {
  tick_.clear();
  const uint32_t tick = event->tick;
  for (; event && event->tick == tick; event = event->next()) tick_.push_back(event);
  orderTickEvents(tick_);
  return event;
}

void PlaybackThread::playEvent(const Event* event, uint32_t due, MessageBatch& batch) {
  uint8_t status = event->status;
  if (status >= 0x80 && status <= 0xEF && !isMuted(event)) {
    int port = portOf(event);
    if (batch.count == maxBatch || (batch.count > 0 && (batch.port != port || batch.due != due)))
      flushWhenDue(batch);
    append(batch, event, port);
    batch.due = due;
  } else if ((status == statusSysEx || status == statusSysExCont) && !isMuted(event)) {
    flushWhenDue(batch);
    waitUntil(sendTime(due, portOf(event)));
    if (player_.playing) sendSysExEvent(event, due);
  } else if (isPortEvent(event)) {
    applyPortEvent(event);  // also on a muted track: its later events keep their port
  }
}

// Plays the events from the play cursor up to `stopMs` (not included), the one at `startMs` due
// at `base`.
void PlaybackThread::playTimed(uint32_t startMs, uint32_t stopMs, uint32_t base,
                               MessageBatch& batch) {
  const Event* event = player_.playCursor;
  while (event && event->timeMs < stopMs) {
    if (!player_.playing) return;
    const uint32_t due = base + event->timeMs - startMs;
    sendClicksUntil(due, batch);
    const Event* next = gatherTick(event);
    for (const Event* played : tick_) {
      if (!player_.playing) return;
      playEvent(played, due, batch);
    }
    event = next;
    player_.playCursor = event;
  }
  if (player_.playing) flushWhenDue(batch);
}

// The timed phase of the player's span from `startMs`, looping where the span says; true when it
// got to its end (the song's or the span's) rather than being stopped.
bool PlaybackThread::playSpan(uint32_t startMs, MessageBatch& batch) {
  Player& p = player_;
  const PlaySpan span = p.span_;
  const uint32_t thruMs = span.thruTick > 0 ? tickToMs(song_, span.thruTick) : UINT32_MAX;
  const uint32_t fromMs = tickToMs(song_, span.fromTick);
  // A loop holds only a start inside its range; a start at or past a span's end (a jump there
  // while playing) plays on to the song's end.
  const bool inside = startMs >= fromMs && startMs < thruMs;
  const bool bounded = span.thruTick > 0 && span.fromTick < span.thruTick &&
                       (span.loop ? inside : startMs < thruMs);
  const uint32_t stopMs = bounded ? thruMs : UINT32_MAX;
  const bool loop = bounded && span.loop;
  // The song starts one lead from now, so its first messages reach an output as early as the
  // rest and land on their frames, not at the next period's start behind the others.
  p.clockBase = clock_.now() + 1 + longestLead();
  clicks_ = &p.clickPlan_;
  clickBase_ = p.clockBase;
  nextClick_ = 0;
  // The song's start comes after the count-in, if any.
  uint32_t base = p.clockBase + p.clickPlan_.countInMs;
  uint32_t segmentMs = startMs;
  for (;;) {
    playTimed(segmentMs, stopMs, base, batch);
    if (!p.playing) return false;
    if (!bounded) {
      // The rest after the last event belongs to the song: it ends at its End of Track.
      uint32_t endMs = tickToMs(song_, songEndTick(song_));
      if (!p.playCursor.load()) sendClicksUntil(UINT32_MAX, batch);
      if (!p.playCursor.load() && endMs > segmentMs) waitUntil(base + (endMs - segmentMs));
      return p.playing && !p.playCursor.load();
    }
    const uint32_t seam = base + (stopMs - segmentMs);
    sendClicksUntil(seam - 1, batch);
    const uint32_t lead = longestLead();
    waitUntil(seam > lead ? seam - lead : 0);
    if (!p.playing) return false;
    if (!loop) {
      waitUntil(seam);
      return p.playing;
    }
    // The seam: what still sounds ends there, the state at the range's start is restored, and
    // the range plays again from the seam on.
    releaseNotes(seam);
    restartClicks(span.fromTick, seam);
    p.playCursor = song_.firstEvent;
    resetPorts();
    if (song_.firstEvent && song_.firstEvent->timeMs < fromMs) chase(fromMs, batch, seam);
    if (!p.playing) return false;
    base = seam;
    segmentMs = fromMs;
  }
}

// The metronome's clicks due up to `due` go out in their time among the song's messages, early by
// their output's lead: a pending batch due no later than a click goes first.
void PlaybackThread::sendClicksUntil(uint32_t due, MessageBatch& batch) {
  if (!clicks_) return;
  const std::vector<ClickMessage>& clicks = clicks_->messages;
  while (nextClick_ < clicks.size() && player_.playing) {
    const ClickMessage& click = clicks[nextClick_];
    uint32_t clickDue = clickBase_ + click.ms;
    if (clickDue > due) return;
    if (batch.count > 0 && batch.due <= clickDue) flushWhenDue(batch);
    const auto lead = static_cast<uint32_t>(clickOut().lead().count());
    waitUntil(clickDue > lead ? clickDue - lead : 0);
    if (!player_.playing) return;
    if (click.length > 0) {
      MidiBytes message{click.bytes, click.length};
      clickOut().send(&message, 1, clock_.dueTime(clickDue));
      outputLost();
    }
    if (click.count > 0 || click.length == 0) player_.countInBeat = click.count;
    ++nextClick_;
  }
}

// A loop seam: a click still sounding ends there, and the range's clicks start again from it
// (no count-in the second time round).
void PlaybackThread::restartClicks(uint32_t fromTick, uint32_t seam) {
  if (!clicks_ || clicks_->messages.empty()) return;
  for (size_t i = nextClick_; i < clicks_->messages.size(); ++i) {
    const ClickMessage& click = clicks_->messages[i];
    if (click.length == 3 && (click.bytes[0] & 0xF0) == 0x80) {
      MidiBytes message{click.bytes, click.length};
      clickOut().send(&message, 1, clock_.dueTime(seam));
    }
  }
  MetronomeSettings settings = player_.metronome;
  settings.countInBars = 0;
  loopClicks_ = planClicks(song_, fromTick, settings);
  clicks_ = &loopClicks_;
  clickBase_ = seam;
  nextClick_ = 0;
}

void PlaybackThread::waitUntil(uint32_t due) {
  // Slices of at most 50 ms, so a stop or a lost output is seen in time.
  while (player_.playing && !outputLost()) {
    uint32_t now = clock_.now();
    if (now + 1 >= due) return;
    clock_.sleep(std::min<uint32_t>(50, due - (now + 1)));
  }
}

void PlaybackThread::run(uint32_t startMs) {
  Player& p = player_;
  p.lostOutputPort = -1;
  p.countInBeat = 0;
  resetPorts();
  // Reset all controllers and all sound off on every channel of every port, then 10 ms of sleep.
  sendResets();
  clock_.sleep(10);
  outputLost();
  p.playCursor = song_.firstEvent;
  MessageBatch batch;

  restrike_ = p.restrikeNotes;
  sounding_.reset(static_cast<size_t>(output_.portCount));
  tick_.reserve(256);
  if (song_.firstEvent && song_.firstEvent->timeMs < startMs) chase(startMs, batch, 0);
  setTimeCritical(true);
  bool ended = p.playing && playSpan(startMs, batch);
  p.countInBeat = 0;

  setTimeCritical(false);
  // A stop during the last wait is a stop, not an end.
  if (ended && p.playing) p.endReached = true;
  p.playing = false;
  batch.count = 0;
  releaseNotes(0);
  sendResets();
  timespec used{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &used);
  p.playbackCpuMicros = static_cast<uint64_t>(used.tv_sec) * 1000000 + used.tv_nsec / 1000;
  p.playerThread = 0;
}

void playbackThread(Player& player, const Song& song, uint32_t startMs) {
  PlaybackThread(player, song).run(startMs);
}

}  // namespace duzidu
