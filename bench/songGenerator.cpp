#include "songGenerator.h"

#include <unistd.h>

#include <cstdio>
#include <vector>
#include <sys/resource.h>

#include "model/smfReader.h"
#include "model/smfWriter.h"
#include "model/timing.h"

namespace duzidu::bench {

namespace {

void add(Song& song, uint32_t tick, int track, uint8_t status, uint8_t d0, uint8_t d1,
         uint32_t length = 2) {
  Event* e = newEvent(length);
  e->index = 0;
  e->tick = tick;
  e->timeMs = 0;
  e->position = 0;
  e->track = static_cast<int16_t>(track);
  e->status = status;
  e->metaType = 0;
  e->data[0] = d0;
  if (length > 1) e->data[1] = d1;
  appendEvent(song, e);
}

}  // namespace

void generateSong(Song& song, uint32_t events, int tracks) {
  clearSong(song);
  song.format = 1;
  song.division = 480;
  insertTracks(song, 0, tracks);
  Event* tempo = newEvent(3);
  *tempo = Event{0, 0, 0, 0, 3, 0, statusMeta, metaTempo, nullptr, nullptr, tempo->data};
  tempo->data[0] = 0x07;
  tempo->data[1] = 0xA1;
  tempo->data[2] = 0x20;
  appendEvent(song, tempo);
  Event* signature = newEvent(4);
  *signature = Event{0, 0, 0, 0, 4, 0, statusMeta, metaTimeSignature, nullptr, nullptr, signature->data};
  signature->data[0] = 4;
  signature->data[1] = 2;
  signature->data[2] = 24;
  signature->data[3] = 8;
  appendEvent(song, signature);
  // Tracks 1.. get the notes in turn, track by track as a file holds them.
  int noteTracks = tracks - 1;
  uint32_t perTrack = (events - 2) / static_cast<uint32_t>(noteTracks);
  uint32_t seed = 12345;
  for (int t = 1; t <= noteTracks; ++t) {
    auto channel = static_cast<uint8_t>((t - 1) % 16);
    uint32_t tick = 0;
    for (uint32_t i = 0; i + 1 < perTrack; i += 2) {
      seed = seed * 1103515245 + 12345;
      auto key = static_cast<uint8_t>(36 + (seed >> 16) % 48);
      if (i % 64 == 0) {
        add(song, tick, t, static_cast<uint8_t>(0xB0 | channel), 7, static_cast<uint8_t>(seed >> 24 & 0x7F));
      } else {
        add(song, tick, t, static_cast<uint8_t>(0x90 | channel), key, 100);
      }
      add(song, tick + 100, t, static_cast<uint8_t>(0x80 | channel), key, 64);
      tick += 120 * (1 + (seed >> 8) % 4);
    }
  }
  // Through a file image and back, so the events lie in memory as a loaded song's do.
  sortEvents(song);
  std::vector<uint8_t> image;
  writeSmf(song, image);
  readSmf(image.data(), image.size(), song);
  sortEvents(song);
  retimeSong(song);
  rebuildIndex(song);
}

size_t residentNow() {
  std::FILE* statm = std::fopen("/proc/self/statm", "r");
  if (!statm) return 0;
  unsigned long size = 0, resident = 0;
  int read = std::fscanf(statm, "%lu %lu", &size, &resident);
  std::fclose(statm);
  return read == 2 ? resident * static_cast<size_t>(sysconf(_SC_PAGESIZE)) : 0;
}

size_t peakResident() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return static_cast<size_t>(usage.ru_maxrss) * 1024;
}

}  // namespace duzidu::bench
