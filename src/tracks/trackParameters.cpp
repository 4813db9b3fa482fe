#include "tracks/trackParameters.h"

#include <cstring>
#include <initializer_list>
#include <string_view>

#include "document/document.h"
#include "document/editBracket.h"
#include "document/restructure.h"
#include "events/displayText.h"
#include "events/eventFieldCheck.h"
#include "model/pendingEvents.h"
#include "model/positionText.h"
#include "model/song.h"
#include "model/textEncoding.h"
#include "platform/integerText.h"
#include "platform/viewHooks.h"

namespace duzidu {

namespace {

constexpr size_t fieldLimit = 255;

std::string numberText(int32_t value) { return value == -1 ? "-" : std::to_string(value); }

uint8_t valueByte(int32_t value) { return value < 0 || value > 255 ? 0xFF : uint8_t(value); }

int32_t clamp(long long v, int32_t low, int32_t high) {
  return v < low ? low : v > high ? high : int32_t(v);
}

// A typed name (UTF-8) in the song's encoding, or as UTF-8 where that cannot hold it; at most
// 255 bytes, not cut inside a character.
std::string storedName(const std::string& typed, const std::string& encoding) {
  std::string_view text = std::string_view(typed).substr(0, utf8Cut(typed, fieldLimit));
  for (;;) {
    EncodedText encoded = encodeText(text, encoding);
    if (encoded.refused) return std::string(text);
    if (encoded.bytes.size() <= fieldLimit) return encoded.bytes;
    // A character of the encoding may take more bytes than in UTF-8: drop the last one.
    std::size_t end = text.size() - 1;
    while (end > 0 && (static_cast<uint8_t>(text[end]) & 0xC0) == 0x80) --end;
    text = text.substr(0, end);
  }
}

std::string_view trimmed(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
  return text;
}

bool meansNone(const std::string& text) {
  std::string_view t = trimmed(text);
  return t.empty() || t == "-";
}

// A numeric field checked by checkTrackParameterFields: as filled it keeps the track's value
// `shown`; "-" or nothing is none (-1); else the number less `first`, so counted from 0.
int32_t fieldValue(const std::string& text, const std::string& filled, int32_t shown,
                   int32_t first) {
  if (text == filled) return shown;
  if (meansNone(text)) return -1;
  return int32_t(fieldInteger(trimmed(text))) - first;
}

enum class Action { None, Delete, Replace, Place };
enum class Rule { FirstNote, FirstProgramPoint, FirstNonMeta };

// One field's change, planned before the song changes so a lack of memory refuses it all.
struct Change {
  Action action = Action::None;
  Event* old = nullptr;      // Delete, Replace
  Event* created = nullptr;  // Replace, Place
};

// A value that is absent (-1) deletes its event; a present one replaces the event or, without
// one, is placed anew as `created`, which the caller makes only for a value that changes to a
// present one.
Change planValue(int32_t value, int32_t shown, Event* carrier, Event* created, Action place) {
  Change change;
  if (value == shown) return change;
  if (value == -1) {
    if (carrier) change = {Action::Delete, carrier, nullptr};
    return change;
  }
  change.created = created;
  change.old = carrier;
  change.action = carrier ? Action::Replace : place;
  return change;
}

void copyTimes(Event* to, const Event* from) {
  to->tick = from->tick;
  to->timeMs = from->timeMs;
}

bool stopsWalk(const Event* e, Rule rule) {
  switch (rule) {
    case Rule::FirstNote:
      return e->status >= 0x80 && e->status <= 0xAF;
    case Rule::FirstProgramPoint:
      if (e->status == statusMeta) return false;
      return !((e->status & 0xF0) == 0xB0 && e->length >= 1 && e->data()[0] == controllerBankSelect);
    case Rule::FirstNonMeta:
      return e->status != statusMeta;
  }
  return true;
}

// A new event without one to replace: before the track's first event that stops the rule's walk,
// else after the track's last event, else at the head at time 0.
void placeByRule(Document& doc, int32_t track, Event* created, Rule rule) {
  Event* last = nullptr;
  for (Event* e = doc.song.firstEvent; e; e = e->next()) {
    if (e->track != track) continue;
    if (stopsWalk(e, rule)) {
      copyTimes(created, e);
      insertEditedEvent(doc, e->prev(), created);
      return;
    }
    last = e;
  }
  if (last) copyTimes(created, last);
  insertEditedEvent(doc, last, created);
}

void apply(Document& doc, int32_t track, const Change& change, Rule rule) {
  switch (change.action) {
    case Action::None:
      break;
    case Action::Delete:
      deleteEditedEvent(doc, change.old);
      break;
    case Action::Replace:
      copyTimes(change.created, change.old);
      applyEditedEvent(doc, change.old, change.created);
      break;
    case Action::Place:
      placeByRule(doc, track, change.created, rule);
      break;
  }
}

void applyAtHead(Document& doc, int32_t track, const Change& change) {
  if (change.action == Action::Place) {
    insertEditedEvent(doc, nullptr, change.created);  // times 0 from makeEvent
  } else {
    apply(doc, track, change, Rule::FirstNonMeta);
  }
}

}  // namespace

TrackParameterFields trackParameterFieldsFor(const TrackSummary& s) {
  TrackParameterFields f;
  f.name = s.name;
  f.port = s.port == -1 ? "-" : std::to_string(s.port + 1);
  f.channel = s.channel == -1 ? "-" : std::to_string(s.channel + 1);
  f.volume = numberText(s.volume);
  f.pan = numberText(s.pan);
  f.bankItem = s.bank == -1 ? 0 : clamp(s.bank + 1, 0, trackParameterListItems - 1);
  f.patchItem = s.patch == -1 ? 0 : clamp(s.patch + 1, 0, trackParameterListItems - 1);
  return f;
}

std::string bankItemText(const TrackSummary& s, int32_t item) {
  if (item <= 0 || item >= trackParameterListItems) return " - - -";
  char text[patchTextSize];
  return formatPatch(valueByte(s.patch), uint8_t(item - 1), text);
}

std::string patchItemText(const TrackSummary& s, int32_t item) {
  if (item <= 0 || item >= trackParameterListItems) return " - - -";
  char text[patchTextSize];
  return formatPatch(uint8_t(item - 1), valueByte(s.bank), text);
}

TrackParameterRefusal checkTrackParameterFields(const TrackParameterFields& f,
                                                const TrackSummary& summary,
                                                std::string_view encoding) {
  const TrackParameterFields filled = trackParameterFieldsFor(summary);
  if (f.name != filled.name && !f.nameAsUtf8) {
    if (char32_t refused = encodeText(f.name, encoding).refused)
      return {TrackParameterField::Name, refusedCharacterMessage(refused, encoding) +
                                             " Change it, or choose to store the name as UTF-8."};
  }
  struct Rule {
    TrackParameterField field;
    const char* name;
    const std::string& text;
    const std::string& filled;
    int64_t min, max;
  };
  for (const Rule& r : {Rule{TrackParameterField::Port, "Port", f.port, filled.port, 1, 256},
                        Rule{TrackParameterField::Channel, "Channel", f.channel, filled.channel, 1,
                             16},
                        Rule{TrackParameterField::Volume, "Volume", f.volume, filled.volume, 0,
                             127},
                        Rule{TrackParameterField::Pan, "Pan", f.pan, filled.pan, 0, 127}}) {
    std::string what;
    if (r.text == r.filled || meansNone(r.text) || wholeNumberText(r.text, r.min, r.max, &what))
      continue;
    return {r.field, std::string(r.name) + " " + what + ", or - for none."};
  }
  return {};
}

EditResult setTrackParameters(Document& doc, int32_t track, const TrackParameterFields& f) {
  rebuildTrackSummary(doc);
  if (track < 0 || track >= doc.song.trackCount) return EditResult::refused("no such track");
  const TrackSummary* summary = trackSummary(doc, track);
  if (!summary) return EditResult::refused("the track summaries could not be made");
  // A copy: the edit marks the summaries stale.
  const TrackSummary s = *summary;
  const std::string encoding = doc.song.encoding.name;
  if (TrackParameterRefusal refused = checkTrackParameterFields(f, s, encoding))
    return EditResult::refused(refused.message);
  if (!acquireSong(doc)) return EditResult::refused(songBusyReason);
  char32_t asUtf8 = f.name == s.name ? 0 : encodeText(f.name, encoding).refused;

  // Events are made only for values that change, so each one made is linked by the edit.
  PendingEvents made;
  auto make = [&](uint8_t status, uint8_t type, const void* bytes, uint32_t length) {
    return made.add(makeEvent(0, track, status, type, bytes, length));
  };

  // Name: compared byte for byte, so an untouched field changes nothing, even for a name that
  // was cut for showing.
  Change name;
  std::string typedName = f.name == s.name ? f.name : storedName(f.name, encoding);
  if (typedName != s.name) {
    if (typedName.empty()) {
      if (s.nameEvent) name = {Action::Delete, s.nameEvent, nullptr};
    } else {
      name.created = make(statusMeta, metaTrackName, typedName.data(), uint32_t(typedName.size()));
      name.old = s.nameEvent;
      name.action = s.nameEvent ? Action::Replace : Action::Place;
    }
  }

  // A field left as the dialog filled it keeps the track's value, also one the field cannot
  // take (a data byte with its top bit set), so an untouched Ok changes nothing.
  const TrackParameterFields filled = trackParameterFieldsFor(s);
  int32_t port = fieldValue(f.port, filled.port, s.port, 1);
  uint8_t portByte = valueByte(port);
  Change portChange = planValue(port, s.port, s.portEvent,
                                port != s.port && port != -1
                                    ? make(statusMeta, metaPort, &portByte, 1)
                                    : nullptr,
                                Action::Place);

  int32_t channel = fieldValue(f.channel, filled.channel, s.channel, 1);
  bool moveChannel = channel != s.channel && channel >= 0;
  // New events go on the new channel, else the track's, else channel 1.
  int32_t sendChannel = moveChannel ? channel : s.channel == -1 ? 0 : s.channel;

  auto control = [&](uint8_t controller, int32_t value, int32_t shown) -> Event* {
    if (value == shown || value == -1) return nullptr;
    uint8_t bytes[2] = {controller, uint8_t(value)};
    return make(uint8_t(0xB0 | sendChannel), 0, bytes, 2);
  };
  int32_t volume = fieldValue(f.volume, filled.volume, s.volume, 0);
  Change volumeChange = planValue(volume, s.volume, s.volumeEvent,
                                  control(controllerVolume, volume, s.volume), Action::Place);
  int32_t pan = fieldValue(f.pan, filled.pan, s.pan, 0);
  Change panChange =
      planValue(pan, s.pan, s.panEvent, control(controllerPan, pan, s.pan), Action::Place);
  int32_t patch = f.patchItem == filled.patchItem
                      ? s.patch
                      : clamp(f.patchItem, 0, trackParameterListItems - 1) - 1;
  uint8_t patchByte = valueByte(patch);
  Change patchChange = planValue(patch, s.patch, s.patchEvent,
                                 patch != s.patch && patch != -1
                                     ? make(uint8_t(0xC0 | sendChannel), 0, &patchByte, 1)
                                     : nullptr,
                                 Action::Place);
  int32_t bank = f.bankItem == filled.bankItem
                     ? s.bank
                     : clamp(f.bankItem, 0, trackParameterListItems - 1) - 1;
  Change bankChange = planValue(bank, s.bank, s.bankEvent,
                                control(controllerBankSelect, bank, s.bank), Action::Place);

  if (!beforeEdit(doc)) return EditResult::refused(noSnapshotReason);

  applyAtHead(doc, track, name);
  applyAtHead(doc, track, portChange);
  if (moveChannel) {
    for (Event* e = doc.song.firstEvent; e; e = e->next())
      if (e->track == track && e->status >= 0x80 && e->status < 0xF0)
        e->status = uint8_t((e->status & 0xF0) | channel);
  }
  apply(doc, track, volumeChange, Rule::FirstNote);
  apply(doc, track, panChange, Rule::FirstNote);
  apply(doc, track, patchChange, Rule::FirstProgramPoint);
  apply(doc, track, bankChange, Rule::FirstNonMeta);
  made.release();
  afterEdit(doc);
  if (asUtf8) doc.hooks().showWarning(textStoredAsUtf8Warning(asUtf8, encoding), warningTitle);
  return EditResult::done();
}

}  // namespace duzidu
