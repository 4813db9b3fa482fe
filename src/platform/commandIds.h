// The main menu's command ids, shared by the menus, their dispatch and the enabling rules.
#pragma once

namespace duzidu {

inline constexpr int cmdOpen = 300;
inline constexpr int cmdSave = 301;
inline constexpr int cmdExit = 302;
inline constexpr int cmdCopy = 304;
inline constexpr int cmdPaste = 305;
inline constexpr int cmdUndo = 306;
inline constexpr int cmdShowHeader = 307;
inline constexpr int cmdShowEvents = 308;
inline constexpr int cmdAbout = 322;
inline constexpr int cmdSaveAs = 323;
inline constexpr int cmdNew = 329;
inline constexpr int cmdShowTracks = 333;
inline constexpr int cmdBookmark = 340;
inline constexpr int cmdGoToBookmark = 341;
inline constexpr int cmdPreviousBar = 342;
inline constexpr int cmdNextBar = 343;
inline constexpr int cmdMarkFromStart = 344;
inline constexpr int cmdMarkThruEnd = 345;
inline constexpr int cmdMarkFromNow = 346;
inline constexpr int cmdMarkAll = 347;
inline constexpr int cmdMarkNone = 348;
inline constexpr int cmdMarkThruNow = 349;
inline constexpr int cmdTranspose = 350;
inline constexpr int cmdVelocityScale = 352;
inline constexpr int cmdDelete = 358;
inline constexpr int cmdClear = 359;
inline constexpr int cmdSlide = 360;
inline constexpr int cmdExternalPlayer = 361;
inline constexpr int cmdControllerChord = 362;
inline constexpr int cmdShowNotes = 363;
inline constexpr int cmdNewWindow = 370;
// Playing for musicians: the output, the keys and the loop.
inline constexpr int cmdMidiOutput = 380;
inline constexpr int cmdLoopMarkedRange = 381;
inline constexpr int cmdPlayStop = 382;
inline constexpr int cmdPlayMarkedRange = 383;
// Settings > Metronome (one of three) and Count-in bars (0 to 4).
inline constexpr int cmdMetronomeOff = 390;
inline constexpr int cmdMetronomeWhilePlaying = 391;
inline constexpr int cmdMetronomeCountInOnly = 392;
inline constexpr int cmdCountInBars0 = 393;  // through 397: 0 to 4 bars
inline constexpr int cmdRedo = 400;
inline constexpr int cmdQuantize = 410;
inline constexpr int cmdHumanize = 411;
inline constexpr int cmdFind = 422;
inline constexpr int cmdFindNext = 423;
inline constexpr int cmdFindPrevious = 424;
inline constexpr int cmdMarkAllFound = 425;
// Recording from a MIDI keyboard: Edit > Step Entry, Play > Record and Settings > MIDI Input.
inline constexpr int cmdStepEntry = 435;
inline constexpr int cmdRecord = 436;
inline constexpr int cmdMidiInput = 437;

}  // namespace duzidu
