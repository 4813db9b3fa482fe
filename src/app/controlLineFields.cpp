/*
 * Builds the Control Line's display texts from the document's current tick, its marks and its
 * song, and turns typed time or position text into a cursor move. Typed text is cut to the limit
 * and checked against the song before it is parsed; only valid text reaches typedMove.
 * controlLineFieldRefusal builds the same texts through controlLineTexts, so a field left holding
 * its own shown text is never refused.
 */
#include "app/controlLineFields.h"

#include "document/appState.h"
#include "events/eventFieldCheck.h"
#include "model/positionText.h"
#include "model/timing.h"

namespace duzidu {

namespace {

// The fields hold at most 159 characters of typed text.
constexpr size_t typedTextLimit = 159;

std::string positionText(MusicalTime position) {
  char buffer[positionTextSize];
  return formatPosition(position, buffer);
}

std::string tickPositionText(Document& doc, uint32_t tick) {
  return positionText(tickToPosition(doc.song, tick));
}

// controlLineEditing names the typing field only while goToTick runs and goes back to Idle
// afterwards, so texts built during the move report that field hidden and do not overwrite what
// the user is typing.
void typedMove(Document& doc, ControlLineEditing field, uint32_t tick) {
  doc.controlLineEditing = field;
  goToTick(doc, tick);
  doc.controlLineEditing = ControlLineEditing::Idle;
}

}  // namespace

std::string tempoText(const Song& song, uint32_t tick) {
  uint32_t tenths = tempoTenthsAt(song, tick);
  // Tenths are split into whole and decimal parts: 1176 gives "117" plus ".6", and 1200 gives
  // "120" with no decimal.
  std::string text = std::to_string(tenths / 10);
  if (tenths % 10 != 0) text += "." + std::to_string(tenths % 10);
  return text;
}

ControlLineTexts controlLineTexts(Document& doc) {
  ControlLineTexts texts;
  texts.showTime = doc.controlLineEditing != ControlLineEditing::Time;
  texts.showPosition = doc.controlLineEditing != ControlLineEditing::Position;
  char buffer[timeTextSize];
  texts.time = formatTime(tickToMs(doc.song, doc.currentTick), buffer);
  texts.position = tickPositionText(doc, doc.currentTick);
  texts.tempo = tempoText(doc.song, doc.currentTick);
  TimeSignature signature = timeSignatureAt(doc.song, doc.currentTick);
  texts.timeSignature =
      std::to_string(signature.numerator) + "/" + std::to_string(signature.denominator);
  texts.markFrom = tickPositionText(doc, doc.markFrom);
  texts.markThru = tickPositionText(doc, doc.markThru);
  return texts;
}

void controlLineTimeTyped(Document& doc, std::string_view text) {
  // substr clamps to the view's length, so a shorter text passes unchanged.
  text = text.substr(0, typedTextLimit);
  if (!timeTextValid(doc.song, text)) return;
  uint32_t ms = parseTime(text);
  typedMove(doc, ControlLineEditing::Time, msToTick(doc.song, ms));
}

void controlLinePositionTyped(Document& doc, std::string_view text) {
  text = text.substr(0, typedTextLimit);
  if (!positionTextValid(doc.song, text)) return;
  MusicalTime position = parsePosition(text);
  typedMove(doc, ControlLineEditing::Position, positionToTick(doc.song, position));
}

std::string controlLineFieldRefusal(Document& doc, ControlLineField field, std::string_view text) {
  // The field's own shown text is checked first, so leaving a field untouched is never refused;
  // `what` receives the validator's reason otherwise.
  ControlLineTexts shown = controlLineTexts(doc);
  std::string what;
  switch (field) {
    case ControlLineField::Tempo:
      if (text == shown.tempo || parameterTextValid(ParmKind::Tempo, text, &what)) return "";
      return "Tempo " + what + ".";
    case ControlLineField::Time:
      if (text == shown.time || timeTextValid(doc.song, text, &what)) return "";
      return "Time " + what + ".";
    case ControlLineField::Position:
      if (text == shown.position || positionTextValid(doc.song, text, &what)) return "";
      return "Position " + what + ".";
  }
  // Reached only for a value outside the enum's three fields.
  return "";
}

}  // namespace duzidu
