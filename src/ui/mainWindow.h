// The main window: the main menu, the Control Line along the top of the client area, the event
// list and the track list below it as two frames of their own (each with its title, menu and
// icon, one on top of the other), the Notes window as a third frame that View > Notes opens, and
// the Header panel as a tool window it owns.
#pragma once

#include <QMainWindow>
#include <functional>
#include <map>
#include <string>

#include "document/document.h"
#include "edit/editSettings.h"
#include "playback/player.h"
#include "ui/qtViewHooks.h"

class QMdiArea;
class QMdiSubWindow;

namespace duzidu {

class ControlLinePanel;
class PlayerControls;
class EventListWindow;
class TrackListWindow;
class HeaderPanelWindow;
class NotesWindow;
class KeyboardInput;
class RecordControls;
class StepEntryStrip;
struct SongPlayer;

// The list windows' height below the Control Line: never negative.
constexpr int listAreaHeight(int clientHeight, int panelHeight) {
  return clientHeight > panelHeight ? clientHeight - panelHeight : 0;
}

class MainWindow : public QMainWindow {
  Q_OBJECT
 public:
  // `editSettings`: the program's, which the edit dialogs show and keep. `player`: the
  // program's, which every main window's song plays on.
  MainWindow(EditSettings& editSettings, SongPlayer& player, QWidget* parent = nullptr);
  ~MainWindow() override;

  // The main-menu item of a command id; null for an id the menu does not hold.
  QAction* action(int commandId) const;
  Document& document() { return document_; }
  ControlLinePanel* controlLine() const { return controlLine_; }
  HeaderPanelWindow* headerPanel() const { return headerPanel_; }
  QMdiArea* listArea() const { return listArea_; }
  QMdiSubWindow* eventListFrame() const { return eventListFrame_; }
  QMdiSubWindow* trackListFrame() const { return trackListFrame_; }
  QMdiSubWindow* notesFrame() const { return notesFrame_; }
  // The windows inside the two list frames.
  EventListWindow* eventList() const;
  TrackListWindow* trackList() const;
  NotesWindow* notes() const;

  // View > Tracks/Bars and View > Events: the frame covers the area below the Control Line, is
  // brought to the front and gets the keyboard focus.
  void showEventList();
  void showTrackList();
  void showHeaderPanel();
  // View > Notes: the Notes frame opens over the lists (where it was last, once placed).
  void showNotes();
  // Navigate > Find and the commands beside it.
  void find(int commandId);
  // The Notes frame's place for the profile: "open" or "closed", then x, y, width and height in
  // the list area; restoring an unreadable text leaves the frame closed.
  std::string notesPlacement() const;
  void restoreNotesPlacement(const std::string& text);
  // The views that show what changed (DocumentChange bits) read the document again.
  void documentChanged(uint32_t changes);
  // File > Exit: the program asks about every modified song, then closes every window.
  void requestExit() { emit exitRequested(); }
  // Opens the file in a new main window (File > Open or a drop on a window whose song is
  // modified or named); false when no window could be made. Set by the program.
  std::function<bool(const std::string& path)> openInNewWindow;
  // The menu item and the Control Line's box show the loop setting as loaded.
  void showLoopSetting();
  // The program's MIDI input, set once by the program: Record, step entry and thru follow this
  // window's song.
  void setKeyboardInput(KeyboardInput& input);
  StepEntryStrip* stepEntryStrip() const { return stepEntry_; }
  // Null until the input is set.
  RecordControls* recordControls() const { return recordControls_; }

 signals:
  // The close request was granted (the song is closed): the window goes now.
  void closeAccepted();
  void newWindowRequested();
  void exitRequested();
  // The program-wide clipboard changed in this window: the others' Paste follows it.
  void clipboardChanged();

 protected:
  void closeEvent(QCloseEvent* event) override;
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dropEvent(QDropEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void buildMenus();
  void createListWindows();
  void placeControlLine();
  void placeListWindow(QMdiSubWindow* frame);
  void fitListWindows();
  void showTitle();
  void connectLoopAction(QAction* action);
  // Step Entry, Record, MIDI Input, and Play/Stop, which ends a take while one runs
  // (mainWindowInput.cpp).
  void connectInputAction(QAction* action);
  void inputChanged(uint32_t changes);

  QtViewHooks hooks_;  // before the document, which may reach them until it is gone
  Document document_;  // the song this window edits
  EditSettings& editSettings_;
  Player& player_;  // the program's one player, shared with the other windows
  QWidget* client_;
  ControlLinePanel* controlLine_;
  PlayerControls* playerControls_;
  QMdiArea* listArea_;
  QMdiSubWindow* eventListFrame_ = nullptr;
  QMdiSubWindow* trackListFrame_ = nullptr;
  QMdiSubWindow* notesFrame_ = nullptr;
  bool notesPlaced_ = false;  // the frame has a place of its own, kept when it opens again
  HeaderPanelWindow* headerPanel_;
  std::map<int, QAction*> actions_;
  bool closed_ = false;
  const void* seenClipboard_ = nullptr;  // the clipboard this window last told of
  KeyboardInput* input_ = nullptr;
  StepEntryStrip* stepEntry_ = nullptr;
  RecordControls* recordControls_ = nullptr;
};

}  // namespace duzidu
