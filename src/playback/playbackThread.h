// The playback thread: chases the controllers, programs and SysEx in effect at the start time,
// then sends the song's events through the output ports at their real times. Its only time
// source is the subsystem's clock, so a test that drives the simulated clock sets every due time.
#pragma once

#include <atomic>
#include <cstdint>

namespace duzidu {

// Clock value at the start of the timed phase plus 1.
extern std::atomic<uint32_t> clockBase;
// CPU time the last playback thread used, in microseconds (for the benchmarks).
extern std::atomic<uint64_t> playbackCpuMicros;

// The chase controllers: bank select LSB/MSB are not among them; repeated values of these within
// one batch are folded into one message.
bool isChaseController(uint8_t controller);

// The thread body: plays currentSong from `startMs` until its end or until `playing` is cleared.
void playbackThread(uint32_t startMs);
// Returns when the clock is within 1 ms of `due`, or when `playing` is clear.
void waitUntil(uint32_t due);
// An F0 event's data as one SysEx message (0xF0 put in front) from the port's instance.
void sendSysEx(int port, uint32_t length, const uint8_t* data);
// An F7 event's data exactly as they are.
void sendEscapeBytes(int port, uint32_t length, const uint8_t* data);
// Reset all controllers and all sound off on every channel of every port, then 10 ms of sleep.
void sendControllerReset();

// Sets playerThread and runs playbackThread on a new thread; false (playerThread 0) when no
// thread can be created or there is no port to play to.
bool startPlaybackThread(uint32_t startMs);
// Waits for a playback thread to end (also one already in its end step) and joins it.
void joinPlaybackThread();

}  // namespace duzidu
