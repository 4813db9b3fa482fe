// The Notes view's edits: each through the edit bracket with what it touches, refused with the
// reason when the note edits say why.
#include <QApplication>
#include <algorithm>

#include "ui/notesSource.h"
#include "ui/notesView.h"

namespace duzidu {

void NotesView::runEdit(const std::string& refusal, const std::function<void(Song&)>& change,
                        const EditScope& scope, const std::function<bool()>& follow) {
  refusal_.clear();
  if (!refusal.empty()) {
    refusal_ = QString::fromStdString(refusal);
    QApplication::beep();
    emit refused(refusal_);
    return;
  }
  ownEdit_ = true;
  bool stood = false;
  const bool done = source_.edit(change, scope, &stood);
  ownEdit_ = false;
  if (!done) {
    refusal_ = tr("The song is busy.");
    emit refused(refusal_);
  }
  // A change the index can follow in place costs its notes, not a build of the whole index.
  if (stood && !stale_ && follow && source_.shownTracks() == shown_ && follow()) {
    indexChange_ = source_.changes().count;
    refreshSelectedOns();
    updateScrollBars();
  } else if (done) {
    stale_ = true;
  }
  ensureIndex();
  // The first selected note becomes the lists' current event.
  if (done && !selection_.empty()) source_.goToEvent(selection_.front()->index);
  viewport()->update();
  emit viewChanged();
}

void NotesView::moveSelection(int64_t ticks, int semitones) {
  if (selection_.empty() || (ticks == 0 && semitones == 0)) return;
  ensureIndex();
  // The spans are taken before the edit because the edit and follow lambdas capture them, and
  // change, by reference; the follow step needs the change that moveNotes returns.
  std::vector<NoteSpan> notes = selectedSpans(source_.song(), index_, selection_);
  IndexChange change;
  runEdit(
      moveRefusal(source_.song(), index_, notes, ticks, semitones),
      [&](Song& song) { change = moveNotes(song, notes, ticks, semitones); },
      moveScope(notes, ticks),
      [&] { return index_.followMove(source_.song(), notes, ticks, semitones, change); });
}

void NotesView::resizeSelection(int64_t ticks) {
  if (selection_.empty() || ticks == 0) return;
  ensureIndex();
  std::vector<NoteSpan> notes = selectedSpans(source_.song(), index_, selection_);
  IndexChange change;
  runEdit(
      resizeRefusal(source_.song(), index_, notes, ticks),
      [&](Song& song) { change = resizeNotes(song, notes, ticks); }, resizeScope(notes, ticks),
      [&] { return index_.followResize(source_.song(), notes, ticks, change); });
}

void NotesView::deleteSelection() {
  if (selection_.empty()) return;
  ensureIndex();
  std::vector<NoteSpan> notes = selectedSpans(source_.song(), index_, selection_);
  // The selection is cleared before the edit, so runEdit does not move the lists to a note that is
  // being deleted.
  selection_.clear();
  selectedOns_.clear();
  selectedPitches_.reset();
  IndexChange change;
  runEdit(
      {}, [&](Song& song) { change = deleteNotes(song, notes); }, notesScope(notes),
      [&] { return index_.followDelete(source_.song(), notes, change); });
}

void NotesView::drawNoteAt(uint32_t tick, int pitch) {
  if (pitch < 0) return;
  ensureIndex();
  const uint32_t start = snap(tick, false);
  uint32_t length = gridStep(start);
  // With the grid off, the length is borrowed from the beat grid for that start, and grid_ is put
  // back right after.
  if (grid_ == NotesGrid::Off) {
    NotesGrid kept = grid_;
    grid_ = NotesGrid::Beat;
    length = gridStep(start);
    grid_ = kept;
  }
  const NewNote note{
      source_.currentTrack(), source_.currentChannel(), uint8_t(pitch), start, length,
      lastVelocity_};
  Event* drawn = nullptr;
  runEdit(
      drawRefusal(source_.song(), index_, note),
      [&](Song& song) {
        drawn = drawNote(song, note);
        // No follow step is passed, so a completed draw marks the index stale and it is rebuilt;
        // the new note becomes the selection the lists go to.
        selection_ = {drawn};
      },
      drawScope(note));
}

void NotesView::setVelocity(const std::vector<NoteSpan>& notes, uint8_t velocity) {
  if (notes.empty()) return;
  // Velocity is held to 1..127, e.g. 0 becomes 1, and is remembered as the velocity for the next
  // drawn note.
  velocity = std::clamp<uint8_t>(velocity, 1, 127);
  lastVelocity_ = velocity;
  runEdit(
      {}, [&](Song& song) { setNoteVelocity(song, notes, velocity); }, notesScope(notes),
      [&] { return index_.followVelocity(source_.song(), notes, velocity); });
}

void NotesView::editSelected() {
  if (selection_.empty()) return;
  source_.editEvent(this, selection_.front()->index);
}

}  // namespace duzidu
