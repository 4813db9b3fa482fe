#include "playback/playbackThread.h"

#include <pthread.h>
#include <sched.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <ctime>
#include <system_error>
#include <thread>
#include <vector>

#include "model/song.h"
#include "model/timing.h"
#include "playback/midiOutput.h"
#include "playback/transport.h"

namespace duzidu {

std::atomic<uint32_t> clockBase{0};
std::atomic<uint64_t> playbackCpuMicros{0};

namespace {

struct MessageBatch {
  RtmidiMessage messages[rtmidiMaxBatch];
  uint32_t count = 0;
  int port = 0;
  uint32_t due = 0;
};

std::thread threadHandle;
uint32_t lastThreadId = 0;

// A thread still running at exit is asked to stop and joined, so the process never ends on a
// joinable std::thread.
struct ThreadReaper {
  ~ThreadReaper() {
    playing = false;
    if (threadHandle.joinable()) threadHandle.join();
  }
} reaper;

TrackEntry* trackEntryOf(const Event* event) {
  if (event->track < 0 || static_cast<size_t>(event->track) >= playedSong->tracks.size())
    return nullptr;
  return &playedSong->tracks[static_cast<size_t>(event->track)];
}

// The window thread reads the ports while the thread writes them.
int32_t loadPort(TrackEntry& entry) {
  return std::atomic_ref<int32_t>(entry.port).load(std::memory_order_relaxed);
}
void storePort(TrackEntry& entry, int32_t port) {
  std::atomic_ref<int32_t>(entry.port).store(port, std::memory_order_relaxed);
}

int portOf(const Event* event) {
  TrackEntry* entry = trackEntryOf(event);
  uint32_t port = entry ? static_cast<uint32_t>(loadPort(*entry)) : 0;
  return static_cast<int>(port % static_cast<uint32_t>(portCount));
}

bool isMuted(const Event* event) {
  TrackEntry* entry = trackEntryOf(event);
  return entry && entry->muted != 0;
}

bool isPortEvent(const Event* event) { return event->isMeta(metaPort) && event->length >= 1; }

void applyPortEvent(const Event* event) {
  if (TrackEntry* entry = trackEntryOf(event)) storePort(*entry, event->data[0]);
}

// The stop request of a lost output: the thread ends at once and the window side reports it.
bool outputLost() {
  const char* why = nullptr;
  uint32_t source = rtmidi().lostSource(&why);
  if (source == 0) return false;
  if (lostOutputPort.load() < 0) {
    int port = 0;
    while (port < portCount && outputPorts[port].appInstance != source) ++port;
    lostOutputReason = why;
    lostOutputPort = port < portCount ? port : 0;
  }
  playing = false;
  return true;
}

void flush(MessageBatch& batch) {
  if (batch.count == 0) return;
  for (uint32_t i = 0; i < batch.count; ++i) batch.messages[i].time = batch.due;
  rtmidi().sendMessages(batch.messages, batch.count);
  batch.count = 0;
  outputLost();
}

void append(MessageBatch& batch, const Event* event, int port) {
  RtmidiMessage& message = batch.messages[batch.count++];
  message.source = outputPorts[static_cast<size_t>(port)].appInstance;
  message.bytes[0] = event->status;
  std::memset(message.bytes + 1, 0, 3);
  std::memcpy(message.bytes + 1, event->data, std::min<uint32_t>(event->length, 3));
  batch.port = port;
}

void appendBytes(MessageBatch& batch, int port, uint8_t status, uint8_t first, uint8_t second) {
  batch.messages[batch.count++] = {outputPorts[static_cast<size_t>(port)].appInstance, 0, 0,
                                   {status, first, second, 0}};
  batch.port = port;
}

// When the port's output wants a message due at `due`.
uint32_t sendTime(uint32_t due, int port) {
  uint32_t lead = rtmidi().lead(outputPorts[static_cast<size_t>(port)].appInstance);
  return due > lead ? due - lead : 0;
}

// Waits (seeing a stop within one slice) while more than `limit` messages wait in the outputs.
void waitForOutputs(size_t limit) {
  Rtmidi& midi = rtmidi();
  while (playing && midi.queued() > limit && !outputLost()) midi.sleep(1);
}

void sendResets() {
  RtmidiMessage resets[rtmidiMaxBatch];
  for (int p = 0; p < portCount; ++p) {
    for (uint8_t channel = 0; channel < 16; ++channel) {
      resets[2 * channel] = {outputPorts[p].appInstance, 0, 0, {uint8_t(0xB0 + channel), 121, 0, 0}};
      resets[2 * channel + 1] = {outputPorts[p].appInstance, 0, 0, {uint8_t(0xB0 + channel), 120, 0, 0}};
    }
    rtmidi().sendMessages(resets, rtmidiMaxBatch);
  }
}

// The timed phase runs in the time-critical class where the system grants it.
void setTimeCritical(bool on) {
  sched_param param{};
  if (!on) {
    pthread_setschedparam(pthread_self(), SCHED_OTHER, &param);
    return;
  }
  if (!rtmidi().realTimeClock()) return;
  for (int policy : {SCHED_FIFO, SCHED_RR}) {
    param.sched_priority = sched_get_priority_min(policy);
    if (pthread_setschedparam(pthread_self(), policy, &param) == 0) return;
  }
}

void sysExFrom(int port, const uint8_t* prefix, uint32_t prefixLength, uint32_t length,
               const uint8_t* data, uint32_t due) {
  thread_local std::vector<uint8_t> buffer;
  buffer.assign(prefix, prefix + prefixLength);
  buffer.insert(buffer.end(), data, data + length);
  if (buffer.empty()) return;
  rtmidi().sendSysEx(outputPorts[static_cast<size_t>(port)].appInstance, buffer.data(),
                     static_cast<uint32_t>(buffer.size()), due);
  outputLost();
}

// A SysEx event (F0, 0xF0 put in front) or an escape (F7, bytes sent as they stand) to its
// track's port, due at `due` (0: at once).
void sendSysExEvent(const Event* event, uint32_t due) {
  const uint8_t start = statusSysEx;
  if (event->status == statusSysEx)
    sysExFrom(portOf(event), &start, 1, event->length, event->data, due);
  else
    sysExFrom(portOf(event), nullptr, 0, event->length, event->data, due);
}

// The chase state's keys per port and channel: controllers 0-127, then program, channel pressure
// and pitch bend.
constexpr size_t keyProgram = 128, keyPressure = 129, keyBend = 130, keysPerChannel = 131;

// What a data entry or increment sets depends on the parameter number sent before it, so these
// controllers are never folded: they go out all, in their order.
bool isParameterController(uint8_t controller) {
  return controller == 6 || controller == 38 || (controller >= 96 && controller <= 101);
}

// The chase state slot an event sets, or npos for one that is always sent.
size_t chaseKey(const Event* event, int port) {
  constexpr size_t npos = SIZE_MAX;
  size_t key;
  switch (event->status & 0xF0) {
    case 0xB0:
      if (event->length < 1 || isParameterController(event->data[0])) return npos;
      key = event->data[0] & 0x7F;
      break;
    case 0xC0: key = keyProgram; break;
    case 0xD0: key = keyPressure; break;
    default: key = keyBend; break;
  }
  return (static_cast<size_t>(port) * 16 + (event->status & 0x0F)) * keysPerChannel + key;
}

bool isChased(uint8_t status) { return status >= 0xB0 && status <= 0xEF; }

// Sends what is in effect at the start time: of every controller, program, pressure and bend per
// channel and port only the last value before the start, each in its place among the others and
// the SysEx (so a value set after a SysEx reset stays set); the parameter controllers all. A
// program goes with the bank select in effect when it was chosen, and a bank select before the
// last program only with it. The first pass finds each slot's last event, the second sends. The
// outputs get the chase a period's buffer at a time, and the timed phase starts once they have
// delivered it.
void chase(uint32_t startMs, MessageBatch& batch) {
  constexpr size_t npos = SIZE_MAX;
  constexpr int16_t unset = -1;
  const size_t channels = static_cast<size_t>(portCount) * 16;
  thread_local std::vector<uint32_t> lastSetter;
  thread_local std::vector<int16_t> bank;  // MSB and LSB per port and channel as the song goes
  lastSetter.assign(channels * keysPerChannel, 0);
  bank.assign(channels * 2, unset);
  uint32_t ordinal = 0;
  for (Event* event = playCursor; playing && event && event->timeMs < startMs; event = event->next) {
    ++ordinal;
    if (isMuted(event)) continue;
    if (isChased(event->status)) {
      size_t key = chaseKey(event, portOf(event));
      if (key != npos) lastSetter[key] = ordinal;
    } else if (isPortEvent(event)) {
      applyPortEvent(event);
    }
  }
  for (TrackEntry& entry : playedSong->tracks) storePort(entry, 0);

  // Beyond this many messages waiting in the outputs, the chase waits for them.
  constexpr size_t queueLimit = 4096;
  // Room for `count` messages of the port in the batch.
  auto makeRoom = [&batch](int port, uint32_t count) {
    if (batch.count + count > rtmidiMaxBatch || (batch.count > 0 && batch.port != port)) {
      flush(batch);
      waitForOutputs(queueLimit);
    }
  };
  ordinal = 0;
  Event* event = playCursor;
  while (playing && event && event->timeMs < startMs) {
    ++ordinal;
    if (!isMuted(event)) {
      uint8_t status = event->status;
      if (isChased(status)) {
        int port = portOf(event);
        size_t key = chaseKey(event, port);
        size_t channel = key == npos ? 0 : key / keysPerChannel;
        bool isBank = (status & 0xF0) == 0xB0 && event->length >= 1 &&
                      (event->data[0] == 0 || event->data[0] == 32);
        bool send = key == npos || lastSetter[key] == ordinal;
        if (isBank) {
          bank[channel * 2 + (event->data[0] == 0 ? 0 : 1)] =
              static_cast<int16_t>(event->length >= 2 ? event->data[1] : 0);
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
        if (playing) sendSysExEvent(event, 0);
      } else if (isPortEvent(event)) {
        applyPortEvent(event);
      }
    }
    event = event->next;
    playCursor = event;
  }
  flush(batch);
  waitForOutputs(0);
}

// Sends the pending batch when its output wants it; a stop while waiting drops it.
void flushWhenDue(MessageBatch& batch) {
  if (batch.count == 0) return;
  waitUntil(sendTime(batch.due, batch.port));
  if (playing)
    flush(batch);
  else
    batch.count = 0;
}

// The longest time ahead of its due time that any output wants a message.
uint32_t longestLead() {
  uint32_t longest = 0;
  for (int port = 0; port < portCount; ++port)
    longest = std::max(longest, rtmidi().lead(outputPorts[static_cast<size_t>(port)].appInstance));
  return longest;
}

void playTimed(uint32_t startMs, MessageBatch& batch) {
  setTimeCritical(true);
  // The song starts one lead from now, so its first messages reach an output as early as the
  // rest and land on their frames, not at the next period's start behind the others.
  clockBase = midiClock() + 1 + longestLead();
  Event* event = playCursor;
  while (event) {
    if (!playing) return;
    uint32_t due = clockBase + event->timeMs - startMs;
    uint8_t status = event->status;
    if (status >= 0x80 && status <= 0xEF && !isMuted(event)) {
      int port = portOf(event);
      if (batch.count == rtmidiMaxBatch ||
          (batch.count > 0 && (batch.port != port || batch.due != due)))
        flushWhenDue(batch);
      append(batch, event, port);
      batch.due = due;
    } else if ((status == statusSysEx || status == statusSysExCont) && !isMuted(event)) {
      flushWhenDue(batch);
      waitUntil(sendTime(due, portOf(event)));
      if (playing) sendSysExEvent(event, due);
    } else if (isPortEvent(event)) {
      applyPortEvent(event);  // also on a muted track: its later events keep their port
    }
    event = event->next;
    playCursor = event;
  }
  if (playing) flushWhenDue(batch);
}

}  // namespace

void waitUntil(uint32_t due) {
  Rtmidi& midi = rtmidi();
  // Slices of at most 50 ms, so a stop or a lost output is seen in time.
  while (playing && !outputLost()) {
    uint32_t now = midiClock();
    if (now + 1 >= due) return;
    midi.sleep(std::min<uint32_t>(50, due - (now + 1)));
  }
}

void sendControllerReset() {
  sendResets();
  rtmidi().sleep(10);
}

void playbackThread(uint32_t startMs) {
  lostOutputPort = -1;
  for (TrackEntry& entry : playedSong->tracks) storePort(entry, 0);
  rtmidi().timerControl(timerStart);
  sendControllerReset();
  outputLost();
  playCursor = playedSong->firstEvent;
  MessageBatch batch;

  if (playedSong->firstEvent && playedSong->firstEvent->timeMs < startMs) chase(startMs, batch);
  playTimed(startMs, batch);
  // The rest after the last event belongs to the song: it ends at its End of Track.
  if (playing && !playCursor.load()) {
    uint32_t endMs = tickToMs(*playedSong, songEndTick(*playedSong));
    if (endMs > startMs) waitUntil(clockBase + (endMs - startMs));
  }

  setTimeCritical(false);
  // A stop during the last wait is a stop, not an end.
  if (!playCursor.load() && playing) endReached = true;
  playing = false;
  sendResets();
  rtmidi().timerControl(timerStop);
  timespec used{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &used);
  playbackCpuMicros = static_cast<uint64_t>(used.tv_sec) * 1000000 + used.tv_nsec / 1000;
  playerThread = 0;
}

bool startPlaybackThread(uint32_t startMs) {
  joinPlaybackThread();
  if (portCount <= 0) return false;
  clockBase = 0;
  if (++lastThreadId == 0) ++lastThreadId;
  playerThread = lastThreadId;
  try {
    threadHandle = std::thread(playbackThread, startMs);
  } catch (const std::system_error&) {
    playerThread = 0;
    return false;
  }
  return true;
}

void joinPlaybackThread() {
  if (threadHandle.joinable()) threadHandle.join();
}

}  // namespace duzidu
