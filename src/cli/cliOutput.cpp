/*
 * Records standard output's first write failure in one function-local slot: writeOut stops writing
 * once it is set, and finishOutput flushes and closes stdout at the end and turns any failure into
 * a stderr message and a nonzero exit code. The warning helpers print the song's set warning bits
 * by name, the note on unread track chunks and each track-damage line to stderr, one line each
 * with the path in front.
 */
#include "cli/cliOutput.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "app/songWarningTexts.h"

namespace duzidu::cli {

namespace {

// The reason of the first failed write, 0 while all went well: program-wide, as the standard
// output it stands for is.
int& writeErrno() {
  static int reason = 0;
  return reason;
}

}  // namespace

bool writeOut(std::string_view text) {
  int& failed = writeErrno();
  if (failed) return false;
  if (std::fwrite(text.data(), 1, text.size(), stdout) == text.size()) return true;
  // A short write need not set errno, so EIO is recorded then, as 0 in this slot means no failure.
  failed = errno ? errno : EIO;
  return false;
}

int finishOutput(int exitCode) {
  int& failed = writeErrno();
  // Cleared so that a failing fflush that leaves errno alone is not blamed on an older error.
  errno = 0;
  if (std::fflush(stdout) != 0 && !failed) failed = errno ? errno : EIO;
  if (std::ferror(stdout) && !failed) failed = EIO;
  // A closed standard output that nothing was written to is no failure.
  if (std::fclose(stdout) != 0 && !failed && errno != EBADF) failed = errno ? errno : EIO;
  if (!failed) return exitCode;
  std::fprintf(stderr, "duzidu-cli: write error: %s\n", std::strerror(failed));
  // A run that would have succeeded exits 1; an exit code that is already nonzero, such as 2, is
  // kept.
  return exitCode == 0 ? 1 : exitCode;
}

std::string warningNames(uint32_t warnings) {
  std::string names;
  // Walks the bits in order: warnings 5 sets bits 0 and 2 and gives songWarningNames[0], a blank,
  // then songWarningNames[2].
  for (int bit = 0; bit < songWarningCount; ++bit) {
    if (!(warnings & (1u << bit))) continue;
    if (!names.empty()) names += ' ';
    names += songWarningNames[bit];
  }
  return names.empty() ? "none" : names;
}

void reportWarnings(const std::string& path, const Song& song) {
  if (song.warnings == 0) return;
  std::fprintf(stderr, "duzidu-cli: warning: %s: %s\n", path.c_str(),
               warningNames(song.warnings).c_str());
  if (song.warnings & TooManyTracks) {
    std::fprintf(stderr, "duzidu-cli: warning: %s: track chunks beyond 32767 were not read\n",
                 path.c_str());
  }
  reportTrackDamage(path, song);
}

void settleFormatBeforeSaving(const std::string& path, Song& song) {
  // settleFormatForSaving answers false when the format stays as it is, and then nothing is
  // printed.
  if (!settleFormatForSaving(song)) return;
  std::fprintf(stderr,
               "duzidu-cli: warning: %s: written as format 1, as a format 0 file holds only one "
               "track and the song has %d\n",
               path.c_str(), song.trackCount);
}

void reportTrackDamage(const std::string& path, const Song& song) {
  for (const std::string& line : trackDamageTexts(song))
    std::fprintf(stderr, "duzidu-cli: warning: %s: %s\n", path.c_str(), line.c_str());
}

}  // namespace duzidu::cli
