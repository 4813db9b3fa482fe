#include "model/smfWriter.h"

#include <cstring>

#include "platform/failure.h"

namespace duzidu {

namespace {

// An End of Track after its delta time.
constexpr uint8_t endOfTrack[3] = {statusMeta, metaEndOfTrack, 0x00};

uint32_t varLenSize(uint32_t value) {
  return value < 0x80 ? 1 : value < 0x4000 ? 2 : value < 0x200000 ? 3 : 4;
}

uint8_t* putVarLen(uint8_t* p, uint32_t value) {
  uint32_t n = varLenSize(value);
  for (uint32_t i = n; i-- > 0;) *p++ = static_cast<uint8_t>(((value >> (7 * i)) & 0x7F) | (i ? 0x80 : 0));
  return p;
}

uint8_t* put32(uint8_t* p, uint32_t v) {
  *p++ = static_cast<uint8_t>(v >> 24);
  *p++ = static_cast<uint8_t>(v >> 16);
  *p++ = static_cast<uint8_t>(v >> 8);
  *p++ = static_cast<uint8_t>(v);
  return p;
}

uint8_t* put16(uint8_t* p, int16_t v) {
  *p++ = static_cast<uint8_t>(static_cast<uint16_t>(v) >> 8);
  *p++ = static_cast<uint8_t>(v);
  return p;
}

// What a track chunk needs between events: the tick of the last event written and the status
// that running status may repeat (0 for none).
struct TrackState {
  uint32_t previousTick = 0;
  uint8_t running = 0;
};

// Running status leaves the status out only where a reader cannot mistake the first data byte for
// a status: a data byte with its top bit set (kept as read) needs its status written.
bool needsStatus(const Event* e, const TrackState& state) {
  return e->status >= 0xF0 || e->status != state.running || e->length == 0 || e->data()[0] >= 0x80;
}

// Bytes of one event in its track chunk, given the track's state; advances the state.
uint32_t eventSize(const Event* e, TrackState& state) {
  uint32_t size = varLenSize(e->tick - state.previousTick);
  if (needsStatus(e, state)) ++size;
  if (e->status == statusMeta) ++size;
  if (e->status == statusMeta || e->status == statusSysEx || e->status == statusSysExCont)
    size += varLenSize(e->length);
  state.previousTick = e->tick;
  state.running = e->status < 0xF0 ? e->status : 0;
  return size + e->length;
}

uint8_t* putEvent(uint8_t* p, const Event* e, TrackState& state) {
  p = putVarLen(p, e->tick - state.previousTick);
  if (needsStatus(e, state)) *p++ = e->status;
  if (e->status == statusMeta) *p++ = e->metaType;
  if (e->status == statusMeta || e->status == statusSysEx || e->status == statusSysExCont)
    p = putVarLen(p, e->length);
  copyEventData(p, e->data(), e->length);
  state.previousTick = e->tick;
  state.running = e->status < 0xF0 ? e->status : 0;
  return p + e->length;
}

std::string gapText(int track, uint32_t from, uint32_t to, bool end) {
  return "track " + std::to_string(track) + ": the time between " +
         (end ? "tick " + std::to_string(from) + " and its end at tick "
              : "events at tick " + std::to_string(from) + " and tick ") +
         std::to_string(to) + " is too long for a MIDI file";
}

}  // namespace

std::string longGapReason(const Song& song) {
  const size_t trackCount = song.trackCount > 0 ? size_t(song.trackCount) : 0;
  std::vector<uint32_t> previous(trackCount, 0);
  for (const Event* e = song.firstEvent; e; e = e->next()) {
    if (e->track < 0 || size_t(e->track) >= trackCount) continue;
    uint32_t& tick = previous[size_t(e->track)];
    if (e->tick - tick > maxVarLen) return gapText(e->track, tick, e->tick, false);
    tick = e->tick;
  }
  for (size_t t = 0; t < trackCount && t < song.tracks.size(); ++t) {
    uint32_t end = song.tracks[t].endTick;
    if (end > previous[t] && end - previous[t] > maxVarLen)
      return gapText(int(t), previous[t], end, true);
  }
  return {};
}

bool mayHoldLongGap(const Song& song) { return songEndTick(song) > maxVarLen; }

// Two walks of the list, whatever the number of tracks: the first sizes every track chunk (and
// finds what cannot be written before anything is), the second writes each event straight to its
// place in the image.
bool writeSmf(const Song& song, const SmfOutput& output, std::string* error) {
  const int trackCount = song.trackCount > 0 ? song.trackCount : 0;
  std::vector<TrackState> states(static_cast<size_t>(trackCount));
  std::vector<uint64_t> trackSize(static_cast<size_t>(trackCount), sizeof endOfTrack);
  // The End of Track's delta time: the rest of the track after its last event.
  std::vector<uint32_t> rest(static_cast<size_t>(trackCount), 0);
  for (const Event* e = song.firstEvent; e; e = e->next()) {
    if (e->track < 0 || e->track >= trackCount) continue;
    TrackState& state = states[static_cast<size_t>(e->track)];
    if (e->tick - state.previousTick > maxVarLen)
      return fail(error, gapText(e->track, state.previousTick, e->tick, false));
    if (e->status >= 0xF0 && e->length > maxVarLen)
      return fail(error, "track " + std::to_string(e->track) + ": an event at tick " +
                             std::to_string(e->tick) + " holds too many data bytes for a MIDI file");
    trackSize[static_cast<size_t>(e->track)] += eventSize(e, state);
  }
  for (int t = 0; t < trackCount; ++t) {
    auto i = static_cast<size_t>(t);
    uint32_t end = i < song.tracks.size() ? song.tracks[i].endTick : 0;
    if (end > states[i].previousTick) rest[i] = end - states[i].previousTick;
    if (rest[i] > maxVarLen) return fail(error, gapText(t, states[i].previousTick, end, true));
    trackSize[i] += varLenSize(rest[i]);
  }
  uint64_t total = 14;
  for (const ExtraChunk* c = song.firstChunk; c; c = c->next) total += c->size;
  for (int t = 0; t < trackCount; ++t) {
    if (trackSize[static_cast<size_t>(t)] > 0xFFFFFFFFu)
      return fail(error, "track " + std::to_string(t) + " is too large for a MIDI file");
    total += 8 + trackSize[static_cast<size_t>(t)];
  }
  if (static_cast<size_t>(total) != total)
    return fail(error, "the song is too large for a MIDI file");

  uint8_t* p = output(static_cast<size_t>(total), error);
  if (!p) return false;
  std::memcpy(p, "MThd", 4);
  p = put32(p + 4, 6);
  // Never a format-0 header over several track chunks, which other programs refuse or misread.
  p = put16(p, isFormat0WithManyTracks(song) ? int16_t{1} : song.format);
  p = put16(p, song.trackCount);
  p = put16(p, song.division);
  for (const ExtraChunk* c = song.firstChunk; c; c = c->next) {
    std::memcpy(p, c->bytes, c->size);
    p += c->size;
  }
  // Where each track's next event goes.
  std::vector<uint8_t*> cursor(static_cast<size_t>(trackCount));
  for (int t = 0; t < trackCount; ++t) {
    std::memcpy(p, "MTrk", 4);
    p = put32(p + 4, static_cast<uint32_t>(trackSize[static_cast<size_t>(t)]));
    cursor[static_cast<size_t>(t)] = p;
    p += trackSize[static_cast<size_t>(t)];
    states[static_cast<size_t>(t)] = TrackState{};
  }
  for (const Event* e = song.firstEvent; e; e = e->next()) {
    if (e->track < 0 || e->track >= trackCount) continue;
    auto t = static_cast<size_t>(e->track);
    cursor[t] = putEvent(cursor[t], e, states[t]);
  }
  for (int t = 0; t < trackCount; ++t) {
    uint8_t* p = putVarLen(cursor[static_cast<size_t>(t)], rest[static_cast<size_t>(t)]);
    std::memcpy(p, endOfTrack, sizeof endOfTrack);
  }
  return true;
}

bool writeSmf(const Song& song, std::vector<uint8_t>& out, std::string* error) {
  return writeSmf(
      song,
      [&out](size_t size, std::string* reason) -> uint8_t* {
        if (size > out.max_size()) {
          fail(reason, "the song is too large for a MIDI file");
          return nullptr;
        }
        out.resize(size);
        return out.data();
      },
      error);
}

}  // namespace duzidu
