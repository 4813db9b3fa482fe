// The temporary MIDI file handed to the external player: one fixed path per process, created so
// that nobody else can read it or redirect it, and deleted at exit.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace duzidu {

// The folder for temporary files: TMP, else TEMP, else TMPDIR (unset or empty ones skipped),
// else /tmp.
std::string tempFileFolder();

class TempFile {
 public:
  // tempFilePath = <folder>/ZQME<process id in lower-case hex>.MID.
  void initTempFilePath();

  // Writes `bytes` as the whole of tempFilePath. The file is created anew with mode 0600 and
  // without following a symbolic link; a file of ours left from an earlier start is replaced, and
  // anything else in its place (a link, someone else's file) makes it fail. Sets tempFileWritten
  // as soon as the file exists. false when it could not be created or fully written.
  bool writeTempFile(const std::vector<uint8_t>& bytes);

  // Deletes the file when one was written; a failed delete is ignored. Called by the shut-down.
  void removeTempFile();

  std::string tempFilePath;      // fixed at start-up by initTempFilePath
  bool tempFileWritten = false;  // the file was created; removeTempFile deletes it
};

}  // namespace duzidu
