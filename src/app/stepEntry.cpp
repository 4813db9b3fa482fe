/*
 * Turns Note On messages from a keyboard into steps in the song. receive gathers notes into
 * pending_ with the time of the first in chordStart_. The chord is flushed by insertPending, which
 * is reached from insertDue once the window passes, from a later note, from rest and from
 * takeBack. insertChord writes each note's On and Off in one bracketed edit and records a Step
 * with the address of the undo step it took and the song's event count. takeBack uses these to
 * choose between Undo and removing the notes by hand. songChanged forgets everything once a fresh
 * song takes the place of the old one.
 */
#include "app/stepEntry.h"

#include <algorithm>
#include <deque>

#include "document/appState.h"
#include "document/editBracket.h"
#include "document/undoClipboard.h"
#include "model/smfFile.h"
#include "model/timing.h"
#include "playback/player.h"
#include "tracks/noteSpans.h"
#include "tracks/trackSummary.h"

namespace duzidu {

namespace {

// Every Note Off written carries this fixed release velocity.
constexpr uint8_t noteOffVelocity = 64;

// Ticks per quarter note. An SMPTE division counts ticks per second; its quarter is taken at
// 120 beats a minute, half a second.
uint32_t ticksPerQuarter(int division) {
  if (division > 0) return static_cast<uint32_t>(division);
  // An SMPTE division holds minus the frame rate in its high byte. Take 0xE728: 0xE7 as a signed
  // byte is -25, so 25 frames, and 0x28 gives 40 ticks each. That is 1000 ticks a second and 500 a
  // quarter.
  const int frames = -static_cast<int8_t>((division >> 8) & 0xFF);
  const int ticksPerFrame = division & 0xFF;
  // The floor of 1 keeps a zero frame rate or resolution from giving zero ticks.
  return static_cast<uint32_t>(std::max(1, frames * ticksPerFrame / 2));
}

bool isNote(const Event& e, int track, uint8_t status, uint8_t pitch) {
  return e.track == track && e.status == status && e.length >= 2 && notePitch(e) == pitch;
}

// The first event at `tick` that is the note message, or null.
Event* findNoteAt(const Song& song, uint32_t tick, int track, uint8_t status, uint8_t pitch) {
  // The walk starts at the event findEventAtTick gives and stops at the first event later than
  // `tick`.
  for (Event* e = findEventAtTick(song, tick); e && e->tick <= tick; e = e->next())
    if (e->tick == tick && isNote(*e, track, status, pitch)) return e;
  return nullptr;
}

}  // namespace

uint8_t trackChannel(Document& doc, int track) {
  rebuildTrackSummary(doc);
  const TrackSummary* summary = trackSummary(doc, track);
  // The mask keeps the channel within 0-15; a missing summary or a negative channel gives 0.
  return summary && summary->channel >= 0 ? static_cast<uint8_t>(summary->channel & 0x0F) : 0;
}

uint32_t stepTicks(const StepLength& length, int division) {
  // Take division 480, so the whole note is 1920 ticks. 1/8 plain is 240 and 1/8 dotted is
  // 1920*3/16 = 360. 1/8 triplet is (3840 + 12) / 24 = 160; adding half the divisor rounds to
  // nearest.
  const uint64_t whole = uint64_t(ticksPerQuarter(division)) * 4;
  const uint64_t denominator = static_cast<uint64_t>(std::max(1, length.denominator));
  uint64_t ticks = whole / denominator;
  if (length.kind == StepLength::Dotted)
    ticks = whole * 3 / (denominator * 2);
  else if (length.kind == StepLength::Triplet)
    ticks = (whole * 2 + denominator * 3 / 2) / (denominator * 3);  // rounded
  // At least one tick, so every step moves the position on.
  return static_cast<uint32_t>(std::max<uint64_t>(1, ticks));
}

std::string stepLengthText(const StepLength& length) {
  std::string text = "1/" + std::to_string(length.denominator);
  if (length.kind == StepLength::Dotted) text += ".";
  if (length.kind == StepLength::Triplet) text += "t";
  return text;
}

// Digit 1 gives 1, 4 gives 8 and 7 gives 64; 0 marks any other key.
int denominatorForDigit(int digit) { return digit >= 1 && digit <= 7 ? 1 << (digit - 1) : 0; }

void StepEntry::receive(Document& doc, const uint8_t* message, size_t size, uint64_t micros) {
  // Only Note On with a nonzero velocity counts, on any channel; velocity 0 is a Note Off and is
  // ignored.
  if (size < 3 || (message[0] & 0xF0) != 0x90 || message[2] == 0) return;
  // A note after the window closes the gathered chord first, so this note starts the next one.
  if (!pending_.empty() && micros > chordDue()) insertPending(doc);
  // The window is timed from the chord's first note; later notes do not extend it.
  if (pending_.empty()) chordStart_ = micros;
  const PlayedNote note{static_cast<uint8_t>(message[0] & 0x0F),
                        static_cast<uint8_t>(message[1] & 0x7F),
                        static_cast<uint8_t>(message[2] & 0x7F)};
  // A key struck twice within the window sounds once.
  for (const PlayedNote& held : pending_)
    if (held.channel == note.channel && held.pitch == note.pitch) return;
  pending_.push_back(note);
}

bool StepEntry::insertDue(Document& doc, uint64_t nowMicros) {
  if (pending_.empty() || nowMicros < chordDue()) return false;
  return insertPending(doc);
}

bool StepEntry::insertPending(Document& doc) {
  if (pending_.empty()) return false;
  std::vector<PlayedNote> chord;
  chord.swap(pending_);
  return insertChord(doc, chord);
}

bool StepEntry::insertChord(Document& doc, const std::vector<PlayedNote>& chord) {
  // Cleared first so refusal() speaks only of this attempt.
  refusal_.clear();
  Step step;
  step.start = doc.currentTick;
  step.length = stepTicks(length, doc.song.division);
  // The sum is taken in 64 bits so it cannot wrap, and the Note Off tick must stay within
  // lastSongTick.
  if (uint64_t(step.start) + step.length > lastSongTick) {
    refusal_ = "A note would end beyond the last tick a song can hold.";
    return false;
  }
  // A current track below 0 counts as track 0.
  const int track = std::max(0, doc.currentTrack);
  const uint8_t channel = channelFromTrack ? trackChannel(doc, track) : 0;
  for (const PlayedNote& played : chord)
    step.notes.push_back({static_cast<int16_t>(track), channelFromTrack ? channel : played.channel,
                          played.pitch, fixedVelocity ? velocity : played.velocity});

  // The front's address and the deque's depth are kept so that afterwards a change in either shows
  // the edit took an undo step.
  const std::deque<UndoStep>& undoSteps = doc.history.undoSteps;
  const void* undoBefore = undoSteps.empty() ? nullptr : &undoSteps.front();
  const size_t depthBefore = undoSteps.size();
  if (isSongBusy(doc) ||
      !beforeEdit(doc, EditScope::ticks(step.start, step.start + step.length + 1))) {
    refusal_ = "The song is busy.";
    return false;
  }
  // The track must exist before events are appended to it.
  ensureTrackCount(doc.song, track + 1);
  for (const InsertedNote& note : step.notes) {
    // The velocity is raised to at least 1, so the Note On is not read as a Note Off.
    const uint8_t on[2] = {note.pitch, std::max<uint8_t>(1, note.velocity)};
    const uint8_t off[2] = {note.pitch, noteOffVelocity};
    appendEvent(doc.song, makeEvent(step.start, track, uint8_t(0x90 | note.channel), 0, on, 2));
    appendEvent(doc.song, makeEvent(step.start + step.length, track,
                                    uint8_t(0x80 | note.channel), 0, off, 2));
  }
  // Events are appended unsorted, then sorted into place and retimed once for the whole chord.
  sortEvents(doc.song);
  retimeSong(doc.song);
  afterEdit(doc);

  // An edit of an empty song takes no undo step: the step is then taken back by removing it.
  const void* undoAfter = undoSteps.empty() ? nullptr : &undoSteps.front();
  // With no new undo step, undoStep stays null and takeBack removes the notes itself.
  if (undoAfter != undoBefore || undoSteps.size() != depthBefore) step.undoStep = undoAfter;
  // The event count is kept for isNewestUndoStep's check.
  step.eventCount = doc.song.eventCount;
  // The position moves to the chord's Note Off tick, ready for the next step.
  goToTick(doc, step.start + step.length);
  steps_.push_back(std::move(step));
  return true;
}

void StepEntry::rest(Document& doc) {
  // A gathered chord goes in first, so the rest follows it.
  insertPending(doc);
  Step step;
  step.start = doc.currentTick;
  step.length = stepTicks(length, doc.song.division);
  // A rest past the last tick is dropped without a step and without a refusal.
  if (uint64_t(step.start) + step.length > lastSongTick) return;
  goToTick(doc, step.start + step.length);
  steps_.push_back(std::move(step));
}

bool StepEntry::isNewestUndoStep(const Document& doc, const Step& step) const {
  // Later edits undone again leave the step newest once more. Undone and something else done
  // since may leave another step in its place: the song then no longer holds the step's notes,
  // or not as many events.
  const std::deque<UndoStep>& undoSteps = doc.history.undoSteps;
  // The step is identified by the address of the front undo step, not by its contents.
  if (!step.undoStep || undoSteps.empty() || &undoSteps.front() != step.undoStep) return false;
  if (doc.song.eventCount != step.eventCount) return false;
  for (const InsertedNote& note : step.notes)
    if (!findNoteAt(doc.song, step.start, note.track, uint8_t(0x90 | note.channel), note.pitch))
      return false;
  return true;
}

void StepEntry::removeNotes(Document& doc, const Step& step) {
  std::vector<Event*> gone;
  for (const InsertedNote& note : step.notes) {
    Event* on = findNoteAt(doc.song, step.start, note.track, uint8_t(0x90 | note.channel),
                           note.pitch);
    Event* off = findNoteAt(doc.song, step.start + step.length, note.track,
                            uint8_t(0x80 | note.channel), note.pitch);
    // Two notes can resolve to the same event when channelFromTrack maps different played channels
    // to one. The list is kept unique, so no event is removed twice.
    for (Event* e : {on, off})
      if (e && std::find(gone.begin(), gone.end(), e) == gone.end()) gone.push_back(e);
  }
  // The events are looked up before the edit is opened; when none is found, no edit is made.
  if (gone.empty() || isSongBusy(doc) ||
      !beforeEdit(doc, EditScope::ticks(step.start, step.start + step.length + 1)))
    return;
  for (Event* e : gone) {
    // The play cursor is moved off each event before the event is removed.
    doc.player().movePlayCursorOff(e);
    removeEvent(doc.song, e);
  }
  retimeSong(doc.song);
  afterEdit(doc);
}

void StepEntry::songChanged(const Document& doc) {
  // Only an unmodified song with empty undo and redo counts as replaced; any other change keeps
  // the steps.
  if (doc.modified || !doc.history.undoSteps.empty() || !doc.history.redoSteps.empty()) return;
  steps_.clear();
  pending_.clear();
}

bool StepEntry::takeBack(Document& doc) {
  insertPending(doc);
  if (steps_.empty()) return false;
  // The step is popped whether or not its notes can still be removed.
  const Step step = std::move(steps_.back());
  steps_.pop_back();
  // A rest has no notes: only the position goes back.
  if (!step.notes.empty()) {
    if (isNewestUndoStep(doc, step))
      undo(doc);
    else
      removeNotes(doc, step);
  }
  goToTick(doc, step.start);
  return true;
}

}  // namespace duzidu
