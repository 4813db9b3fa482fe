// The playback thread: chases the controllers, programs and SysEx in effect at the start time,
// then sends the song's events through the output ports with their real times, each as early as
// its output wants it. Its only time source is the subsystem's clock, so a test that drives the
// simulated clock sets every due time. An output that is lost (its server went away) ends it as
// a stop does, with lostOutputPort set (playback/transport.h).
#pragma once

#include <atomic>
#include <cstdint>

namespace duzidu {

// Clock value at the start of the timed phase plus 1.
extern std::atomic<uint32_t> clockBase;
// CPU time the last playback thread used, in microseconds (for the benchmarks).
extern std::atomic<uint64_t> playbackCpuMicros;

// The thread body: plays playedSong from `startMs` until its end or until `playing` is cleared.
void playbackThread(uint32_t startMs);
// Returns when the clock is within 1 ms of `due`, or when `playing` is clear or an output was lost
// (which clears it).
void waitUntil(uint32_t due);
// Reset all controllers and all sound off on every channel of every port, then 10 ms of sleep.
void sendControllerReset();

// Sets playerThread and runs playbackThread on a new thread; false (playerThread 0) when no
// thread can be created or there is no port to play to.
bool startPlaybackThread(uint32_t startMs);
// Waits for a playback thread to end (also one already in its end step) and joins it.
void joinPlaybackThread();

}  // namespace duzidu
