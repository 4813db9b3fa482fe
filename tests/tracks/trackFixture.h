// A song built in code for the track list's tests.
#pragma once

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <vector>

#include "document/appState.h"
#include "document/undoClipboard.h"
#include "model/song.h"
#include "model/timing.h"
#include "support/byteBuilder.h"
#include "support/recordingHooks.h"
#include "tracks/trackListCommands.h"
#include "tracks/trackOperations.h"
#include "tracks/trackParameters.h"
#include "tracks/trackSummary.h"

namespace duzidu::test {

// Division 96 in 4/4 unless the song says otherwise: a bar is 384 ticks.
inline constexpr uint32_t bar = 384;

// Each test gets a fresh Document from the guard. The helpers append events to doc.song, and they
// must do so in tick order. ready() must follow the last add so that the times, the index and the
// track summary match the events.
class TrackFixture : public ::testing::Test {
 protected:
  // Events must be added in tick order.
  Event* add(uint32_t tick, int track, uint8_t status, std::initializer_list<int> data,
             uint8_t metaType = 0) {
    return addEvent(doc.song, tick, track, status, data, metaType);
  }
  Event* note(uint32_t tick, int track, int key, int channel = 0, int velocity = 100) {
    return add(tick, track, uint8_t(0x90 | channel), {key, velocity});
  }
  Event* meta(uint32_t tick, int track, uint8_t type, const std::string& text) {
    // makeEvent builds the meta event straight from the text's bytes. ensureTrackCount runs before
    // appendEvent so that the track exists; for example, a name on track 3 of an empty song leaves
    // at least four tracks.
    Event* e = makeEvent(tick, track, statusMeta, type, text.data(), uint32_t(text.size()));
    ensureTrackCount(doc.song, track + 1);
    appendEvent(doc.song, e);
    return e;
  }
  Event* name(uint32_t tick, int track, const std::string& text) {
    return meta(tick, track, metaTrackName, text);
  }
  Event* port(uint32_t tick, int track, int value) {
    return add(tick, track, statusMeta, {value}, metaPort);
  }
  void tracks(int count) { ensureTrackCount(doc.song, count); }

  // Times and indexes the song and rebuilds the summary, as a load would.
  void ready() {
    // Times come first, then the index. The summary is marked stale before the rebuild so that
    // rebuildTrackSummary recomputes it from the new events.
    retimeSong(doc.song);
    rebuildIndex(doc.song);
    markTrackSummaryStale(doc);
    rebuildTrackSummary(doc);
  }
  const TrackSummary& summary(int track) {
    rebuildTrackSummary(doc);
    // If the track has no summary, the EXPECT fails the test. A shared static empty summary is
    // then returned, so the caller can still read its fields without dereferencing null.
    const TrackSummary* s = trackSummary(doc, track);
    EXPECT_NE(s, nullptr) << "track " << track;
    static TrackSummary none = emptyTrackSummary();
    return s ? *s : none;
  }
  std::vector<std::string> events() const { return describeEvents(doc.song); }
  bool selected(int track) const { return doc.song.tracks[size_t(track)].flags & trackSelected; }
  void select(std::initializer_list<int> list) {
    for (int t : list) doc.song.tracks[size_t(t)].flags |= trackSelected;
  }
  std::vector<int> selectedTracks() const {
    std::vector<int> out;
    for (int t = 0; t < doc.song.trackCount; t++)
      if (selected(t)) out.push_back(t);
    return out;
  }
  bool undoTaken() const { return canUndo(doc); }

  // The guard is declared before doc and hooks, so it is built first; both references bind to its
  // members.
  GlobalStateGuard guard;

  Document& doc = guard.doc;
  RecordingHooks& hooks = guard.hooks;
};

}  // namespace duzidu::test
