// Feeds arbitrary bytes to the reader and everything that follows a load: sort, timing, the list
// texts, conversions, and a write that must read back to the same events.
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "events/eventText.h"
#include "model/smfReader.h"
#include "model/smfWriter.h"
#include "model/timing.h"

using namespace duzidu;

namespace {

bool sameEvents(const Song& a, const Song& b) {
  if (a.eventCount != b.eventCount) return false;
  for (const Event *x = a.firstEvent, *y = b.firstEvent; x && y; x = x->next(), y = y->next()) {
    if (x->tick != y->tick || x->track != y->track || x->status != y->status ||
        x->metaType != y->metaType || x->length != y->length)
      return false;
    for (uint32_t i = 0; i < x->length; ++i)
      if (x->data()[i] != y->data()[i]) return false;
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Song song;
  if (readSmf(data, size, song) != 0) return 0;
  sortEvents(song);
  if (retimeSong(song) != 0) std::abort();
  rebuildIndex(song);
  char name[eventNameSize], params[eventParamsSize];
  for (const Event* e = song.firstEvent; e; e = e->next()) eventText(*e, name, params);
  uint32_t lastTick = song.lastEvent->tick;
  for (uint32_t tick : {0u, lastTick / 2, lastTick, lastTick + 1000}) {
    (void)tickToMs(song, tick);
    (void)msToTick(song, tickToMs(song, tick));
    (void)positionToTick(song, tickToPosition(song, tick));
  }
  std::vector<uint8_t> image;
  if (!writeSmf(song, image)) return 0;
  Song back;
  if (readSmf(image.data(), image.size(), back) != 0) std::abort();
  sortEvents(back);
  // A format-0 file with several tracks stays one; nothing else may be irregular.
  if (!sameEvents(song, back) || (back.warnings & ~uint32_t{Format0TrackCount}) != 0) std::abort();
  return 0;
}
