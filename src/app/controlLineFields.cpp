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

std::string tempoText(const Song& song, const Event* event) {
  // Microseconds per quarter note as the timing sees it; the timing never gives 0 for either
  // factor, but a corrupt song must not make the panel divide by zero.
  uint64_t perQuarter = uint64_t{tempoAt(song, event)} * ticksPerQuarter(song);
  if (perQuarter == 0) return "0";
  return std::to_string(uint64_t{60000000} / perQuarter);
}

ControlLineTexts controlLineTexts() {
  ControlLineTexts texts;
  const Event* here = findEventAtTick(currentSong, currentTick);
  texts.showTime = controlLineEditing != ControlLineEditing::Time;
  texts.showPosition = controlLineEditing != ControlLineEditing::Position;
  char buffer[timeTextSize];
  texts.time = formatTime(tickToMs(currentSong, currentTick), buffer);
  texts.position = tickPositionText(currentTick);
  texts.tempo = tempoText(currentSong, here);
  TimeSignature signature = timeSignatureAt(currentSong, here);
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
