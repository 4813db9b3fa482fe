// Step entry: notes played on a MIDI keyboard go into the current track one step at a time. Each
// note or chord (the notes pressed within 50 ms of the first) is inserted at the current position
// with the chosen length, and the position then moves on by that length; a rest moves on without
// a note, and taking back a step removes its notes and moves the position back. Each step is one
// edit, so one undo step.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "document/document.h"

namespace duzidu {

// A note value of 1/1 ... 1/64, plain, dotted (half as long again) or a triplet (two thirds).
struct StepLength {
  enum Kind { Plain, Dotted, Triplet };
  int denominator = 8;  // 1, 2, 4, 8, 16, 32 or 64
  Kind kind = Plain;

  bool operator==(const StepLength&) const = default;
};

// The length in ticks at the song's division (ticks per quarter note), at least one tick.
uint32_t stepTicks(const StepLength& length, int division);
// "1/8", "1/8." (dotted) or "1/8t" (triplet).
std::string stepLengthText(const StepLength& length);
// The number keys 1 ... 7 choose 1/1 ... 1/64; 0 for any other key.
int denominatorForDigit(int digit);

// The channel what is played goes to on a track when it follows the track (the input's "Thru to
// current track's channel"): that of the track's first channel message, else channel 1.
uint8_t trackChannel(Document& doc, int track);

class StepEntry {
 public:
  // Notes pressed within this time of the chord's first note belong to it.
  static constexpr uint64_t chordWindowMicros = 50000;

  StepLength length;
  // The velocity as played, or `velocity` for every note.
  bool fixedVelocity = false;
  uint8_t velocity = 100;
  // The notes take the current track's channel instead of the one they were played on (the
  // input's "Thru to current track's channel").
  bool channelFromTrack = true;

  // A message from the keyboard that arrived at `micros` (any clock that the calls share). A
  // Note On joins the chord being gathered, or, arriving after its window, first has that chord
  // inserted and starts the next; everything else is ignored.
  void receive(Document& doc, const uint8_t* message, size_t size, uint64_t micros);
  // The chord gathered is inserted once its window has passed at `nowMicros`. true when a
  // chord was inserted.
  bool insertDue(Document& doc, uint64_t nowMicros);
  // Inserts the chord gathered now, whatever the time.
  bool insertPending(Document& doc);
  bool chordPending() const { return !pending_.empty(); }
  // When the chord gathered is due (meaningful while one is pending).
  uint64_t chordDue() const { return chordStart_ + chordWindowMicros; }

  // A rest: the position moves on by the length (after any chord gathered is inserted).
  void rest(Document& doc);
  // Takes back the newest step: its notes go (by Undo while its edit is still the newest undo
  // step, else as an edit of their own) and the position goes back to its start. false when
  // there is no step to take back.
  bool takeBack(Document& doc);
  // The song changed: when another song took its place (New or Open: unmodified, no undo
  // history), the steps taken and the chord gathered are forgotten, so taking back a step never
  // reaches into the new song.
  void songChanged(const Document& doc);
  size_t stepCount() const { return steps_.size(); }

  // Why the last step was not inserted (the song was busy, or it would end beyond the last tick
  // a song can hold); empty when it was.
  const std::string& refusal() const { return refusal_; }

 private:
  struct PlayedNote {
    uint8_t channel;
    uint8_t pitch;
    uint8_t velocity;
  };
  struct InsertedNote {
    int16_t track;
    uint8_t channel;
    uint8_t pitch;
    uint8_t velocity;
  };
  struct Step {
    uint32_t start = 0;
    uint32_t length = 0;
    std::vector<InsertedNote> notes;  // empty for a rest
    // The undo step the edit took, to know whether Undo would take back this step alone.
    const void* undoStep = nullptr;
    uint32_t eventCount = 0;
  };

  bool insertChord(Document& doc, const std::vector<PlayedNote>& chord);
  bool isNewestUndoStep(const Document& doc, const Step& step) const;
  void removeNotes(Document& doc, const Step& step);

  std::vector<PlayedNote> pending_;
  uint64_t chordStart_ = 0;
  std::vector<Step> steps_;
  std::string refusal_;
};

}  // namespace duzidu
