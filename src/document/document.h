// The song being edited and everything that belongs to it: its file name and modified marker, the
// position, marks, bookmark and current track, the undo history, the edit bracket, and the state
// the windows show of it (the event list's rows, the track list's visible cells, the track
// summaries). Each window that edits a song owns one; the command-line tool makes one per
// command; nothing assumes there is only one.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "document/undoHistory.h"
#include "events/eventFilter.h"
#include "events/findQuery.h"
#include "model/eventsInPlace.h"
#include "model/musicalTime.h"
#include "model/song.h"
#include "platform/fileRequest.h"
#include "platform/viewHooks.h"

namespace duzidu {

inline constexpr const char* appTitle = "VU DUVE Duzidu";
inline constexpr const char* untitledName = "(Untitled)";
inline constexpr const char* eventListTitle = "Event List";
inline constexpr const char* trackListTitle = "Track/Bars List";
inline constexpr const char* savePrompt = "File has changed. Save it?";
inline constexpr const char* warningTitle = "Warning";

class Player;
struct SongPlayer;
// The track list's summaries and bars grid (tracks/trackSummary.h), built from the song on demand.
struct TrackSummaryCache;

// Which Control Line field the user is typing into while the cursor follows it: that field keeps
// the typed text when the others are refreshed.
enum class ControlLineEditing { Idle, Time, Position };

// The event list's rows. Without a track selection or an event filter every event is listed and a
// row is its index in the song's event index: no array at all. With either the rows are the listed
// events' indexes, 4 bytes each.
struct EventRowCache {
  bool stale = true;
  bool filtered = false;
  std::vector<uint32_t> filteredRows;
  // The index the rows were built on, to notice a song that changed without a word.
  const BlockHandle* builtIndex = nullptr;
  size_t builtIndexSize = 0;
};

// The song's changes through the edit bracket, counted, and what the last one did to the index
// when it put back a run of it (an Undo or Redo of the ticks an edit touched): a view built on
// the song as it was just before follows that run instead of building again.
struct SongChanges {
  uint64_t count = 0;
  ReplacedRun lastRun;  // valid only when the last change was such an Undo or Redo
};

struct Document {
  Document();
  ~Document();
  Document(const Document&) = delete;
  Document& operator=(const Document&) = delete;

  // The windows' hooks for this document (not owned): the change notification, messages and the
  // views. Null installs the silent default: every hook does nothing.
  void setHooks(ViewHooks* hooks);
  ViewHooks& hooks() const { return *hooks_; }
  // The player this document plays on (not owned), shared with the program's other documents.
  // Null gives the document a player of its own, made on first use (the command-line tool,
  // tests). Reached through the document because every edit must pause its song's playback.
  void setPlayer(SongPlayer* player);
  SongPlayer& songPlayer() const;
  Player& player() const;

  Song song;  // its songBusy flag is the edit lock
  std::string fileName;  // empty while untitled
  bool modified = false;

  uint32_t currentTick = 0;   // the current position, ticks
  uint32_t currentEvent = 0;  // index of the current event; 0 when the song has none
  uint32_t markFrom = 0;      // marked range start, inclusive
  uint32_t markThru = 0;      // marked range end, exclusive; <= markFrom: the whole song
  MusicalTime bookmark;
  int32_t currentTrack = 0;   // the track list's current track
  // The Control Line's Follow box: the position follows playback, and a move of the position by
  // the user makes playback jump there.
  bool follow = false;

  UndoHistory history;
  bool undoRestoring = false;  // the beforeEdit of Undo and Redo takes no step
  // Between a beforeEdit that went through and its afterEdit; whether it took the newest undo
  // step.
  bool bracketOpen = false;
  bool bracketStepTaken = false;
  // The change in the bracket kept the song's index current (EditScope::keepsIndex, or an Undo
  // or Redo of a partial step): afterEdit builds none.
  bool bracketIndexKept = false;
  // The change in the bracket left the list in order (EditScope::keepsOrder).
  bool bracketInOrder = false;
  // The run of the index an Undo or Redo in the bracket put back, until afterEdit counts it.
  ReplacedRun bracketRun;
  SongChanges changes;

  // The event list: the current row, the first row shown and how many rows fit.
  uint32_t currentRow = 0;
  uint32_t topRow = 0;
  int32_t pageRows = 1;
  EventRowCache eventRows;
  // The event list's filter (the track selection applies besides), and whether the range edits
  // touch only the events it shows.
  EventFilter eventFilter;
  bool editsOnlyShown = true;
  // Find's last query, for Find Next and Find Previous.
  std::optional<FindQuery> lastFind;
  // The track list's whole rows and bar columns in view.
  int32_t visibleTrackRows = 0;
  int32_t visibleBarCells = 0;
  std::unique_ptr<TrackSummaryCache, void (*)(TrackSummaryCache*)> trackSummaries;
  // What the layers above derive from the song and must mark out of date after each completed
  // edit (document/editBracket.h, addSongChangedListener).
  std::vector<void (*)(Document& doc)> songChangedListeners;
  ControlLineEditing controlLineEditing = ControlLineEditing::Idle;

  std::string sessionRecovery;  // the recovery file this document wrote; empty when none
  // Which of the program's open documents this is, for a recovery file of its own: 0 for the
  // first, which keeps the song's plain recovery name.
  int recoveryNumber = 0;

 private:
  ViewHooks silentHooks_;
  ViewHooks* hooks_;
  SongPlayer* player_ = nullptr;
  // Last, so that its playback thread ends before the song it reads goes.
  mutable std::unique_ptr<SongPlayer> ownPlayer_;
};

// "VU DUVE Duzidu - [*] path" when modified, "VU DUVE Duzidu - path" when not.
std::string titleText(const Document& doc);
// The file name or the modified marker changed: the windows read the title again.
void updateTitle(Document& doc);
void markModified(Document& doc);

// A message-table text in this document's error box, with the reason on a line of its own.
void showError(const Document& doc, int messageId, const std::string& reason = {});

// The folder part of a path: "/a/b" for "/a/b/c.mid", "/" for "/c.mid", empty for "c.mid".
std::string folderOf(const std::string& path);

// The folder of the last path chosen in any file dialog of the program: the chooser of every
// window starts there.
std::string& lastDrive();

// The window's file chooser with the program's settings: starts in `startFolder`, else in
// lastDrive, and remembers the chosen folder. true with the full path in `result`; false (result
// untouched) when cancelled.
bool fileDialog(const FileChooser& choose, const std::string& title,
                const std::string& initialText, const std::string& okText, std::string& result,
                const std::string& startFolder = {});

}  // namespace duzidu
