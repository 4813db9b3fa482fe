// The glyphs of many short cell texts gathered into one run per ink and drawn with one call each.
// Laying out every cell's text on its own (shaping, line breaking) is what made a repaint of the
// lists slow; the lists' texts are plain characters of a fixed-pitch font, so each character's
// glyph and advance can be looked up once and placed directly.
#pragma once

#include <QFont>
#include <QHash>
#include <QList>
#include <QPointF>
#include <QRawFont>
#include <array>
#include <string_view>

class QColor;
class QPainter;

namespace duzidu {

class TextRun {
 public:
  // The two inks of the lists: the normal and the highlighted text colour.
  static constexpr int inkCount = 2;

  explicit TextRun(const QFont& font);
  const QFont& font() const { return font_; }

  // Adds the text's glyphs in `ink` from `x` on the baseline `y`, leaving out those that would
  // pass `right` (as a cell clips its text). The text is UTF-8. False, adding nothing, when a
  // character needs the full text layout (control characters, bytes that are not UTF-8, scripts
  // that are shaped, characters the font lacks): the caller draws that text itself.
  bool add(int ink, std::string_view text, qreal x, qreal y, qreal right);
  // Draws the glyphs of the ink in `color` and forgets them.
  void draw(QPainter& painter, int ink, const QColor& color);

 private:
  struct Glyph {
    quint32 index = 0;  // 0: the font has no glyph for the character
    qreal advance = 0;
  };
  Glyph lookUp(char32_t code) const;
  // A null glyph for characters not placed directly: ASCII control characters among them.
  Glyph glyphOf(char32_t code);

  QFont font_;
  QRawFont raw_;
  std::array<Glyph, 128> ascii_{};
  QHash<char32_t, Glyph> others_;
  QList<quint32> indexes_[inkCount];
  QList<QPointF> positions_[inkCount];
};

}  // namespace duzidu
