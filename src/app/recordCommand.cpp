/*
 * Decides when Record is available and toggles a take. KeyboardInput::recording marks which
 * document owns the recorder, and ending a take clears that mark before stopRecording runs.
 */
#include "app/recordCommand.h"

#include "app/stepEntry.h"
#include "document/editBracket.h"

namespace duzidu {

bool recordEnabled(const Document& doc, const KeyboardInput& input) {
  // A take running for another document blocks this one, and so do the external player's open
  // settings.
  return input.isOpen() && (!input.recording || input.recording == &doc) && !isSongBusy(doc) &&
         !doc.player().extSettingsOpen;
}

RecordOptions recordOptions(Document& doc, const InputSettings& settings) {
  RecordOptions options;
  options.mode = settings.recordMode;
  // A current track outside the song gives -1, which puts the take on a new track.
  options.track = doc.currentTrack >= 0 && doc.currentTrack < doc.song.trackCount
                      ? doc.currentTrack
                      : -1;
  options.channel = settings.thruToTrackChannel ? trackChannel(doc, doc.currentTrack) : -1;
  return options;
}

bool toggleRecording(Document& doc, KeyboardInput& input) {
  if (recordingSong(doc, input)) {
    endRecording(doc, input);
    return false;
  }
  if (!recordEnabled(doc, input)) return false;
  input.recording = &doc;
  startRecording(doc, input.input.recorder);
  return true;
}

int endRecording(Document& doc, KeyboardInput& input) {
  if (!recordingSong(doc, input)) return 0;
  // Cleared before stopping, so the input is free again whatever stopRecording returns.
  input.recording = nullptr;
  return stopRecording(doc, input.input.recorder, recordOptions(doc, input.settings));
}

}  // namespace duzidu
