// Writes a generated song of about N events in T tracks to a file, for timing the programs on
// songs of a known size: makeSongFile OUT.mid EVENTS [TRACKS]
#include <cstdio>
#include <cstdlib>
#include <string>

#include "model/smfFile.h"
#include "songGenerator.h"

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: makeSongFile OUT.mid EVENTS [TRACKS]\n");
    return 2;
  }
  auto events = static_cast<uint32_t>(std::strtoul(argv[2], nullptr, 10));
  int tracks = argc > 3 ? std::atoi(argv[3]) : 16;
  duzidu::Song song;
  duzidu::bench::generateSong(song, events, tracks < 2 ? 2 : tracks);
  std::string error;
  if (!duzidu::saveSongFile(argv[1], song, &error)) {
    std::fprintf(stderr, "%s\n", error.c_str());
    return 1;
  }
  return 0;
}
