// Small songs and the notes they hold, shared by the pairing tests of the core and of
// `duzidu-cli notes`: the same bytes must give the same notes both ways.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace duzidu::test {

struct NoteSong {
  const char* name;
  std::vector<uint8_t> file;
  // One per note in the order of their Note Ons, as noteLine writes them with runs of blanks
  // made one: track, channel, pitch name, start, end, length, velocity, end velocity.
  std::vector<std::string> notes;
};

std::vector<NoteSong> noteSongs();

// A note line with each run of blanks made one, and none at its ends.
std::string squeezeBlanks(const std::string& line);

}  // namespace duzidu::test
