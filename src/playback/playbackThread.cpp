#include "playback/playbackThread.h"

#include <pthread.h>
#include <sched.h>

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
  if (event->track < 0 || static_cast<size_t>(event->track) >= currentSong.tracks.size())
    return nullptr;
  return &currentSong.tracks[static_cast<size_t>(event->track)];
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

void flush(MessageBatch& batch) {
  if (batch.count == 0) return;
  rtmidi().sendMessages(batch.messages, batch.count);
  batch.count = 0;
}

void append(MessageBatch& batch, const Event* event, int port) {
  RtmidiMessage& message = batch.messages[batch.count++];
  message.source = outputPorts[static_cast<size_t>(port)].appInstance;
  message.bytes[0] = event->status;
  std::memset(message.bytes + 1, 0, 3);
  std::memcpy(message.bytes + 1, event->data, std::min<uint32_t>(event->length, 3));
  batch.port = port;
}

// Repeated values of a chase controller within the batch overwrite the earlier message.
bool foldIntoBatch(MessageBatch& batch, const Event* event) {
  if ((event->status & 0xF0) != 0xB0 || event->length < 1 || !isChaseController(event->data[0]))
    return false;
  for (uint32_t i = 0; i < batch.count; ++i) {
    RtmidiMessage& message = batch.messages[i];
    if (message.bytes[0] == event->status && message.bytes[1] == event->data[0]) {
      std::memcpy(message.bytes + 1, event->data, std::min<uint32_t>(event->length, 3));
      return true;
    }
  }
  return false;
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

// A SysEx event (F0) or an escape (F7, bytes sent as they stand) to its track's port.
void sendSysExEvent(const Event* event) {
  if (event->status == statusSysEx)
    sendSysEx(portOf(event), event->length, event->data);
  else
    sendEscapeBytes(portOf(event), event->length, event->data);
}

void chase(uint32_t startMs, MessageBatch& batch) {
  Event* event = playCursor;
  while (playing && event && event->timeMs < startMs) {
    if (!isMuted(event)) {
      uint8_t status = event->status;
      if (status >= 0xB0 && status <= 0xEF) {
        int port = portOf(event);
        if (batch.count == rtmidiMaxBatch || (batch.count > 0 && batch.port != port)) flush(batch);
        if (batch.count == 0 || !foldIntoBatch(batch, event)) append(batch, event, port);
      } else if (status == statusSysEx || status == statusSysExCont) {
        flush(batch);
        if (playing) sendSysExEvent(event);
      } else if (isPortEvent(event)) {
        applyPortEvent(event);
      }
    }
    event = event->next;
    playCursor = event;
  }
  flush(batch);
}

// Sends the pending batch at its due time; a stop while waiting drops it.
void flushWhenDue(MessageBatch& batch) {
  if (batch.count == 0) return;
  waitUntil(batch.due);
  if (playing)
    flush(batch);
  else
    batch.count = 0;
}

void playTimed(uint32_t startMs, MessageBatch& batch) {
  setTimeCritical(true);
  clockBase = midiClock() + 1;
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
      waitUntil(due);
      if (playing) sendSysExEvent(event);
    } else if (isPortEvent(event)) {
      applyPortEvent(event);  // also on a muted track: its later events keep their port
    }
    event = event->next;
    playCursor = event;
  }
  if (playing) flushWhenDue(batch);
}

void sysExFrom(int port, const uint8_t* prefix, uint32_t prefixLength, uint32_t length,
               const uint8_t* data) {
  thread_local std::vector<uint8_t> buffer;
  buffer.assign(prefix, prefix + prefixLength);
  buffer.insert(buffer.end(), data, data + length);
  if (buffer.empty()) return;
  rtmidi().sendSysEx(outputPorts[static_cast<size_t>(port)].appInstance, buffer.data(),
                     static_cast<uint32_t>(buffer.size()));
}

}  // namespace

bool isChaseController(uint8_t controller) {
  switch (controller) {
    case 1: case 5: case 7: case 10: case 11: case 64: case 65: case 66: case 67:
    case 84: case 91: case 92: case 93: case 94:
      return true;
    default:
      return false;
  }
}

void waitUntil(uint32_t due) {
  Rtmidi& midi = rtmidi();
  while (playing && midiClock() + 100 < due) midi.sleep(50);
  if (!playing) return;
  uint32_t now = midiClock();
  if (now + 1 < due) midi.sleep(due - (now + 1));
}

void sendSysEx(int port, uint32_t length, const uint8_t* data) {
  const uint8_t start = statusSysEx;
  sysExFrom(port, &start, 1, length, data);
}

void sendEscapeBytes(int port, uint32_t length, const uint8_t* data) {
  sysExFrom(port, nullptr, 0, length, data);
}

void sendControllerReset() {
  sendResets();
  rtmidi().sleep(10);
}

void playbackThread(uint32_t startMs) {
  for (TrackEntry& entry : currentSong.tracks) storePort(entry, 0);
  rtmidi().timerControl(timerStart);
  sendControllerReset();
  playCursor = currentSong.firstEvent;
  MessageBatch batch;

  if (currentSong.firstEvent && currentSong.firstEvent->timeMs < startMs) chase(startMs, batch);
  playTimed(startMs, batch);
  // The rest after the last event belongs to the song: it ends at its End of Track.
  if (playing && !playCursor.load()) {
    uint32_t endMs = tickToMs(currentSong, songEndTick(currentSong));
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
