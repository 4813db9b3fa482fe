// copy and demo: writing files.
#include <cstdio>
#include <string>
#include <vector>

#include "document/document.h"
#include "cli/cliCommand.h"
#include "cli/cliOutput.h"
#include "model/smfFile.h"
#include "resources/demoSong.h"

namespace duzidu::cli {

namespace {

int runCopy(const std::vector<std::string>& args) {
  Document doc;
  // Wrong words return 2, while load and save failures return 1 through failLoad and failSave.
  if (args.size() != 2) {
    std::fprintf(stderr, "usage: duzidu-cli copy IN OUT\n");
    return 2;
  }
  std::string reason;
  if (!loadSongFile(args[0], doc.song, &reason)) return failLoad(reason);
  reportWarnings(args[0], doc.song);
  // Runs between the load and the save and gets the output's path, so the save writes the song as
  // this call leaves it.
  settleFormatBeforeSaving(args[1], doc.song);
  if (!saveSongFile(args[1], doc.song, &reason)) return failSave(reason);
  return 0;
}

int runDemo(const std::vector<std::string>& args) {
  Document doc;
  if (args.size() != 1) {
    std::fprintf(stderr, "usage: duzidu-cli demo OUT\n");
    return 2;
  }
  // The demo song is built in memory, so there is nothing loaded to report warnings about.
  buildDemoSong(doc.song);
  std::string reason;
  if (!saveSongFile(args[0], doc.song, &reason)) return failSave(reason);
  return 0;
}

// registerCliCommand returns false for a name already in the table, so `registered` is true only
// if both names were new.
const bool registered = registerCliCommand("copy", "copy IN OUT", runCopy) &&
                        registerCliCommand("demo", "demo OUT", runDemo);

}  // namespace

}  // namespace duzidu::cli
