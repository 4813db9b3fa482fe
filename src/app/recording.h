// Transport "Record": plays from the current position with the count-in, the metronome and the
// loop as Play has them, and keeps what arrives on the input; Stop puts the take into the song
// as one edit (one undo step), each loop pass as an edit of its own.
#pragma once

#include <vector>

#include "document/document.h"
#include "edit/recordedTake.h"
#include "playback/recorder.h"

namespace duzidu {

struct RecordOptions {
  RecordMode mode = RecordMode::Merge;  // Replace uses the document's marked range
  int track = -1;                       // the current track; -1: a new one
  int channel = -1;                     // 0-15: rewrite (thru's setting); -1: as received
};

// Arms the recorder and starts playback at the current position. Recording goes on when the
// song is empty or has played to its end.
void startRecording(Document& doc, Recorder& recorder);
// Stops playback and recording and puts the take in; returns the number of edits made (loop
// passes with something in them), 0 when nothing arrived.
int stopRecording(Document& doc, Recorder& recorder, const RecordOptions& options);
// Puts each pass into the document's song as an edit of its own (one undo step each), all onto
// one track: options.track, or the new one the first pass makes. In Replace mode the first pass
// replaces the marked range (nothing when none is marked) and the later ones join it. Returns
// the edits made.
int putTakes(Document& doc, const std::vector<TakePass>& passes, const RecordOptions& options);
// Whether a recording runs.
inline bool recordingRuns(const Recorder& recorder) { return recorder.armed(); }

}  // namespace duzidu
