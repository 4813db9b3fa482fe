// Transport "Record" in a window: Record starts a take on the song at its current position, with
// the count-in as for Play; Record again, Stop or Space ends it and puts it into the song, onto the
// current track, its channel as thru sends it, merged or replacing the marked range as the
// input's settings say.
#pragma once

#include "app/keyboardInput.h"
#include "app/recording.h"
#include "document/document.h"

namespace duzidu {

// Record can start: an input is open, no other song is recording and the song is free.
bool recordEnabled(const Document& doc, const KeyboardInput& input);
// This song's take is running.
inline bool recordingSong(const Document& doc, const KeyboardInput& input) {
  return input.recording == &doc;
}
// Where the take goes: the current track (a new one when the song has none yet), rewritten to
// the track's channel when thru rewrites, merged or replacing as the settings say.
RecordOptions recordOptions(Document& doc, const InputSettings& settings);

// Record: starts a take when it can, or ends the running one of this song. true when a take
// started.
bool toggleRecording(Document& doc, KeyboardInput& input);
// Ends this song's take and puts it in; the number of edits made (one per pass), 0 when nothing
// was recorded or no take of this song ran.
int endRecording(Document& doc, KeyboardInput& input);

}  // namespace duzidu
