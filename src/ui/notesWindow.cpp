/*
 * Builds the Notes window around a NotesSource over the document, which is shared by a NotesView
 * above and a NotesLane below in a splitter, with a menu bar on top and a status label at the
 * bottom. The view's viewChanged repaints the lane and clears the status unless a refusal stands,
 * and refused puts its reason in the status. The menus set zoom, grid and colouring on the view
 * and choose what the lane shows. The public slots pass through to the view, or repaint both when
 * the window is visible.
 */
#include "ui/notesWindow.h"

#include <QActionGroup>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QSplitter>
#include <QVBoxLayout>

#include "ui/notesLane.h"
#include "ui/notesSource.h"
#include "ui/notesView.h"

namespace duzidu {

NotesWindow::NotesWindow(Document& doc, QWidget* parent)
    : QWidget(parent), source_(std::make_unique<NotesSource>(doc)) {
  setWindowTitle(QString::fromLatin1(notesTitle));
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  menuBar_ = new QMenuBar(this);
  layout->setMenuBar(menuBar_);
  auto* split = new QSplitter(Qt::Vertical, this);
  view_ = new NotesView(*source_, split);
  view_->setObjectName("notesView");
  lane_ = new NotesLane(*source_, view_, split);
  lane_->setObjectName("notesLane");
  split->addWidget(view_);
  split->addWidget(lane_);
  split->setStretchFactor(0, 4);
  split->setStretchFactor(1, 1);
  layout->addWidget(split, 1);
  status_ = new QLabel(this);
  status_->setObjectName("notesStatus");
  layout->addWidget(status_);
  // Focus given to the window goes to the view, so its keys work there.
  setFocusProxy(view_);
  connect(view_, &NotesView::viewChanged, lane_, qOverload<>(&QWidget::update));
  connect(view_, &NotesView::viewChanged, status_, [this] {
    // A refusal's text stays in the status until the view no longer reports one.
    if (view_->refusal().isEmpty()) status_->clear();
  });
  connect(view_, &NotesView::refused, status_, &QLabel::setText);
  buildMenus();
}

NotesWindow::~NotesWindow() = default;

// The pulldowns' mnemonics (Z, R, D) are free in the main menu and in its accelerators, so they
// work while the window has the focus.
void NotesWindow::buildMenus() {
  QMenu* zoom = menuBar_->addMenu(tr("&Zoom"));
  // Only actions with a key are added to the window itself, with a shortcut context that fires
  // them only while the focus is inside the window.
  auto add = [this](QMenu* menu, const QString& text, QKeySequence key, auto slot) {
    QAction* action = menu->addAction(text);
    if (!key.isEmpty()) {
      action->setShortcut(key);
      action->setShortcutContext(Qt::WidgetWithChildrenShortcut);
      addAction(action);
    }
    connect(action, &QAction::triggered, this, slot);
    return action;
  };
  // zoomTime with its default x zooms around the middle; 2 halves ticks per pixel.
  add(zoom, tr("Zoom &in"), QKeySequence(Qt::CTRL | Qt::Key_Plus), [this] { view_->zoomTime(2); });
  add(zoom, tr("Zoom &out"), QKeySequence(Qt::CTRL | Qt::Key_Minus),
      [this] { view_->zoomTime(0.5); });
  // Rows grow by 1.5 and shrink by the inverse.
  add(zoom, tr("&Taller keys"), QKeySequence(), [this] { view_->zoomPitch(1.5); });
  add(zoom, tr("&Shorter keys"), QKeySequence(), [this] { view_->zoomPitch(1 / 1.5); });
  zoom->addSeparator();
  add(zoom, tr("&Fit song"), QKeySequence(Qt::CTRL | Qt::Key_0), [this] { view_->fitSong(); });

  QMenu* grid = menuBar_->addMenu(tr("G&rid"));
  auto* grids = new QActionGroup(this);
  const std::pair<const char*, NotesGrid> steps[] = {{"&Bar", NotesGrid::Bar},
                                                     {"B&eat", NotesGrid::Beat},
                                                     {"1/&8", NotesGrid::Eighth},
                                                     {"1/&16", NotesGrid::Sixteenth},
                                                     {"1/&32", NotesGrid::ThirtySecond},
                                                     {"&Triplets (1/8)", NotesGrid::Triplet},
                                                     {"&Off", NotesGrid::Off}};
  for (const auto& [text, step] : steps) {
    QAction* action = grid->addAction(tr(text));
    action->setCheckable(true);
    // The check starts on the view's current grid.
    action->setChecked(step == view_->grid());
    grids->addAction(action);
    NotesGrid chosen = step;
    connect(action, &QAction::triggered, this, [this, chosen] { view_->setGrid(chosen); });
  }

  QMenu* display = menuBar_->addMenu(tr("&Display"));
  auto* colours = new QActionGroup(this);
  QAction* byTrack = display->addAction(tr("Colour by &track"));
  QAction* byChannel = display->addAction(tr("Colour by &channel"));
  for (QAction* action : {byTrack, byChannel}) {
    action->setCheckable(true);
    colours->addAction(action);
  }
  // Track colouring is checked to match the view's default of byChannel_ false.
  byTrack->setChecked(true);
  connect(byTrack, &QAction::triggered, this, [this] { view_->setColourByChannel(false); });
  connect(byChannel, &QAction::triggered, this, [this] { view_->setColourByChannel(true); });
  display->addSeparator();
  QMenu* laneMenu = display->addMenu(tr("&Lane"));
  // The controllers listed are those present in the view when the menu opens.
  connect(laneMenu, &QMenu::aboutToShow, this, [this, laneMenu] { fillLaneMenu(laneMenu); });
  // Filled once now so the submenu has entries before it is first opened.
  fillLaneMenu(laneMenu);
}

void NotesWindow::fillLaneMenu(QMenu* menu) {
  // Rebuilt from scratch each time, so its entries match the current lane and view.
  menu->clear();
  auto choice = [this, menu](const QString& text, int shown) {
    QAction* action = menu->addAction(text);
    action->setCheckable(true);
    action->setChecked(lane_->shown() == shown);
    connect(action, &QAction::triggered, this, [this, shown] { lane_->setShown(shown); });
  };
  choice(tr("&Velocity"), laneVelocity);
  choice(tr("&Pitch bend"), lanePitchBend);
  // A hidden window lists only velocity and pitch bend.
  if (!isVisible()) return;
  std::vector<int> controllers = lane_->controllersInView();
  if (!controllers.empty()) menu->addSeparator();
  // The controller number is both the label and the value passed to setShown.
  for (int c : controllers) choice(tr("Controller %1").arg(c), c);
}

void NotesWindow::songChanged() { view_->songChanged(); }

void NotesWindow::follow() { view_->follow(); }

void NotesWindow::refresh() {
  if (!isVisible()) return;
  view_->viewport()->update();
  lane_->update();
}

}  // namespace duzidu
