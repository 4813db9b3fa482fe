/*
 * Asks the tempo question in a Yes/No/Cancel box and turns the answer into a TempoKeep;
 * askTempoKeepAfter skips the question when no events follow the tick.
 */
#include "ui/tempoKeepQuestion.h"

#include <QString>

#include "ui/messageBoxes.h"

namespace duzidu {

bool askTempoKeep(QWidget* parent, TempoKeep* keep) {
  *keep = TempoKeep::BarAndBeat;
  switch (askYesNoCancel(parent, QString::fromLatin1(tempoKeepQuestion),
                         QString::fromLatin1(tempoKeepTitle))) {
    case Answer::Yes: return true;
    case Answer::No: *keep = TempoKeep::ClockTime; return true;
    case Answer::Cancel: break;
  }
  return false;
}

bool askTempoKeepAfter(QWidget* parent, const Song& song, uint32_t tick, TempoKeep* keep) {
  *keep = TempoKeep::BarAndBeat;
  // With no events after the tick the answer does not matter, so BarAndBeat is kept without a box.
  return !eventsFollow(song, tick) || askTempoKeep(parent, keep);
}

}  // namespace duzidu
