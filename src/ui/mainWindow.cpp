#include "ui/mainWindow.h"

#include <QCloseEvent>
#include <QFile>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QMimeData>
#include <QUrl>
#include <algorithm>
#include <sstream>
#include <string_view>

#include "app/commands.h"
#include "app/fileCommands.h"
#include "app/transport.h"
#include "document/document.h"
#include "document/editBracket.h"
#include "document/songPlayer.h"
#include "document/undoClipboard.h"
#include "platform/viewHooks.h"
#include "playback/player.h"
#include "ui/controlLinePanel.h"
#include "ui/dialogCommands.h"
#include "ui/eventListWindow.h"
#include "ui/fileMenu.h"
#include "ui/findDialog.h"
#include "ui/headerPanelWindow.h"
#include "ui/metronomeMenu.h"
#include "ui/midiOutputDialog.h"
#include "ui/notesWindow.h"
#include "ui/playerControls.h"
#include "ui/stepEntryStrip.h"
#include "ui/trackListWindow.h"
#include "ui/windowFit.h"

// The icons live in the UI library's resources, which a static library must register itself.
static void initResources() { Q_INIT_RESOURCE(duzidu); }

namespace duzidu {

namespace {

struct MenuItem {
  int commandId;    // 0: a separator
  const char* text;  // "&" marks the mnemonic, a tab starts the key text
  const char* key;   // the accelerators ("; " between them), null when the item has none
};

struct Pulldown {
  const char* title;
  std::initializer_list<MenuItem> items;
};

// The key texts after the tab are shown as they stand: Copy and Paste name keys that have no
// accelerator behind them. The pulldowns' mnemonics differ from each other, from the list
// windows' pulldowns (Event: V; Track, Select, Mute: T, L, U), which are reachable at the same
// time as these in the list that has the focus, and from every Alt+letter accelerator (O, S, X,
// B, G here, M in the track list): a key claimed twice would open neither.
const Pulldown mainMenu[] = {
    {"&File",
     {{cmdNew, "&New\tCtrl+N", "Ctrl+N"},
      {cmdNewWindow, "New &Window", nullptr},
      {cmdOpen, "&Open\tAlt+O", "Alt+O"},
      {cmdSave, "&Save\tCtrl+S", "Ctrl+S"},
      {cmdSaveAs, "Save &As\tAlt+S", "Alt+S"},
      {0, nullptr, nullptr},
      {cmdExit, "E&xit\tAlt+X", "Alt+X"}}},
    {"&Edit",
     {{cmdUndo, "Undo\tAlt+Backspace", "Alt+Backspace"},
      {cmdRedo, "Redo\tCtrl+Y", "Ctrl+Y; Ctrl+Shift+Z; Alt+Shift+Backspace"},
      {0, nullptr, nullptr},
      {cmdCopy, "&Copy\tCtrl+Insert", nullptr},
      {cmdPaste, "&Paste\tShift+Insert", nullptr},
      {0, nullptr, nullptr},
      {cmdDelete, "&Delete", nullptr},
      {cmdClear, "C&lear", nullptr},
      {cmdSlide, "&Slide", nullptr},
      {cmdTranspose, "&Transpose", nullptr},
      {cmdVelocityScale, "&Velocity scale", nullptr},
      {cmdControllerChord, "C&ontroller chord", nullptr},
      {cmdQuantize, "&Quantize…", nullptr},
      {cmdHumanize, "&Humanize…", nullptr},
      {0, nullptr, nullptr},
      {cmdStepEntry, "Step &Entry\tCtrl+Shift+E", "Ctrl+Shift+E"}}},
    {"Vie&w",
     {{cmdShowTracks, "&Tracks/Bars", nullptr},
      {cmdShowEvents, "&Events", nullptr},
      {cmdShowHeader, "&Header", nullptr},
      {cmdShowNotes, "&Notes\tCtrl+Shift+N", "Ctrl+Shift+N"}}},
    {"&Navigate",
     {{cmdPreviousBar, "&Previous bar\tCtrl+PgUp", "Ctrl+PgUp"},
      {cmdNextBar, "&Next bar\tCtrl+PgDn", "Ctrl+PgDown"},
      {0, nullptr, nullptr},
      {cmdBookmark, "&Bookmark\tAlt+B", "Alt+B"},
      {cmdGoToBookmark, "&Go to bookmark\tAlt+G", "Alt+G"},
      {0, nullptr, nullptr},
      {cmdFind, "&Find...\tCtrl+F", "Ctrl+F"},
      {cmdFindNext, "Find ne&xt\tF3", "F3"},
      {cmdFindPrevious, "Find pre&vious\tShift+F3", "Shift+F3"},
      {cmdMarkAllFound, "&Mark all found", nullptr}}},
    {"M&ark",
     {{cmdMarkFromNow, "&From now", nullptr},
      {cmdMarkThruNow, "&Thru now", nullptr},
      {0, nullptr, nullptr},
      {cmdMarkFromStart, "From &start", nullptr},
      {cmdMarkThruEnd, "Thru &end", nullptr},
      {0, nullptr, nullptr},
      {cmdMarkAll, "&All", nullptr},
      {cmdMarkNone, "&None", nullptr}}},
    {"&Play",
     {{cmdPlayStop, "&Play / Stop\tSpace", "Space"},
      {cmdPlayMarkedRange, "Play &marked range\tShift+Space", "Shift+Space"},
      {cmdRecord, "&Record\tCtrl+R", "Ctrl+R"}}},
    {"Sett&ings",
     {{cmdExternalPlayer, "&External player", nullptr},
      {cmdMidiOutput, "&MIDI Output\u2026", nullptr},
      {cmdMidiInput, "MIDI &Input\u2026", nullptr},
      {cmdLoopMarkedRange, "&Loop marked range", nullptr}}},
    {"&Help", {{cmdAbout, "&About", nullptr}}},
};

// A local MIDI file among the dropped URLs; empty when there is none.
QString droppedSongFile(const QMimeData* data) {
  if (!data || !data->hasUrls()) return {};
  for (const QUrl& url : data->urls())
    if (url.isLocalFile()) return url.toLocalFile();
  return {};
}

// The placeholder content of a list frame until its window is built.
template <typename Window>
QWidget* createListContent(Document& doc, const char* name, QWidget* parent) {
  auto* content = new Window(doc, parent);
  content->setObjectName(name);
  return content;
}

}  // namespace

MainWindow::MainWindow(EditSettings& editSettings, SongPlayer& player, QWidget* parent)
    : QMainWindow(parent), hooks_(this), editSettings_(editSettings), player_(player.player) {
  initResources();
  document_.setHooks(&hooks_);
  document_.setPlayer(&player);
  setObjectName("mainWindow");
  setWindowIcon(QIcon(":/icons/duzidu.png"));
  setAcceptDrops(true);
  buildMenus();

  client_ = new QWidget(this);
  client_->setObjectName("client");
  setCentralWidget(client_);
  controlLine_ = new ControlLinePanel(document_, client_);
  playerControls_ = new PlayerControls(player_, controlLine_);
  controlLine_->addBesideMarks(playerControls_);
  connect(playerControls_, &PlayerControls::loopToggled, this,
          [this](bool on) { action(cmdLoopMarkedRange)->setChecked(on); });
  listArea_ = new QMdiArea(client_);
  listArea_->setObjectName("listArea");
  listArea_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  listArea_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  client_->installEventFilter(this);
  listArea_->installEventFilter(this);
  createListWindows();

  headerPanel_ = new HeaderPanelWindow(document_, this);
  headerPanel_->setWindowIcon(windowIcon());

  // Edit > Step Entry's strip, shown while step mode is on.
  stepEntry_ = new StepEntryStrip(document_, this);
  addToolBar(Qt::TopToolBarArea, stepEntry_);

  // Never narrower than the Control Line wrapped onto two rows: its fields have fixed widths and
  // would overlap. At first the Control Line is one row, where the screen has room for it.
  client_->setMinimumWidth(controlLine_->minimumSizeHint().width());
  resize(std::max(1000, controlLine_->sizeHint().width()), 640);
  showTitle();
  seenClipboard_ = clipboard();
}

MainWindow::~MainWindow() {
  // The views go before the document: nothing it still does may reach them.
  hooks_.detach();
  closed_ = true;
}

void MainWindow::buildMenus() {
  for (const Pulldown& pulldown : mainMenu) {
    QMenu* menu = menuBar()->addMenu(pulldown.title);
    for (const MenuItem& item : pulldown.items) {
      if (item.commandId == 0) {
        menu->addSeparator();
        continue;
      }
      QAction* action = menu->addAction(item.text);
      action->setData(item.commandId);
      if (item.key) action->setShortcuts(QKeySequence::listFromString(item.key));
      int id = item.commandId;
      // The Notes window is the main window's own: no command of the core opens it.
      if (id == cmdShowNotes)
        connect(action, &QAction::triggered, this, &MainWindow::showNotes);
      else if (id == cmdNewWindow)
        connect(action, &QAction::triggered, this, &MainWindow::newWindowRequested);
      else if (id == cmdNew || id == cmdOpen || id == cmdSave || id == cmdSaveAs)
        connect(action, &QAction::triggered, this,
                [this, id] { runFileCommand(document_, windowFileAsks(*this), id); });
      else if (id == cmdMidiOutput)
        connect(action, &QAction::triggered, this, [this] { runMidiOutputDialog(this, player_); });
      else if (id == cmdLoopMarkedRange)
        connectLoopAction(action);
      else if (id == cmdStepEntry || id == cmdRecord || id == cmdMidiInput || id == cmdPlayStop)
        connectInputAction(action);
      else if (id == cmdFind || id == cmdFindNext || id == cmdFindPrevious ||
               id == cmdMarkAllFound)
        connect(action, &QAction::triggered, this, [this, id] { find(id); });
      else
        connect(action, &QAction::triggered, this,
                [this, id] { runMenuCommand(this, document_, editSettings_, id); });
      actions_[id] = action;
    }
    if (std::string_view(pulldown.title) == "Sett&ings") addMetronomeMenus(menu, document_.player());
  }
}

// The menu item and the Control Line's box show the one setting; either changes it.
void MainWindow::connectLoopAction(QAction* action) {
  action->setCheckable(true);
  action->setChecked(player_.loopMarkedRange);
  connect(action, &QAction::triggered, this, [this](bool on) {
    setLoopMarkedRange(player_, on);
    playerControls_->showLoop(on);
  });
}

void MainWindow::showLoopSetting() {
  action(cmdLoopMarkedRange)->setChecked(player_.loopMarkedRange);
  playerControls_->showLoop(player_.loopMarkedRange);
}

QAction* MainWindow::action(int commandId) const {
  auto found = actions_.find(commandId);
  return found == actions_.end() ? nullptr : found->second;
}

void MainWindow::createListWindows() {
  struct Frame {
    QMdiSubWindow*& frame;
    const char* title;
    const char* icon;
    QWidget* content;
  };
  Frame frames[] = {
      {eventListFrame_, eventListTitle, ":/icons/eventList.png",
       createListContent<EventListWindow>(document_, "eventList", nullptr)},
      {trackListFrame_, trackListTitle, ":/icons/trackList.png",
       createListContent<TrackListWindow>(document_, "trackList", nullptr)},
  };
  for (Frame& f : frames) {
    // A title bar, a sizing border and a minimise button: the lists are never closed.
    f.frame = listArea_->addSubWindow(f.content, Qt::SubWindow | Qt::CustomizeWindowHint |
                                                     Qt::WindowTitleHint |
                                                     Qt::WindowMinimizeButtonHint);
    f.frame->setWindowTitle(f.title);
    f.frame->setWindowIcon(QIcon(f.icon));
    f.frame->installEventFilter(this);
    placeListWindow(f.frame);
  }
  // The Notes frame can be closed (it is hidden, and frees its notes), and opens on View > Notes.
  notesFrame_ = listArea_->addSubWindow(
      createListContent<NotesWindow>(document_, "notes", nullptr),
      Qt::SubWindow | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
          Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint | Qt::WindowCloseButtonHint);
  notesFrame_->setWindowTitle(notesTitle);
  notesFrame_->setWindowIcon(QIcon(":/icons/notes.png"));
  notesFrame_->installEventFilter(this);
  notesFrame_->hide();
  listArea_->setActiveSubWindow(trackListFrame_);
}

EventListWindow* MainWindow::eventList() const {
  return qobject_cast<EventListWindow*>(eventListFrame_->widget());
}
TrackListWindow* MainWindow::trackList() const {
  return qobject_cast<TrackListWindow*>(trackListFrame_->widget());
}
NotesWindow* MainWindow::notes() const {
  return qobject_cast<NotesWindow*>(notesFrame_->widget());
}

void MainWindow::placeControlLine() {
  int panelHeight = controlLine_->heightForWidth(client_->width());
  controlLine_->setGeometry(0, 0, client_->width(), panelHeight);
  listArea_->setGeometry(0, panelHeight, client_->width(),
                         listAreaHeight(client_->height(), panelHeight));
}

void MainWindow::placeListWindow(QMdiSubWindow* frame) {
  if (frame->isMinimized()) frame->showNormal();
  frame->setGeometry(0, 0, listArea_->width(), listArea_->height());
  frame->show();
  listArea_->setActiveSubWindow(frame);
  if (frame->widget()) frame->widget()->setFocus();
}

// The lists keep covering the area below the Control Line when the main window is resized.
void MainWindow::fitListWindows() {
  for (QMdiSubWindow* frame : {eventListFrame_, trackListFrame_, notesFrame_})
    if (frame && !frame->isMinimized() && !frame->isMaximized() &&
        !(frame == notesFrame_ && notesPlaced_))
      frame->setGeometry(0, 0, listArea_->width(), listArea_->height());
}

void MainWindow::showEventList() { placeListWindow(eventListFrame_); }
void MainWindow::showTrackList() { placeListWindow(trackListFrame_); }

void MainWindow::showNotes() {
  if (!notesPlaced_) {
    placeListWindow(notesFrame_);
  } else {
    if (notesFrame_->isMinimized()) notesFrame_->showNormal();
    notesFrame_->show();
    listArea_->setActiveSubWindow(notesFrame_);
    notesFrame_->widget()->setFocus();
  }
  notes()->follow();
}

std::string MainWindow::notesPlacement() const {
  const QRect r = notesFrame_->geometry();
  std::ostringstream text;
  text << (notesFrame_->isVisible() ? "open" : "closed") << ' ' << r.x() << ' ' << r.y() << ' '
       << r.width() << ' ' << r.height();
  return text.str();
}

void MainWindow::restoreNotesPlacement(const std::string& text) {
  std::istringstream in(text);
  std::string state;
  int x, y, w, h;
  if (!(in >> state >> x >> y >> w >> h) || w < 50 || h < 50) return;
  // A place beyond the list area (a smaller window than last time) is pulled back into it.
  x = std::clamp(x, 0, std::max(0, listArea_->width() - 50));
  y = std::clamp(y, 0, std::max(0, listArea_->height() - 50));
  notesFrame_->setGeometry(x, y, w, h);
  notesPlaced_ = true;
  if (state == "open") showNotes();
}

// The found event is shown in the event list, and how the search went beside its menu.
void MainWindow::find(int commandId) {
  const QString said = runFindCommand(this, document_, commandId);
  showEventList();
  eventList()->showStatus(said);
}

void MainWindow::showHeaderPanel() {
  headerPanel_->show();
  if (headerPanel_->isMinimized()) headerPanel_->showNormal();
  fitToScreen(headerPanel_);
  headerPanel_->raise();
  headerPanel_->activateWindow();
  headerPanel_->setFocus();
}

void MainWindow::showTitle() {
  // Qt reads "[*]" as the place of its own modified mark; doubled it shows as written.
  QString text = QString::fromStdString(titleText(document_));
  text.replace("[*]", "[*][*]");
  setWindowTitle(text);
}

bool MainWindow::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::Resize) {
    if (watched == client_) placeControlLine();
    if (watched == listArea_) fitListWindows();
  }
  // Moved or sized by the user, the Notes frame keeps its own place from then on.
  if ((event->type() == QEvent::Move || event->type() == QEvent::Resize) && watched == notesFrame_ &&
      notesFrame_->isVisible() && notesFrame_->geometry() != QRect(QPoint(), listArea_->size()))
    notesPlaced_ = true;
  if (event->type() == QEvent::Close && watched == notesFrame_ && !closed_) {
    event->ignore();
    notesFrame_->hide();
    return true;
  }
  // A list frame is never closed (the MDI area's Ctrl+F4 would).
  if (event->type() == QEvent::Close &&
      (watched == eventListFrame_ || watched == trackListFrame_) && !closed_) {
    event->ignore();
    return true;
  }
  return QMainWindow::eventFilter(watched, event);
}

void MainWindow::documentChanged(uint32_t changes) {
  EventListWindow* events = eventList();
  TrackListWindow* tracks = trackList();
  if (changes & (changeSong | changeSelection))
    events->songChanged();
  else if (changes & changePosition)
    events->follow();
  if (changes & changeMarks) events->marksChanged();
  if (changes & (changeSong | changeSelection | changePosition | changeTrackList | changeMarks))
    tracks->refresh();
  // The Notes window shows the selected tracks' notes, the marked range and the position.
  if (changes & (changeSong | changeSelection))
    notes()->songChanged();
  else if (changes & changePosition)
    notes()->follow();
  if (changes & (changeTrackList | changeMarks)) notes()->refresh();
  if (changes & (changeSong | changeHeader)) headerPanel_->refresh();
  if (changes & (changeSong | changeSelection | changeEnabled)) {
    events->updateMenu();
    tracks->updateMenu();
  }
  if (changes & (changeSong | changePosition | changeMarks)) controlLine_->refresh();
  if (changes & (changeSong | changeEnabled)) {
    for (int command : documentCommands)
      if (QAction* item = action(command)) item->setEnabled(commandEnabled(document_, command));
    headerPanel_->setApplyEnabled(headerApplyEnabled(document_));
    controlLine_->refreshTransport();
  }
  if (changes & (changeSong | changeFile)) showTitle();
  inputChanged(changes);
  if (clipboard() != seenClipboard_) {
    seenClipboard_ = clipboard();
    emit clipboardChanged();
  }
}

void MainWindow::closeEvent(QCloseEvent* event) {
  if (closed_) {
    event->accept();
    return;
  }
  if (!closeSong(document_, windowFileAsks(*this))) {
    event->ignore();
    return;
  }
  closed_ = true;
  event->accept();
  emit closeAccepted();
}

void MainWindow::dragEnterEvent(QDragEnterEvent* event) {
  if (!droppedSongFile(event->mimeData()).isEmpty()) event->acceptProposedAction();
}

void MainWindow::dropEvent(QDropEvent* event) {
  QString path = droppedSongFile(event->mimeData());
  if (path.isEmpty()) return;
  event->acceptProposedAction();
  // Opened once the drop has finished: the save question must not run inside the drag.
  std::string file = QFile::encodeName(path).toStdString();
  QMetaObject::invokeMethod(
      this, [this, file] { openNamedFile(document_, windowFileAsks(*this), file); },
      Qt::QueuedConnection);
}

}  // namespace duzidu
