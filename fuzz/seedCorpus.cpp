// Writes the fuzzers' starting corpus: generated songs of a few sizes and shapes, the demo song,
// and, for the edit fuzzer, each of them behind a run of every edit command.
//
//   seedCorpus DIR   writes DIR/readSmf/* and DIR/edit/*
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "model/smfWriter.h"
#include "resources/demoSong.h"
#include "songGenerator.h"

using namespace duzidu;

namespace {

void writeSeed(const std::filesystem::path& path, const std::vector<uint8_t>& bytes) {
  std::ofstream(path, std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes.data()),
             static_cast<std::streamsize>(bytes.size()));
}

// Events of other kinds than the generator's: SysEx, texts, key signature, a pitch wheel, a
// program change, a port, an SMPTE offset.
std::vector<uint8_t> variedSong() {
  Song song;
  insertTracks(song, 0, 2);
  auto add = [&](uint32_t tick, int track, uint8_t status, uint8_t meta,
                 std::vector<uint8_t> data) {
    appendEvent(song, makeEvent(tick, track, status, meta, data.data(),
                                static_cast<uint32_t>(data.size())));
  };
  add(0, 0, statusMeta, metaSmpteOffset, {1, 2, 3, 4, 5});
  add(0, 0, statusMeta, metaTrackName, {'S', 'o', 'n', 'g'});
  add(0, 0, statusMeta, 0x59, {0xFD, 1});
  add(0, 1, statusMeta, metaPort, {1});
  add(0, 1, statusSysEx, 0, {0x7E, 0x7F, 0x09, 0x01, 0xF7});
  add(0, 1, 0xC3, 0, {5});
  add(10, 1, 0xE3, 0, {0x00, 0x40});
  add(20, 1, 0x93, 0, {60, 90});
  add(30, 1, statusMeta, 0x05, {'l', 'a'});
  add(96, 1, 0x83, 0, {60, 0});
  add(96, 1, statusSysExCont, 0, {0x01, 0xF7});
  std::vector<uint8_t> image;
  writeSmf(song, image);
  return image;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: seedCorpus DIR\n");
    return 2;
  }
  std::filesystem::path dir = argv[1];
  std::filesystem::create_directories(dir / "readSmf");
  std::filesystem::create_directories(dir / "edit");

  std::vector<std::vector<uint8_t>> songs;
  Song song;
  buildDemoSong(song);
  songs.emplace_back();
  writeSmf(song, songs.back());
  for (auto [events, tracks] : {std::pair{12u, 2}, {40u, 3}, {120u, 5}, {300u, 9}}) {
    bench::generateSong(song, events, tracks);
    songs.emplace_back();
    writeSmf(song, songs.back());
  }
  songs.push_back(variedSong());

  // One run per song of every command in turn, each with a few argument bytes.
  std::vector<uint8_t> commands;
  for (uint8_t command = 0; command < 20; ++command)
    commands.insert(commands.end(), {command, 0x01, 0x10, 0x02, 0x30, 0x03, 0x40, 0x00, 0x60});
  for (size_t i = 0; i < songs.size(); ++i) {
    writeSeed(dir / "readSmf" / ("song-" + std::to_string(i)), songs[i]);
    std::vector<uint8_t> edit = {static_cast<uint8_t>(commands.size() >> 8),
                                 static_cast<uint8_t>(commands.size())};
    edit.insert(edit.end(), commands.begin(), commands.end());
    edit.insert(edit.end(), songs[i].begin(), songs[i].end());
    writeSeed(dir / "edit" / ("song-" + std::to_string(i)), edit);
  }
  return 0;
}
