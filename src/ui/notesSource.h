// The one place the Notes window reads the song and the editor's position from, and runs its
// edits through: the window itself only knows this object, so the song and position it reads can
// move elsewhere without touching the drawing or the mouse handling.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "document/document.h"
#include "document/undoStep.h"
#include "tracks/noteSpans.h"

class QWidget;

namespace duzidu {

class NotesSource {
 public:
  explicit NotesSource(Document& doc) : doc_(doc) {}

  const Song& song() const;
  uint32_t currentEvent() const;
  uint32_t currentTick() const;
  // The marked range [from, thru); empty when none is marked.
  uint32_t markFrom() const;
  uint32_t markThru() const;
  bool hasMarkedRange() const { return markFrom() < markThru(); }
  // The track list's current track and the channel a note drawn on it takes: the channel of the
  // track's first channel message, else 1.
  int currentTrack() const;
  uint8_t currentChannel() const;
  // The tracks the window shows: the selected ones, all (an empty filter) when none is selected.
  TrackFilter shownTracks() const;
  bool songBusy() const;
  // The song's changes so far, and what the last one did to the index.
  const SongChanges& changes() const;

  // Moves the editor's position to an event, as the lists do (with their Follow rule).
  void goToEvent(uint32_t index) const;
  // Opens the Event dialog (over `parent`) on an event, as the event list's Edit does.
  void editEvent(QWidget* parent, uint32_t index) const;

  // Runs a change of the song in the edit bracket, so it is undone like every other edit. false
  // when the song is busy or the bracket refused it (no memory for the snapshot): nothing changed.
  // `scope`: what the change touches (document/undoStep.h). `stood`, when given, tells whether
  // the change stands (false also when the bracket put the song back: an unwritable gap).
  bool edit(const std::function<void(Song&)>& change, const EditScope& scope,
            bool* stood = nullptr) const;

 private:
  Document& doc_;
};

}  // namespace duzidu
