/*
 * Explains why playing from a position would send nothing: the song has no events, the start lies
 * after the last event, or every track is muted. An empty result means something would play.
 */
#include "cli/nothingToPlay.h"

#include "model/positionText.h"
#include "model/timing.h"

namespace duzidu::cli {

std::string lastEventText(const Song& song) {
  uint32_t tick = song.lastEvent ? song.lastEvent->tick : 0;
  char position[positionTextSize];
  std::string shown = formatPosition(tickToPosition(song, tick), position);
  // Removes the padding before the position text; with no events, the tick shown is 0.
  return shown.substr(shown.find_first_not_of(' ')) + " (tick " + std::to_string(tick) + ")";
}

std::string nothingToPlay(const Song& song, uint32_t startTick) {
  if (!song.lastEvent) return "the song has no events";
  if (startTick > song.lastEvent->tick)
    return "--from lies after the song's last event, at " + lastEventText(song);
  bool anyAudible = false;
  // Stops at the first unmuted track. With zero tracks, the result is "every track is muted".
  for (int32_t t = 0; t < song.trackCount && !anyAudible; ++t)
    anyAudible = !song.tracks[size_t(t)].muted;
  return anyAudible ? "" : "every track is muted";
}

}  // namespace duzidu::cli
