// notes: every note of a file as one line, its Note On paired with the event that ends it.
#include <cstdio>
#include <string>
#include <vector>

#include "cli/cliCommand.h"
#include "cli/cliOutput.h"
#include "model/smfFile.h"
#include "tracks/noteText.h"

namespace duzidu::cli {

namespace {

int runNotes(const std::vector<std::string>& args) {
  if (args.size() != 1) {
    std::fprintf(stderr, "usage: duzidu-cli notes FILE\n");
    return 2;
  }
  Song song;
  std::string reason;
  if (!loadSongFile(args[0], song, &reason)) return failLoad(reason);
  if (!writeOut(noteHeaderLine() + "\n")) return 0;
  for (const NoteSpan& note : pairNotes(song))
    if (!writeOut(noteLine(song, note) + "\n")) break;
  return 0;
}

const bool registered = registerCliCommand("notes", "notes FILE", runNotes);

}  // namespace

}  // namespace duzidu::cli
