/*
 * Keeps top-level windows within their screen's available area. fitRect does the arithmetic: grow
 * to a minimum size, shrink to the area, then shift inside it. placeFrame applies that to a frame
 * rectangle, converting between frame and client geometry with the window's frame margins.
 * fitToScreen fits a window as it stands. showWholeText first grows a window until a wrapped label
 * shows all of its lines.
 */
#include "ui/windowFit.h"

#include <QGuiApplication>
#include <QLabel>
#include <QLayout>
#include <QScreen>
#include <QWidget>
#include <algorithm>

namespace duzidu {

namespace {

QScreen* screenOf(const QWidget* window) {
  // Prefers the screen under the window's center, then the window's own screen, then the primary
  // one; null comes back only when none is found.
  if (QScreen* screen = QGuiApplication::screenAt(window->geometry().center())) return screen;
  return window->screen() ? window->screen() : QGuiApplication::primaryScreen();
}

// The frame's extent beyond the client area: nothing before the window manager has framed it.
QMargins frameMargins(const QWidget* window) {
  QRect frame = window->frameGeometry();
  QRect client = window->geometry();
  return {client.left() - frame.left(), client.top() - frame.top(),
          frame.right() - client.right(), frame.bottom() - client.bottom()};
}

void placeFrame(QWidget* window, const QRect& frame, const QSize& minimum) {
  QScreen* screen = screenOf(window);
  if (!screen) return;
  QMargins margins = frameMargins(window);
  QSize minimumFrame = minimum.grownBy(margins);
  QRect fitted = fitRect(frame, minimumFrame, screen->availableGeometry());
  // setGeometry takes the client area, hence the margins are taken off again; an unchanged frame
  // is not set.
  if (fitted != frame) window->setGeometry(fitted.marginsRemoved(margins));
}

}  // namespace

QRect fitRect(const QRect& wanted, const QSize& minimum, const QRect& available) {
  // Example: wanted 300, minimum 400 and available 1000 give 400; with available 350 the area wins
  // and gives 350.
  int width = std::min(std::max(wanted.width(), minimum.width()), available.width());
  int height = std::min(std::max(wanted.height(), minimum.height()), available.height());
  // Since width never exceeds the available width, the upper bound is never below the lower one;
  // example: left 0, width 1000, size 400, x 800 clamps to 600.
  int x = std::clamp(wanted.x(), available.left(), available.left() + available.width() - width);
  int y = std::clamp(wanted.y(), available.top(), available.top() + available.height() - height);
  return {x, y, width, height};
}

void fitToScreen(QWidget* window, const QSize& minimum) {
  // A maximized or full-screen window already has its size from the system and is left alone.
  if (window->isMaximized() || window->isFullScreen()) return;
  QSize least = minimum.expandedTo(window->minimumSize()).expandedTo(window->minimumSizeHint());
  placeFrame(window, window->frameGeometry(), least);
}

void showWholeText(QLabel* label) {
  QWidget* window = label->window();
  QLayout* layout = window->layout();
  if (!layout || !label->isVisibleTo(window)) return;
  // The layouts give a wrapped label the height of its first lines only: it asks for all of them.
  label->setMinimumHeight(0);
  layout->activate();
  label->setMinimumHeight(label->heightForWidth(label->width()));
  layout->activate();
  QSize size = window->size().expandedTo(window->minimumSizeHint());
  if (window->hasHeightForWidth())
    size.setHeight(std::max(size.height(), window->heightForWidth(size.width())));
  else
    size = size.expandedTo(window->sizeHint());
  if (size == window->size()) return;
  QRect frame = window->frameGeometry();
  // Grows the frame by the client size's growth and keeps its top-left corner before fitting it to
  // the screen.
  frame.setSize(frame.size() + size - window->size());
  placeFrame(window, frame, size);
}

}  // namespace duzidu
