/*
 * Takes the --encoding option out of a command's words and checks its name against the encodings
 * the system converts. When the option is absent, the result is automatic detection. The chosen
 * name is applied to the song after loading, and the song's encoding state can be turned into a
 * short description.
 */
#include "cli/encodingOption.h"

#include <cstdio>

#include "model/textEncoding.h"

namespace duzidu::cli {

bool takeEncodingOption(std::vector<std::string>& args, std::string* name) {
  for (size_t i = 0; i < args.size(); ++i) {
    if (args[i] != "--encoding") continue;
    if (i + 1 >= args.size()) {
      std::fprintf(stderr, "--encoding needs an encoding's name (e.g. Shift-JIS, Windows-1252)\n");
      return false;
    }
    // An empty canonical name means the system cannot convert that encoding. Only the first
    // "--encoding" in the words is examined.
    std::string known = canonicalEncodingName(args[i + 1]);
    if (known.empty()) {
      std::fprintf(stderr, "not an encoding this system converts: %s\n", args[i + 1].c_str());
      return false;
    }
    *name = known;
    // Removes the option and its value together, so the command's own parsing never sees them.
    args.erase(args.begin() + std::ptrdiff_t(i), args.begin() + std::ptrdiff_t(i) + 2);
    return true;
  }
  *name = automaticEncoding;
  return true;
}

void applyEncodingOption(Song& song, const std::string& name) { chooseSongEncoding(song, name); }

std::string encodingDescription(const Song& song) {
  const SongEncoding& e = song.encoding;
  if (e.chosen) return e.name + " (chosen; detected: " + e.detected + ")";
  return e.name + (e.uncertain ? " (uncertain)" : "");
}

}  // namespace duzidu::cli
