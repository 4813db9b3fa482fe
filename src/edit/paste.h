// Edit > Paste: inserts the clipboard's events at the current position, to their own tracks or
// all to the current track, replacing, sliding or blending with the events already there.
#pragma once

#include <cstdint>

#include "document/document.h"
namespace duzidu {

inline constexpr int32_t pasteBlend = 0;
inline constexpr int32_t pasteReplace = 1;
inline constexpr int32_t pasteSlide = 2;

// The Paste dialog's values, kept between runs by the edit settings.
extern int32_t pasteMulti;  // nonzero: each event to its own track; 0: all to currentTrack
extern int32_t pasteMerge;  // pasteBlend, pasteReplace or pasteSlide (anything else blends)

// The command with its dialog. true when the song was changed; false when there is no clipboard,
// the song was busy, the dialog was cancelled, the clipboard has no tracks or memory ran out.
// The pasted span becomes the marked range.
bool paste(Document& doc);

}  // namespace duzidu
