// What the two lists share in drawing: the fixed-pitch font and a text cell erased to its
// background, its text left-aligned and vertically centred, with one-pixel lines at its edges;
// and the wheel event they hand on for Ctrl+wheel.
#pragma once

#include <QColor>
#include <QFont>
#include <QString>

class QPainter;
class QRect;
class QWheelEvent;

namespace duzidu {

// The application's fixed-pitch font; column widths are counted in its average character width.
QFont listFont();

// The width of one character column: the font's average character width, but at least the
// advance of its glyphs, so that a text of n characters fits in n columns.
int columnWidth(const QFont& font);

// Pixels between a cell's left edge (where its line is) and its text.
inline constexpr int textInset = 2;

struct CellColors {
  QColor text;
  QColor background;
};

// The text of a cell, left-aligned, vertically centred and clipped to the cell, over what is there.
void drawCellText(QPainter& painter, const QRect& cell, const QString& text, const QColor& color);

// `lines`: the neutral-coloured vertical lines at the cell's left and right edges.
void drawCell(QPainter& painter, const QRect& cell, const QString& text, const CellColors& colors,
              const QColor& lineColor, bool lines = true);

// The same wheel event without Ctrl: Ctrl+wheel keeps the move the plain wheel once made.
QWheelEvent withoutControl(const QWheelEvent& event);

}  // namespace duzidu
