#include "tracks/trackSummary.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>

#include "document/editBracket.h"
#include "model/timing.h"
#include "platform/viewHooks.h"

namespace duzidu {

const char* const sortCriterionNames[sortCriterionCount] = {"Port/channel", "Channel/port", "Name",
                                                            "Pitch"};

struct TrackSummaryCache {
  ~TrackSummaryCache() { std::free(grid); }

  bool stale = true;
  std::unique_ptr<TrackSummary[]> summaries;
  int32_t summaryCount = 0;
  uint32_t* grid = nullptr;  // calloc'ed: a big grid of zeros costs only the pages it touches
  int32_t gridBars = 0;
};

namespace {

void deleteCache(TrackSummaryCache* cache) { delete cache; }

TrackSummaryCache& cacheOf(Document& doc) {
  if (!doc.trackSummaries) doc.trackSummaries = {new TrackSummaryCache, &deleteCache};
  return *doc.trackSummaries;
}

void markStale(Document& doc) {
  if (doc.trackSummaries) doc.trackSummaries->stale = true;
}

uint32_t barClass(uint8_t status) {
  if (status >= 0xF0) return BarOther;
  if (status >= 0xB0) return BarControls;
  return BarNotes;
}

void takeMeta(TrackSummary& s, Event* e) {
  if (e->metaType == metaTrackName) {
    if (s.name[0] != 0) return;
    uint32_t n = e->length < 255 ? e->length : 255;
    if (n) std::memcpy(s.name, e->data(), n);
    s.name[n] = 0;
    s.nameEvent = e;
  } else if (e->metaType == metaPort) {
    // Only a port set before the track's first channel message applies to it.
    if (e->length != 0 && s.channel == -1) {
      s.port = e->data()[0];
      s.portEvent = e;
    }
  }
}

void takeChannelMessage(TrackSummary& s, Event* e) {
  if (s.channel == -1) s.channel = e->status & 0x0F;
  switch (e->status & 0xF0) {
    case 0xB0: {
      if (e->length < 2) return;
      uint8_t controller = e->data()[0];
      int32_t value = e->data()[1];
      if (controller == controllerBankSelect) {
        // A bank select after the first program change no longer chooses its bank.
        if (s.bank == -1 && s.patch == -1) {
          s.bank = value;
          s.bankEvent = e;
        }
      } else if (controller == controllerVolume) {
        if (s.volume == -1) {
          s.volume = value;
          s.volumeEvent = e;
        }
      } else if (controller == controllerPan) {
        if (s.pan == -1) {
          s.pan = value;
          s.panEvent = e;
        }
      }
      return;
    }
    case 0xC0:
      if (s.patch == -1 && e->length >= 1) {
        s.patch = e->data()[0];
        s.patchEvent = e;
      }
      return;
    case 0x80:
    case 0x90:
    case 0xA0:
      s.hasNotes = 1;
      if (s.pitch == -1 && e->length >= 1) s.pitch = e->data()[0];
      return;
    default:
      return;
  }
}

int sign(int v) { return (v > 0) - (v < 0); }

}  // namespace

TrackSummary emptyTrackSummary() {
  TrackSummary s{};
  s.port = -1;
  s.channel = -1;
  s.bank = -1;
  s.patch = -1;
  s.volume = -1;
  s.pan = -1;
  s.pitch = -1;
  return s;
}

void markTrackSummaryStale(Document& doc) {
  markStale(doc);
  doc.hooks().documentChanged(changeTrackList);
}
bool trackSummaryStale(Document& doc) { return !doc.trackSummaries || doc.trackSummaries->stale; }

void freeTrackSummary(Document& doc) {
  if (!doc.trackSummaries) return;
  TrackSummaryCache& c = *doc.trackSummaries;
  c.summaries.reset();
  c.summaryCount = 0;
  std::free(c.grid);
  c.grid = nullptr;
  c.gridBars = 0;
}

namespace {

// A quarter of a gigabyte of cells.
constexpr int64_t maxGridCells = int64_t(1) << 26;

}  // namespace

void rebuildTrackSummary(Document& doc) {
  TrackSummaryCache& c = cacheOf(doc);
  if (!c.stale) return;
  // Only a built summary can go out of date, so the first build starts following the edits.
  addSongChangedListener(doc, &markStale);
  c.stale = false;
  freeTrackSummary(doc);
  const Song& song = doc.song;
  int32_t tracks = song.trackCount;
  if (tracks <= 0) return;

  // Without memory for both arrays the list shows no tracks rather than half a summary.
  c.summaries.reset(new (std::nothrow) TrackSummary[tracks]);
  // The bar of each track's latest event.
  std::unique_ptr<uint32_t[]> lastBar(new (std::nothrow) uint32_t[tracks]());
  int64_t bars = song.lastEvent ? int64_t(tickToPosition(song, song.lastEvent->tick).bar) + 1 : 1;
  // Positions reach 2^31 bars: a song whose events lie that far apart gets a grid of bounded
  // size, its last column holding every bar beyond.
  bars = std::min<int64_t>(bars, std::max<int64_t>(1, maxGridCells / tracks));
  c.grid = static_cast<uint32_t*>(std::calloc(size_t(bars) * size_t(tracks), sizeof(uint32_t)));
  if (!c.summaries || !lastBar || !c.grid) {
    freeTrackSummary(doc);
    return;
  }
  c.summaryCount = tracks;
  c.gridBars = int32_t(bars);
  const TrackSummary empty = emptyTrackSummary();
  for (int32_t t = 0; t < tracks; t++) c.summaries[t] = empty;

  // Bars change seldom from one event to the next: the time map is asked once per bar.
  BarSpan span{0, 0};
  uint32_t spanFrom = 0;
  // Held in locals, since the grid's stores could otherwise change them for the compiler.
  TrackSummary* const summaries = c.summaries.get();
  uint32_t* const grid = c.grid;
  const auto columns = size_t(tracks);
  const auto lastColumn = uint32_t(bars - 1);
  for (Event* e = song.firstEvent; e; e = e->next()) {
    int32_t t = e->track;
    if (t < 0 || t >= tracks) continue;  // not a track of this song: nothing to show it in
    TrackSummary& s = summaries[t];
    if (e->tick < spanFrom || e->tick >= span.end) {
      span = barSpanAt(song, e->tick);
      spanFrom = e->tick;
    }
    uint32_t bar = span.bar;
    lastBar[t] = bar;
    if (e->status == statusMeta) {
      takeMeta(s, e);
    } else if (e->status < 0xF0 && !s.hasNotes) {
      takeChannelMessage(s, e);
    }
    if (bar > lastColumn) bar = lastColumn;  // an unsorted list must not write past the grid
    grid[size_t(bar) * columns + size_t(t)] |= barClass(e->status);
  }
  for (int32_t t = 0; t < tracks; t++) c.summaries[t].lastBar = int32_t(lastBar[t]);
}

const TrackSummary* trackSummary(Document& doc, int track) {
  if (!doc.trackSummaries) return nullptr;
  const TrackSummaryCache& c = *doc.trackSummaries;
  if (!c.summaries || track < 0 || track >= c.summaryCount) return nullptr;
  return &c.summaries[track];
}

int32_t barCount(Document& doc) { return doc.trackSummaries ? doc.trackSummaries->gridBars : 0; }

uint32_t barsGridCell(Document& doc, int bar, int track) {
  if (!doc.trackSummaries) return 0;
  const TrackSummaryCache& c = *doc.trackSummaries;
  if (!c.grid || bar < 0 || bar >= c.gridBars || track < 0 || track >= c.summaryCount) return 0;
  return c.grid[size_t(bar) * size_t(c.summaryCount) + size_t(track)];
}

char barLetter(uint32_t cell) {
  if (cell & BarControls) return 'C';
  if (cell & BarOther) return 'O';
  if (cell & BarNotes) return 'N';
  return '-';
}

int compareTracks(const TrackSummary& a, const TrackSummary& b, int criterion, bool descending) {
  int r = 0;
  switch (criterion) {
    case SortPortChannel:
      r = a.port != b.port ? sign(a.port - b.port) : sign(a.channel - b.channel);
      break;
    case SortChannelPort:
      r = a.channel != b.channel ? sign(a.channel - b.channel) : sign(a.port - b.port);
      break;
    case SortName:
      r = sign(std::strcmp(a.name, b.name));  // strcmp compares as unsigned bytes
      break;
    case SortPitch:
      r = sign(b.pitch - a.pitch);  // higher first; -1 (no notes) is lowest and so goes last
      break;
    default:
      break;
  }
  return descending ? -r : r;
}

}  // namespace duzidu
