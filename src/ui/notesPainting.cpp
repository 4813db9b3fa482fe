// The Notes view's painting: the grid, the notes, the keyboard and the ruler.
#include <QPainter>
#include <algorithm>

#include "ui/notesLayout.h"
#include "ui/notesSource.h"
#include "ui/notesView.h"

namespace duzidu {

using notesLayout::barStartAt;
using notesLayout::isBlackKey;
using notesLayout::topPitch;

// A colour per track or channel, spread round the hue circle; velocity as saturation, so a soft
// note is pale and a loud one strong. Made once per hue and shade, not per note drawn.
QColor NotesView::Colours::of(int key, uint8_t velocity, bool selected) {
  // The key is spread by 137 degrees per step and folded into 0-359 even when negative: key 3
  // gives 411 % 360 = 51, key -1 gives -137 + 360 = 223.
  const int hue = int((int64_t(key) * 137) % 360 + 360) % 360;
  // An unselected note's shade stays below shades (127 * shades / 128 < shades), so the top slot
  // belongs to selected notes alone.
  const int shade = selected ? shades : velocity * shades / 128;
  QRgb& made = table[size_t(hue) * (shades + 1) + size_t(shade)];
  // rgb() includes full alpha, so a made entry is never zero and zero marks an empty slot.
  if (!made) {
    // v rescales the shade to 0-127: saturation rises from 40 to 255 and brightness falls from 235
    // to 175 as the note gets louder.
    const int v = shade * 127 / shades;
    made = selected ? QColor::fromHsv(hue, 255, 90).rgb()
                    : QColor::fromHsv(hue, 40 + v * 215 / 127, 235 - v * 60 / 127).rgb();
  }
  return QColor::fromRgb(made);
}

void NotesView::paintEvent(QPaintEvent*) {
  // The index is brought up to date first because paintNotes reads index_ directly.
  ensureIndex();
  QPainter painter(viewport());
  const QRect area(keyboardWidth(), rulerHeight(), viewport()->width() - keyboardWidth(),
                   viewport()->height() - rulerHeight());
  // Grid, notes and the position line are clipped to the note area; clipping is turned off again
  // before the keyboard and ruler are drawn.
  painter.setClipRect(area);
  paintGrid(painter, area);
  paintNotes(painter, area);
  // The current position.
  const int x = xAt(source_.currentTick());
  if (x >= area.left() && x <= area.right()) {
    painter.setPen(QPen(QColor(200, 0, 0), 1));
    painter.drawLine(x, area.top(), x, area.bottom());
  }
  painter.setClipping(false);
  paintKeyboard(painter);
  paintRuler(painter);
}

void NotesView::paintGrid(QPainter& painter, const QRect& area) {
  const QPalette& p = palette();
  painter.fillRect(area, p.color(QPalette::Base));
  const QColor blackRow = p.color(QPalette::AlternateBase).darker(104);
  for (int pitch = topPitch; pitch >= 0; --pitch) {
    const int y = yAt(pitch);
    // Rows go down the screen as pitch falls, so once one lies below the area every later one does
    // too.
    if (y > area.bottom()) break;
    if (y + rowHeight_ < area.top()) continue;
    if (isBlackKey(pitch)) painter.fillRect(area.left(), y, area.width(), rowHeight_, blackRow);
    // A line under each C, only when rows are at least 4 pixels tall.
    if (pitch % 12 == 0 && rowHeight_ >= 4) {
      painter.setPen(p.color(QPalette::Mid));
      painter.drawLine(area.left(), y + rowHeight_ - 1, area.right(), y + rowHeight_ - 1);
    }
  }
  if (source_.hasMarkedRange()) {
    const int x0 = std::max(area.left(), xAt(source_.markFrom()));
    const int x1 = std::min(area.right() + 1, xAt(source_.markThru()));
    if (x1 > x0) {
      QColor shade = p.color(QPalette::Highlight);
      shade.setAlpha(45);
      painter.fillRect(x0, area.top(), x1 - x0, area.height(), shade);
    }
  }
  // Bar and beat lines from the time signatures; lines closer than a few pixels are left out.
  const Song& song = source_.song();
  const uint32_t from = tickAt(area.left());
  const uint32_t to = tickAt(area.right() + 1);
  const QColor barLine = p.color(QPalette::Mid);
  QColor beatLine = p.color(QPalette::Midlight);
  // Starts at the bar holding the first visible tick, so that bar's beat lines are drawn even when
  // its start lies left of the area.
  uint32_t tick = barStartAt(song, from);
  int lastX = -1000;
  // At most 4096 bars per paint.
  for (int guard = 0; tick <= to && guard < 4096; ++guard) {
    const TimeSignature signature = timeSignatureAt(song, tick);
    // A beat is four quarters over the denominator: 480 ticks per quarter in 6/8 gives 240-tick
    // beats and a 1440-tick bar.
    const uint32_t beat = std::max<uint32_t>(
        1, ticksPerQuarter(song) * 4 / std::max<uint32_t>(1, signature.denominator));
    const uint32_t beats = std::max<uint32_t>(1, signature.numerator);
    const int x = xAt(tick);
    // A bar line is drawn only 4 or more pixels right of the previous one.
    if (x - lastX >= 4) {
      painter.setPen(barLine);
      painter.drawLine(x, area.top(), x, area.bottom());
      lastX = x;
    }
    // Beat lines appear only when a beat spans at least 6 pixels.
    if (double(beat) / ticksPerPixel_ >= 6) {
      painter.setPen(beatLine);
      for (uint32_t b = 1; b < beats; ++b) {
        const int bx = xAt(tick + b * beat);
        painter.drawLine(bx, area.top(), bx, area.bottom());
      }
    }
    // At a wide zoom, bars are stepped over many at a time.
    const double barPixels = double(beat) * beats / ticksPerPixel_;
    // A bar narrower than 4 pixels is stepped over several at a time: a 1440-tick bar at 720 ticks
    // per pixel is 2 pixels wide, so bars go two at a time.
    const uint64_t skip = barPixels >= 4 ? 1 : uint64_t(std::ceil(4 / barPixels));
    const uint64_t next = uint64_t(tick) + uint64_t(beat) * beats * skip;
    // Stops before the tick passes the 31-bit range used for ticks here.
    if (next > 0x7FFFFFFF) break;
    tick = uint32_t(next);
  }
}

void NotesView::paintNotes(QPainter& painter, const QRect& area) {
  const uint32_t from = tickAt(area.left());
  // One tick past the last pixel, so a bar starting in the last column is included.
  const uint32_t to = tickAt(area.right() + 1) + 1;
  // Dense zooms: one bar per pixel column and pitch.
  const uint32_t perColumn = ticksPerPixel_ > 1 ? uint32_t(ticksPerPixel_) : 1;
  const int top = std::min(topPitch, pitchAt(area.top()));
  const int bottomY = std::min(area.bottom(), yAt(0) + rowHeight_ - 1);
  const int bottom = std::max(0, pitchAt(bottomY));
  const QColor edge = palette().color(QPalette::Text);
  // xAt for the ticks of the window, without its guards: every tick here is near the window.
  const double perPixel = 1 / ticksPerPixel_;
  const double origin = double(originTick_);
  const int left = keyboardWidth();
  const double farLeft = area.left() - 1, farRight = area.right() + 2;
  auto x = [&](uint32_t tick) {
    return int(std::clamp((double(tick) - origin) * perPixel + left, farLeft, farRight));
  };
  for (int pitch = top; pitch >= bottom; --pitch) {
    const int y = yAt(pitch);
    // Rows without a selected note skip isSelected for each of their bars.
    const bool anySelected = selectedPitches_.test(size_t(pitch));
    index_.forEachBar(pitch, from, to, perColumn, [&](const NoteBar& bar) {
      const int x0 = x(bar.start);
      // Every bar is at least one pixel wide.
      const int x1 = std::max(x0 + 1, x(bar.end));
      const int key = byChannel_ ? lookChannel(bar.look) : lookTrack(bar.look);
      const bool selected = anySelected && isSelected(bar.note->on);
      const QRect r(x0, y, x1 - x0, rowHeight_);
      painter.fillRect(r, colours_.of(key, lookVelocity(bar.look), selected));
      // Outlines only when the bar is at least 4 pixels both ways.
      if (r.width() >= 4 && rowHeight_ >= 4) {
        painter.setPen(edge);
        painter.drawRect(r.adjusted(0, 0, -1, -1));
      }
    });
  }
  // What a drag would make of the selection, outlined.
  if ((drag_ == Drag::Move || drag_ == Drag::Resize || drag_ == Drag::Box) &&
      dragPoint_ != pressPoint_) {
    painter.setPen(QPen(palette().color(QPalette::Highlight), 1, Qt::DashLine));
    if (drag_ == Drag::Box) {
      painter.drawRect(QRect(pressPoint_, dragPoint_).normalized());
      return;
    }
    const int dx = dragPoint_.x() - pressPoint_.x();
    // Dragging down a row lowers the pitch by one, and dy grows by one row height, since y
    // increases downward.
    const int dy =
        drag_ == Drag::Move ? (pitchAt(pressPoint_.y()) - pitchAt(dragPoint_.y())) * rowHeight_ : 0;
    for (Event* on : selection_) {
      QRect r = noteRect(on->index);
      if (r.isEmpty()) continue;
      if (drag_ == Drag::Move)
        r.translate(dx, dy);
      else
        r.setRight(std::max(r.left(), r.right() + dx));
      painter.drawRect(r);
    }
  }
}

void NotesView::paintKeyboard(QPainter& painter) {
  const int width = keyboardWidth();
  // Black keys cover three fifths of the keyboard's width.
  const int black = width * 3 / 5;
  const QPalette& p = palette();
  const QRect keys(0, rulerHeight(), width, viewport()->height() - rulerHeight());
  painter.save();
  painter.setClipRect(keys);
  painter.fillRect(keys, QColor(250, 250, 250));
  const QFontMetrics metrics(viewport()->font());
  // formatNoteName fills this buffer, and the name is trimmed before it is drawn.
  char name[noteNameSize];
  for (int pitch = topPitch; pitch >= 0; --pitch) {
    const int y = yAt(pitch);
    if (y > keys.bottom()) break;
    if (y + rowHeight_ < keys.top()) continue;
    painter.setPen(QColor(170, 170, 170));
    if (isBlackKey(pitch))
      painter.fillRect(0, y, black, rowHeight_, QColor(30, 30, 30));
    else if (!isBlackKey(pitch + 1))
      painter.drawLine(0, y, width, y);  // E-F and B-C meet without a black key between
    // The C of each octave is named as the event list names it (C 6 is middle C) at the white
    // end of its key, and every white key where the rows are tall enough.
    if (pitch % 12 == 0 || (!isBlackKey(pitch) && rowHeight_ >= metrics.height())) {
      formatNoteName(uint8_t(pitch), name);
      painter.setPen(p.color(QPalette::Text));
      painter.drawText(
          QRect(0, y + rowHeight_ / 2 - metrics.height() / 2, width - 3, metrics.height()),
          Qt::AlignRight | Qt::AlignVCenter, QString::fromLatin1(name).trimmed());
    }
    // A darker line under each C marks the octave.
    if (pitch % 12 == 0) {
      painter.setPen(QColor(120, 120, 120));
      painter.drawLine(0, y + rowHeight_ - 1, width, y + rowHeight_ - 1);
    }
  }
  painter.setPen(p.color(QPalette::Mid));
  painter.drawLine(width - 1, keys.top(), width - 1, keys.bottom());
  painter.restore();
}

void NotesView::paintRuler(QPainter& painter) {
  const QPalette& p = palette();
  const int height = rulerHeight();
  const int left = keyboardWidth();
  const QRect ruler(left, 0, viewport()->width() - left, height);
  painter.save();
  painter.fillRect(QRect(0, 0, viewport()->width(), height), p.color(QPalette::Button));
  painter.setClipRect(ruler);
  if (source_.hasMarkedRange()) {
    const int x0 = std::max(left, xAt(source_.markFrom()));
    const int x1 = std::min(ruler.right() + 1, xAt(source_.markThru()));
    if (x1 > x0)
      painter.fillRect(x0, 0, x1 - x0, height, p.color(QPalette::Highlight).lighter(130));
  }
  const Song& song = source_.song();
  const QFontMetrics metrics(viewport()->font());
  const uint32_t to = tickAt(ruler.right() + 1);
  // Bars are stepped as in paintGrid, but a whole bar at a time.
  uint32_t tick = barStartAt(song, tickAt(left));
  int lastTextEnd = -1000;
  painter.setPen(p.color(QPalette::ButtonText));
  for (int guard = 0; tick <= to && guard < 4096; ++guard) {
    const TimeSignature signature = timeSignatureAt(song, tick);
    const uint32_t barTicks = std::max<uint32_t>(
        1, ticksPerQuarter(song) * 4 / std::max<uint32_t>(1, signature.denominator) *
               std::max<uint32_t>(1, signature.numerator));
    const int x = xAt(tick);
    // Bar numbers are shown from 1, the position's bar index plus one.
    const QString label = QString::number(tickToPosition(song, tick).bar + 1);
    // A label is drawn only when it starts at least 8 pixels past the end of the previous one.
    if (x >= lastTextEnd) {
      painter.drawLine(x, height / 2, x, height - 1);
      painter.drawText(x + 2, metrics.ascent() + 1, label);
      lastTextEnd = x + metrics.horizontalAdvance(label) + 8;
    }
    const double barPixels = double(barTicks) / ticksPerPixel_;
    const uint64_t skip = barPixels >= 4 ? 1 : uint64_t(std::ceil(4 / barPixels));
    const uint64_t next = uint64_t(tick) + uint64_t(barTicks) * skip;
    if (next > 0x7FFFFFFF) break;
    tick = uint32_t(next);
  }
  const int x = xAt(source_.currentTick());
  painter.setPen(QPen(QColor(200, 0, 0), 1));
  painter.drawLine(x, 0, x, height - 1);
  // Restored before the bottom line, so that line also runs under the keyboard's corner.
  painter.restore();
  painter.setPen(p.color(QPalette::Mid));
  painter.drawLine(0, height - 1, viewport()->width(), height - 1);
}

}  // namespace duzidu
