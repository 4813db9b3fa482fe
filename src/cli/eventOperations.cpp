// The Event dialog as an operation of `edit`:
//   event INDEX TYPE [PARM1 [PARM2]] [--time T] [--position P] [--track N] [--channel C]
//         [--keep-time]
// INDEX is the event's row in the event list (from 0); TYPE is the type list's text ("Note On")
// or its index 0-22. The other words are the texts typed into the dialog's fields; a field not
// given keeps what the dialog shows for the edited event under that type. Then Ok. When the Ok
// changes a tempo, --keep-time keeps the time of the later events instead of their bar and beat.
#include <string>

#include "cli/editCommand.h"
#include "document/editBracket.h"
#include "edit/eventEdit.h"
#include "events/eventFieldCheck.h"
#include "model/song.h"
#include "platform/failure.h"
#include "platform/integerText.h"

namespace duzidu::cli {

namespace {

// The type list's entry by its text or its index.
int findType(const std::string& word) {
  if (allDigits(word) && word.size() <= 2) {
    int index = std::stoi(word);
    return index < eventTypeCount ? index : -1;
  }
  return eventTypeByText(word);
}

struct TypedFields {
  std::string parms[2];
  int parmCount = 0;
  const std::string* time = nullptr;
  const std::string* position = nullptr;
  const std::string* track = nullptr;
  const std::string* channel = nullptr;
  bool keepTime = false;
};

// The parameter words and the field options, in any order, up to the next operation.
bool takeTypedFields(EditArgs& args, int parmSlots, TypedFields& typed, std::string* error) {
  while (!args.atEnd()) {
    const std::string& word = args.peek();
    const std::string** option = word == "--time"       ? &typed.time
                                 : word == "--position" ? &typed.position
                                 : word == "--track"    ? &typed.track
                                 : word == "--channel"  ? &typed.channel
                                                        : nullptr;
    if (args.takeFlag("--keep-time")) {
      typed.keepTime = true;
    } else if (option) {
      ++args.next;
      if (args.atEnd()) return args.wrongOption(word + " needs a value", error);
      *option = &args.words[args.next++];
    } else if (word.rfind("--", 0) == 0) {
      return args.wrongOption("unknown option " + word, error);
    } else if (typed.parmCount < parmSlots && !args.atOperation()) {
      typed.parms[typed.parmCount++] = word;
      ++args.next;
    } else {
      break;
    }
  }
  return true;
}

bool runEvent(Document& doc, EditArgs& args, std::string* error) {
  Song& song = doc.song;
  if (song.eventCount == 0) return fail(error, "the song has no events");
  long long index = 0;
  if (!args.takeInt("INDEX", 0, static_cast<long long>(song.eventCount) - 1, &index, error))
    return false;
  std::string typeWord;
  if (!args.takeWord("TYPE", &typeWord, error)) return false;
  int type = findType(typeWord);
  if (type < 0)
    return fail(error, "TYPE must be an event type such as \"Note On\" or its index 0..22, not \"" +
                           typeWord + "\"");
  const EventType& entry = eventTypes[type];
  TypedFields typed;
  if (!takeTypedFields(args, entry.parm2Label ? 2 : 1, typed, error)) return false;

  if (song.eventIndex.size() != song.eventCount) rebuildIndex(song);
  Event* edited = song.eventIndex[static_cast<size_t>(index)];
  EventDialogFields fields;
  openEventFields(fields, song, *edited);
  selectEventType(fields, song, *edited, type);
  if (typed.channel && !fields.channelShown)
    return fail(error, std::string("a ") + entry.text + " event has no channel");
  if (typed.track && !fields.trackShown)
    return fail(error, "a format 0 song has no track numbers");
  if (typed.parmCount > 0) fields.parm1 = typed.parms[0];
  if (typed.parmCount > 1) fields.parm2 = typed.parms[1];
  if (typed.time) fields.realTime = *typed.time;
  if (typed.position) fields.midiTime = *typed.position;
  if (typed.track) fields.track = *typed.track;
  if (typed.channel) fields.channel = *typed.channel;

  if (!acquireSong(doc)) return fail(error, "refused");
  const EditResult result = applyEventFields(
      doc, edited, fields, typed.keepTime ? TempoKeep::ClockTime : TempoKeep::BarAndBeat);
  if (isSongBusy(doc)) releaseSong(doc);  // the edit bracket has released it already
  return result.isDone() || fail(error, result.reason);
}

const bool registered = registerEditOperation(
    "event",
    "event INDEX TYPE [PARM1 [PARM2]] [--time T] [--position P] [--track N] [--channel C] "
    "[--keep-time]",
    runEvent);

}  // namespace

}  // namespace duzidu::cli
