/*
 * Routes menu commands that need values from a dialog, and hands every other command to the core's
 * dispatch. For each dialog command, `confirmed` holds the song, runs the dialog and releases the
 * song. Only on Ok does it run the edit inside runGuarded under the command's name, reading the
 * values the dialog stored in the settings. Delete and Slide first may ask whether later events
 * keep their bar and beat or their time, and they take the time-keeping path only on that answer.
 * The track list's Clone, Edit and Sort work the same way, with their own preparation of the track
 * summary.
 */
#include "ui/dialogCommands.h"

#include "app/commands.h"
#include "document/editBracket.h"
#include "document/editResult.h"
#include "document/memoryGuard.h"
#include "document/undoClipboard.h"
#include "edit/editSettings.h"
#include "edit/rangeEdits.h"
#include "edit/tempoChange.h"
#include "tracks/trackListCommands.h"
#include "tracks/trackSummary.h"
#include "ui/aboutDialog.h"
#include "ui/cloneTrackDialog.h"
#include "ui/controllerChordDialog.h"
#include "ui/externalPlayerDialog.h"
#include "ui/humanizeDialog.h"
#include "ui/pasteDialog.h"
#include "ui/quantizeDialog.h"
#include "ui/sortTracksDialog.h"
#include "ui/tempoKeepQuestion.h"
#include "ui/trackParametersDialog.h"
#include "ui/transposeDialog.h"
#include "ui/velocityScaleDialog.h"

namespace duzidu {

namespace {

// The song stays held while the dialog is open, so nothing else changes it underneath.
template <typename Dialog>
bool confirmed(Document& doc, Dialog runDialog) {
  // When the song cannot be acquired the dialog never opens and the command does nothing.
  if (!acquireSong(doc)) return false;
  bool ok = runDialog();
  // The song is released on Ok and Cancel alike, before the caller's guarded edit runs.
  releaseSong(doc);
  return ok;
}

// Delete and Slide move the tempo changes in their way along with everything else: asked, the
// later events may keep their time instead of their bar and beat.
void runRangeEditAround(QWidget* parent, Document& doc, int commandId) {
  const Range range = markedRange(doc);
  TempoKeep keep = TempoKeep::BarAndBeat;
  // The question is asked only when the song is free and the range would move a tempo change;
  // Cancel returns with no edit. A whole-song range asks about the events after tick 0, any other
  // range about those after its start.
  if (!isSongBusy(doc) && rangeMovesTempo(doc.song, range, commandId == cmdDelete) &&
      !askTempoKeepAfter(parent, doc.song, range.wholeSong() ? 0 : range.from, &keep))
    return;
  // With no question asked, keep stays BarAndBeat, so the usual case goes through the plain
  // command dispatch.
  if (keep == TempoKeep::BarAndBeat) {
    dispatchCommand(doc, commandId);
    return;
  }
  runGuarded(doc, commandId == cmdDelete ? "Delete" : "Slide", [&] {
    // Slide moves the range by its own length; the inner lambda reports whether the edit was done,
    // so rangeEditKeepingTime can tell a finished edit from a refused one.
    rangeEditKeepingTime(doc, range.wholeSong() ? 0 : range.from, [&] {
      const EditResult result = commandId == cmdDelete
                                    ? deleteRange(doc, range)
                                    : slideRange(doc, range, rangeLength(doc.song, range));
      return result.isDone();
    });
  });
}

}  // namespace

void runMenuCommand(QWidget* parent, Document& doc, EditSettings& settings, int commandId) {
  switch (commandId) {
    case cmdTranspose:
      if (confirmed(doc, [&] { return runTransposeDialog(parent, settings); })) {
        runGuarded(doc, "Transpose", [&] {
          transpose(doc, markedRange(doc), settings.transposeAmount, settings.foldMode());
        });
      }
      return;
    case cmdVelocityScale:
      if (confirmed(doc, [&] { return runVelocityScaleDialog(parent, settings); }))
        runGuarded(doc, "Velocity Scale",
                   [&] { velocityScale(doc, markedRange(doc), settings.ramp()); });
      return;
    case cmdControllerChord:
      if (confirmed(doc, [&] { return runControllerChordDialog(parent, settings); }))
        runGuarded(doc, "Controller Chord",
                   [&] { controllerChord(doc, markedRange(doc), settings.chord); });
      return;
    case cmdQuantize:
      if (confirmed(doc, [&] { return runQuantizeDialog(parent, settings); }))
        runGuarded(doc, "Quantize",
                   [&] { quantize(doc, markedRange(doc), settings.quantize()); });
      return;
    case cmdHumanize:
      if (confirmed(doc, [&] { return runHumanizeDialog(parent, settings); }))
        runGuarded(doc, "Humanize",
                   [&] { humanize(doc, markedRange(doc), settings.humanize); });
      return;
    case cmdPaste:
      // Nothing to ask about without a clipboard.
      if (clipboard() && confirmed(doc, [&] { return runPasteDialog(parent, settings); })) {
        runGuarded(doc, "Paste", [&] {
          paste(doc, settings.pasteDestination(), settings.pasteMerge);
        });
      }
      return;
    case cmdAbout: {
      AboutDialog about(parent);
      about.exec();
      return;
    }
    case cmdExternalPlayer:
      // The dialog runs inside externalPlayerSettings, which decides what happens around it.
      externalPlayerSettings(doc, [&] { runExternalPlayerDialog(parent, doc); });
      return;
    case cmdDelete:
    case cmdSlide: runRangeEditAround(parent, doc, commandId); return;
    default: dispatchCommand(doc, commandId); return;
  }
}

void runTrackListMenuCommand(QWidget* parent, Document& doc, SortChoice& sort, int commandId) {
  switch (commandId) {
    case cmdTrackClone: {
      // The summary is rebuilt before anything is asked, so that the dialog sees the current
      // tracks.
      rebuildTrackSummary(doc);
      int32_t destination = -1;
      int32_t source = -1;
      auto ask = [&] {
        // The source is read inside `ask`, after the song is held; with no tracks, `ask` returns
        // false before the dialog and nothing is cloned.
        source = limitCurrentTrack(doc);
        return doc.song.trackCount > 0 &&
               runCloneTrackDialog(parent, doc, source, &destination);
      };
      if (confirmed(doc, ask))
        runGuarded(doc, "Clone Track", [&] { cloneTrack(doc, source, destination); });
      return;
    }
    case cmdTrackEdit: {
      rebuildTrackSummary(doc);
      if (doc.song.trackCount <= 0) return;
      const int32_t track = limitCurrentTrack(doc);
      const TrackSummary* summary = trackSummary(doc, track);
      // A null summary ends the command before the song is held.
      if (!summary) return;  // no summary to show (no memory for it)
      // The dialog gets its own copy of the summary rather than the pointer into the document's
      // summaries.
      const TrackSummary shown = *summary;
      TrackParameterFields typed;
      if (confirmed(doc, [&] { return runTrackParametersDialog(parent, doc.song, shown, typed); }))
        runGuarded(doc, "Track Parameters", [&] { setTrackParameters(doc, track, typed); });
      return;
    }
    case cmdTrackSort:
      if (confirmed(doc, [&] { return runSortTracksDialog(parent, sort); }))
        runGuarded(doc, "Sort Tracks", [&] { sortTracks(doc, sort); });
      return;
    // Any other id goes to the core's track-list command handler unchanged.
    default: trackListCommand(doc, commandId); return;
  }
}

}  // namespace duzidu
