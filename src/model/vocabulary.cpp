/*
 * Defines the name tables that vocabulary.h declares and checks at compile time that the longest
 * controller and patch names match the lengths the header publishes. Code that sizes columns or
 * fields by longestControllerName or longestPatchName therefore stays correct, and editing a name
 * in a way that changes the longest length stops the build until the constant is updated too.
 */
#include "model/vocabulary.h"

#include <cstddef>

namespace duzidu {

// The blanks inside the flat and sharp names line the first eight characters up.
constexpr const char* const keySignatureNames[keySignatureCount] = {
    "7 Flats  (C-Flat)", "6 Flats  (G-Flat)", "5 Flats  (D-Flat)", "4 Flats  (A-Flat)",
    "3 Flats  (E-Flat)", "2 Flats  (B-Flat)", "1 Flat   (F)",      "C",
    "1 Sharp  (G)",      "2 Sharps (D)",      "3 Sharps (A)",      "4 Sharps (E)",
    "5 Sharps (B)",      "6 Sharps (F-Sharp)", "7 Sharps (C-Sharp)",
};

// Each named entry pads its number with spaces to four characters before "- ", so "0   - Bank
// Select" and "121 - Reset All Controllers" line their names up in the same column; unnamed
// entries are the bare number.
constexpr const char* const controllerNames[128] = {
    "0   - Bank Select",
    "1   - Modulation",
    "2", "3", "4",
    "5   - Portamento Time",
    "6   - Data Entry",
    "7   - Volume",
    "8", "9",
    "10  - Pan",
    "11  - Expression",
    "12", "13", "14", "15",
    "16", "17", "18", "19", "20", "21", "22", "23",
    "24", "25", "26", "27", "28", "29", "30", "31",
    "32", "33", "34", "35", "36", "37", "38", "39",
    "40", "41", "42", "43", "44", "45", "46", "47",
    "48", "49", "50", "51", "52", "53", "54", "55",
    "56", "57", "58", "59", "60", "61", "62", "63",
    "64  - Sustain",
    "65  - Portamento",
    "66  - Sostenuto",
    "67  - Soft",
    "68", "69", "70", "71",
    "72", "73", "74", "75", "76", "77", "78", "79",
    "80", "81", "82", "83", "84", "85", "86", "87",
    "88", "89", "90",
    "91  - Reverb",
    "92",
    "93  - Chorus",
    "94", "95",
    "96", "97", "98", "99", "100", "101", "102", "103",
    "104", "105", "106", "107", "108", "109", "110", "111",
    "112", "113", "114", "115", "116", "117", "118", "119",
    "120",
    "121 - Reset All Controllers",
    "122",
    "123 - All Notes Off",
    "124", "125", "126", "127",
};

// Indexed from 0, so program number 0 is "Acoustic Grand Piano"; the spellings are kept as written
// because longestPatchName is checked against them.
constexpr const char* const patchNames[128] = {
    "Acoustic Grand Piano", "Bright Acoustic Piano", "Electric Grand Piano", "Honky-tonk Piano",
    "Rhodes Piano", "Chorused Piano", "Harpsichord", "Clavinet", "Celesta", "Glockenspiel",
    "Music Box", "Vibraphone", "Marimba", "Xylophone", "Tubular Bells", "Dulcimer", "Hammond Organ",
    "Percussive Organ", "Rock Organ", "Church Organ", "Reed Organ", "Accordion", "Harmonica",
    "Tango Accordion", "Acoustic Guitar (nylon)", "Acoustic Guitar (steel)",
    "Electric Guitar (jazz)", "Electric Guitar (clean)", "Electric Guitar (muted)",
    "Overdriven Guitar", "Distortion Guitar", "Guitar Harmonics", "Acoustic Bass",
    "Electric Bass (finger)", "Electric Bass (pick)", "Fretless Bass", "Slap Bass 1", "Slap Bass 2",
    "Synth Bass 1", "Synth Bass 2", "Violin", "Viola", "Cello", "Contrabass", "Tremelo Strings",
    "Pizzicato Strings", "Orchestral Harp", "Timpani", "String Ensemble 1", "String Ensemble 2",
    "SynthStrings 1", "SynthStrings 2", "Choir Aahs", "Voice Oohs", "Synth Voice", "Orchestra Hit",
    "Trumpet", "Trombone", "Tuba", "Muted Trumpet", "French Horn", "Brass Section", "Synth Brass 1",
    "Synth Brass 2", "Soprano Sax", "Alto Sax", "Tenor Sax", "Baritone Sax", "Oboe", "English Horn",
    "Bassoon", "Clarinet", "Piccolo", "Flute", "Recorder", "Pan Flute", "Bottle Blow", "Shakuhachi",
    "Whistle", "Ocarina", "Lead 1 (square)", "Lead 2 (sawtooth)", "Lead 3 (calliope lead)",
    "Lead 4 (chiff lead)", "Lead 5 (charang)", "Lead 6 (voice)", "Lead 7 (fifths)",
    "Lead 8 (bass + lead)", "Pad 1 (new age)", "Pad 2 (warm)", "Pad 3 (polysynth)", "Pad 4 (choir)",
    "Pad 5 (bowed)", "Pad 6 (metallic)", "Pad 7 (halo)", "Pad 8 (sweep)", "FX 1 (rain)",
    "FX 2 (soundtrack)", "FX 3 (crystal)", "FX 4 (atmosphere)", "FX 5 (brightness)",
    "FX 6 (goblins)", "FX 7 (echoes)", "FX 8 (sci-fi)", "Sitar", "Banjo", "Shamisen", "Koto",
    "Kalimba", "Bagpipe", "Fiddle", "Shanai", "Tinkle Bell", "Agogo", "Steel Drums", "Woodblock",
    "Taiko Drum", "Melodic Tom", "Synth Drum", "Reverse Cymbal", "Guitar Fret Noise",
    "Breath Noise", "Seashore", "Bird Tweet", "Telephone Ring", "Helicopter", "Applause", "Gunshot",
};

namespace {

// Counts characters by hand up to the terminating NUL so the loop can run in a constant expression
// and feed the static_asserts below; with count 0 it returns 0.
constexpr std::size_t longest(const char* const* table, int count) {
  std::size_t most = 0;
  for (int i = 0; i < count; ++i) {
    std::size_t n = 0;
    while (table[i][n] != '\0') ++n;
    if (n > most) most = n;
  }
  return most;
}

// "121 - Reset All Controllers" is 27 characters, which is why the constant is 27; lengthening any
// name past it makes this fail.
static_assert(longest(controllerNames, 128) == longestControllerName);
// For example "Acoustic Guitar (nylon)" is 23 characters, the length the constant records.
static_assert(longest(patchNames, 128) == longestPatchName);

}  // namespace

}  // namespace duzidu
