// Edit > Paste: inserts the clipboard's events at the current position, to their own tracks or
// all to the current track, replacing, sliding or blending with the events already there.
#pragma once

#include <cstdint>

#include "document/document.h"
#include "document/editResult.h"

namespace duzidu {

inline constexpr int32_t pasteBlend = 0;
inline constexpr int32_t pasteReplace = 1;
inline constexpr int32_t pasteSlide = 2;

// Where the pasted events go.
enum class PasteDestination { CurrentTrack, OwnTracks };

// Inserts the clipboard's events at the current position. `merge` is pasteBlend, pasteReplace or
// pasteSlide (anything else blends). Refused when there is no clipboard, the song is busy, the
// clipboard has no tracks, the current track is no track or memory runs out. The pasted span
// becomes the marked range.
EditResult paste(Document& doc, PasteDestination destination, int32_t merge);

}  // namespace duzidu
