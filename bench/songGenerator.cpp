/*
 * Builds benchmark songs in code and measures memory. generateSong fills a song with a tempo, a
 * time signature and pseudo-random notes, then calls reloadAsFromFile. reloadAsFromFile sorts the
 * song, writes it to a byte image and reads it back, so the events sit in memory as a loaded
 * file's would. residentNow and peakResident read the process's current and peak resident memory
 * on Linux.
 */
#include "songGenerator.h"

#include <unistd.h>

#include <cstdio>
#include <vector>
#include <sys/resource.h>

#include "model/smfFile.h"
#include "model/smfWriter.h"

namespace duzidu::bench {

namespace {

void add(Song& song, uint32_t tick, int track, uint8_t status, uint8_t d0, uint8_t d1) {
  const uint8_t data[2] = {d0, d1};
  appendEvent(song, makeEvent(tick, track, status, 0, data, 2));
}

}  // namespace

// Two events go to the tempo and signature, and each pass of the inner loop adds two. So 1,000,000
// events in 16 tracks gives 15 note tracks and perTrack 66,666, which means 33,333 passes and
// 999,992 events in all.
void generateSong(Song& song, uint32_t events, int tracks) {
  clearSong(song);
  song.format = 1;
  song.division = 480;
  insertTracks(song, 0, tracks);
  const uint8_t tempo[3] = {0x07, 0xA1, 0x20};
  appendEvent(song, makeEvent(0, 0, statusMeta, metaTempo, tempo, 3));
  const uint8_t signature[4] = {4, 2, 24, 8};
  appendEvent(song, makeEvent(0, 0, statusMeta, metaTimeSignature, signature, 4));
  // Tracks 1.. get the notes in turn, track by track as a file holds them.
  int noteTracks = tracks - 1;
  uint32_t perTrack = (events - 2) / static_cast<uint32_t>(noteTracks);
  // The fixed seed gives the same song on every run.
  uint32_t seed = 12345;
  for (int t = 1; t <= noteTracks; ++t) {
    auto channel = static_cast<uint8_t>((t - 1) % 16);
    uint32_t tick = 0;
    for (uint32_t i = 0; i + 1 < perTrack; i += 2) {
      seed = seed * 1103515245 + 12345;
      // Keys fall in 36 to 83.
      auto key = static_cast<uint8_t>(36 + (seed >> 16) % 48);
      // On every 32nd pass, volume controller 7 takes the Note On's place; the Note Off after it
      // is still added.
      if (i % 64 == 0) {
        add(song, tick, t, static_cast<uint8_t>(0xB0 | channel), 7,
            static_cast<uint8_t>(seed >> 24 & 0x7F));
      } else {
        add(song, tick, t, static_cast<uint8_t>(0x90 | channel), key, 100);
      }
      add(song, tick + 100, t, static_cast<uint8_t>(0x80 | channel), key, 64);
      // Steps of 120 to 480 ticks always exceed the 100-tick note length, so a track's notes never
      // overlap.
      tick += 120 * (1 + (seed >> 8) % 4);
    }
  }
  reloadAsFromFile(song);
}

void reloadAsFromFile(Song& song) {
  // Events were appended track by track, so they are sorted before writing.
  sortEvents(song);
  std::vector<uint8_t> image;
  writeSmf(song, image);
  readSongBytes(image.data(), image.size(), "generated", song, nullptr);
}

size_t residentNow() {
  std::FILE* statm = std::fopen("/proc/self/statm", "r");
  if (!statm) return 0;
  unsigned long size = 0, resident = 0;
  int read = std::fscanf(statm, "%lu %lu", &size, &resident);
  std::fclose(statm);
  // The second statm field counts resident pages; multiplying by the page size turns it into
  // bytes. Failure gives 0.
  return read == 2 ? resident * static_cast<size_t>(sysconf(_SC_PAGESIZE)) : 0;
}

size_t peakResident() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  // On Linux ru_maxrss is in kilobytes.
  return static_cast<size_t>(usage.ru_maxrss) * 1024;
}

}  // namespace duzidu::bench
