// duzidu-cli notes: the same pairing as the core, one line per note.
#include <gtest/gtest.h>

#include <sstream>

#include "support/cliRunner.h"
#include "support/noteSongs.h"
#include "tracks/noteText.h"

namespace duzidu::test {
namespace {

// Each song from noteSongs must give the header line first, then exactly its expected note lines,
// in order.
TEST(CliNotes, ListsEachSongsNotes) {
  TempDir dir;
  for (const NoteSong& c : noteSongs()) {
    SCOPED_TRACE(c.name);
    writeFile(dir.path("song.mid"), c.file);
    CliResult r = runCli({"notes", dir.path("song.mid")});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    std::istringstream out(r.out);
    std::string line;
    // The header is checked alone and kept out of the compared note lines.
    std::getline(out, line);
    EXPECT_EQ(line, noteHeaderLine());
    // Lines pass through squeezeBlanks first, so the match does not depend on how many blanks
    // separate the columns.
    std::vector<std::string> lines;
    while (std::getline(out, line)) lines.push_back(squeezeBlanks(line));
    EXPECT_EQ(lines, c.notes);
  }
}

TEST(CliNotes, BadInputIsRefused) {
  TempDir dir;
  // Four bytes that begin like a header but do not spell one, so loading fails.
  writeFile(dir.path("bad.mid"), {'M', 'T', 'h', 'x'});
  CliResult bad = runCli({"notes", dir.path("bad.mid")});
  EXPECT_EQ(bad.exitCode, 1);
  EXPECT_NE(bad.err.find("Failed to load file."), std::string::npos) << bad.err;
  // A failed load prints nothing on standard output.
  EXPECT_EQ(bad.out, "");
  // A missing file argument gives the usage line and exit 2, unlike a load failure's exit 1.
  CliResult usage = runCli({"notes"});
  EXPECT_EQ(usage.exitCode, 2);
  EXPECT_EQ(usage.err, "usage: duzidu-cli notes FILE\n");
}

}  // namespace
}  // namespace duzidu::test
