// The fixed MIDI vocabulary: key-signature names, controller names and General MIDI patch names.
#pragma once

#include <cstddef>

namespace duzidu {

// Indexed by the signed sharps/flats count + 7 (-7 ... 7); each names the major key.
inline constexpr int keySignatureCount = 15;
extern const char* const keySignatureNames[keySignatureCount];

// Indexed by controller number 0-127: the number, and for the well-known ones "- " and a name.
extern const char* const controllerNames[128];
inline constexpr std::size_t longestControllerName = 27;

// Indexed by program number 0-127.
extern const char* const patchNames[128];
inline constexpr std::size_t longestPatchName = 23;

}  // namespace duzidu
