#include "ui/listCell.h"

#include <QFontDatabase>
#include <QFontMetricsF>
#include <QPainter>
#include <QRect>
#include <QWheelEvent>
#include <algorithm>
#include <cmath>

namespace duzidu {

QFont listFont() { return QFontDatabase::systemFont(QFontDatabase::FixedFont); }

int columnWidth(const QFont& font) {
  QFontMetricsF metrics(font);
  return std::max({1, QFontMetrics(font).averageCharWidth(),
                   int(std::ceil(metrics.horizontalAdvance(QLatin1Char('0'))))});
}

void drawCellText(QPainter& painter, const QRect& cell, const QString& text, const QColor& color) {
  if (text.isEmpty()) return;
  painter.setPen(color);
  // Texts that do not begin with a blank (a controller number, a volume of 100) would touch
  // the line at the cell's left edge: they start one pixel clear of it.
  painter.drawText(cell.adjusted(textInset, 0, 0, 0),
                   Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, text);
}

void drawCell(QPainter& painter, const QRect& cell, const QString& text, const CellColors& colors,
              const QColor& lineColor, bool lines) {
  painter.fillRect(cell, colors.background);
  drawCellText(painter, cell, text, colors.text);
  if (lines) {
    painter.setPen(lineColor);
    painter.drawLine(cell.left(), cell.top(), cell.left(), cell.bottom());
    painter.drawLine(cell.right() + 1, cell.top(), cell.right() + 1, cell.bottom());
  }
}

QWheelEvent withoutControl(const QWheelEvent& event) {
  return QWheelEvent(event.position(), event.globalPosition(), event.pixelDelta(),
                     event.angleDelta(), event.buttons(),
                     event.modifiers() & ~Qt::ControlModifier, event.phase(), event.inverted());
}

}  // namespace duzidu
