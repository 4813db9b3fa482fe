// What the Control Line's fields show, and what typing into them does. The panel window only
// writes these texts and hands over what the user typed.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "document/document.h"
#include "model/song.h"

namespace duzidu {

struct ControlLineTexts {
  std::string tempo;          // beats per minute at the current position
  std::string time;           // real time of the current position
  std::string position;       // bar:beat:tick of the current position
  std::string markFrom;
  std::string markThru;
  std::string timeSignature;  // "4/4"
  bool showTime = true;       // false while the user types into the time field
  bool showPosition = true;   // the same for the position field
};

// The fields for the document's position, marks and song.
ControlLineTexts controlLineTexts(Document& doc);
// Quarter notes per minute from the tick on, with one decimal where they are not whole ("117.6").
std::string tempoText(const Song& song, uint32_t tick);

// Typed text in the time and position fields moves the cursor there (goToTick); the typing field
// keeps its text. A text that is no time or position of the song (yet) moves nothing.
void controlLineTimeTyped(Document& doc, std::string_view text);
void controlLinePositionTyped(Document& doc, std::string_view text);

// The fields the user can type into, for the check when the user leaves one.
enum class ControlLineField { Tempo, Time, Position };
// Why the text left in a field is refused, by the Event dialog's rules: "Position must be
// BAR:BEAT:TICK ..."; empty when it is a valid entry or the field's own text. A valid tempo is
// shown but changes nothing (a Tempo event does that).
std::string controlLineFieldRefusal(Document& doc, ControlLineField field, std::string_view text);

}  // namespace duzidu
