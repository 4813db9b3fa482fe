#include "app/controlLineFields.h"

#include "document/appState.h"
#include "events/eventFieldCheck.h"
#include "model/positionText.h"
#include "model/timing.h"

namespace duzidu {

ControlLineEditing controlLineEditing = ControlLineEditing::Idle;

namespace {

// The fields hold at most 159 characters of typed text.
constexpr size_t typedTextLimit = 159;

std::string positionText(MusicalTime position) {
  char buffer[positionTextSize];
  return formatPosition(position, buffer);
}

std::string tickPositionText(uint32_t tick) {
  return positionText(tickToPosition(currentSong, tick));
}

void typedMove(ControlLineEditing field, uint32_t tick) {
  controlLineEditing = field;
  goToTick(tick);
  controlLineEditing = ControlLineEditing::Idle;
}

}  // namespace

std::string tempoText(const Song& song, uint32_t tick) {
  uint32_t tenths = tempoTenthsAt(song, tick);
  std::string text = std::to_string(tenths / 10);
  if (tenths % 10 != 0) text += "." + std::to_string(tenths % 10);
  return text;
}

ControlLineTexts controlLineTexts() {
  ControlLineTexts texts;
  texts.showTime = controlLineEditing != ControlLineEditing::Time;
  texts.showPosition = controlLineEditing != ControlLineEditing::Position;
  char buffer[timeTextSize];
  texts.time = formatTime(tickToMs(currentSong, currentTick), buffer);
  texts.position = tickPositionText(currentTick);
  texts.tempo = tempoText(currentSong, currentTick);
  TimeSignature signature = timeSignatureAt(currentSong, currentTick);
  texts.timeSignature =
      std::to_string(signature.numerator) + "/" + std::to_string(signature.denominator);
  texts.markFrom = tickPositionText(markFrom);
  texts.markThru = tickPositionText(markThru);
  return texts;
}

void controlLineTimeTyped(std::string_view text) {
  text = text.substr(0, typedTextLimit);
  if (!timeTextValid(currentSong, text)) return;
  uint32_t ms = parseTime(text);
  typedMove(ControlLineEditing::Time, msToTick(currentSong, ms));
}

void controlLinePositionTyped(std::string_view text) {
  text = text.substr(0, typedTextLimit);
  if (!positionTextValid(currentSong, text)) return;
  MusicalTime position = parsePosition(text);
  typedMove(ControlLineEditing::Position, positionToTick(currentSong, position));
}

std::string controlLineFieldRefusal(ControlLineField field, std::string_view text) {
  ControlLineTexts shown = controlLineTexts();
  std::string what;
  switch (field) {
    case ControlLineField::Tempo:
      if (text == shown.tempo || parameterTextValid(ParmKind::Tempo, text, &what)) return "";
      return "Tempo " + what + ".";
    case ControlLineField::Time:
      if (text == shown.time || timeTextValid(currentSong, text, &what)) return "";
      return "Time " + what + ".";
    case ControlLineField::Position:
      if (text == shown.position || positionTextValid(currentSong, text, &what)) return "";
      return "Position " + what + ".";
  }
  return "";
}

}  // namespace duzidu
