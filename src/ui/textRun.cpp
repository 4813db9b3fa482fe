#include "ui/textRun.h"

#include <QColor>
#include <QGlyphRun>
#include <QPainter>
#include <cstdint>

namespace duzidu {

namespace {

bool isContinuation(uint8_t byte) { return (byte & 0xC0) == 0x80; }

// Characters beyond ASCII drawn glyph by glyph: precomposed Latin letters, punctuation, arrows
// and mathematical signs (the play mark √). Left out: invisible ones that steer the layout (soft
// hyphen, zero widths, direction marks) and every script that may need shaping.
bool placedDirectly(char32_t code) {
  return (code >= 0xA0 && code < 0x300 && code != 0xAD) || (code >= 0x2010 && code < 0x2028) ||
         (code >= 0x2030 && code < 0x2060) || (code >= 0x2070 && code < 0x2400);
}

}  // namespace

TextRun::TextRun(const QFont& font) : font_(font), raw_(QRawFont::fromFont(font)) {
  for (char32_t code = 0x20; code < 0x7F; code++) ascii_[code] = lookUp(code);
}

TextRun::Glyph TextRun::lookUp(char32_t code) const {
  const QChar character{char16_t(code)};
  quint32 index = 0;
  int count = 1;
  QPointF advance;
  if (!raw_.isValid() || !raw_.glyphIndexesForChars(&character, 1, &index, &count) || count != 1 ||
      index == 0 || !raw_.advancesForGlyphIndexes(&index, &advance, 1))
    return {};
  return Glyph{index, advance.x()};
}

TextRun::Glyph TextRun::glyphOf(char32_t code) {
  if (code < 0x80) return ascii_[code];
  if (!placedDirectly(code)) return {};
  auto known = others_.constFind(code);
  if (known != others_.constEnd()) return *known;
  Glyph glyph = lookUp(code);
  others_.insert(code, glyph);
  return glyph;
}

bool TextRun::add(int ink, std::string_view text, qreal x, qreal y, qreal right) {
  QList<quint32>& indexes = indexes_[ink];
  QList<QPointF>& positions = positions_[ink];
  const qsizetype start = indexes.size();
  auto refuse = [&] {
    indexes.resize(start);
    positions.resize(start);
    return false;
  };
  size_t i = 0;
  // The whole text is read even where it is cut: it is drawn only when all of it is plain
  // UTF-8, as the text the cell would otherwise show.
  while (i < text.size()) {
    auto byte = [&](size_t k) { return uint8_t(text[i + k]); };
    char32_t code;
    size_t length;
    if (byte(0) < 0x80) {
      code = byte(0);
      length = 1;
    } else if (byte(0) >= 0xC2 && byte(0) <= 0xDF && i + 1 < text.size() &&
               isContinuation(byte(1))) {
      code = char32_t(byte(0) & 0x1F) << 6 | (byte(1) & 0x3F);
      length = 2;
    } else if (byte(0) >= 0xE0 && byte(0) <= 0xEF && i + 2 < text.size() &&
               isContinuation(byte(1)) && isContinuation(byte(2))) {
      code = char32_t(byte(0) & 0x0F) << 12 | char32_t(byte(1) & 0x3F) << 6 | (byte(2) & 0x3F);
      length = 3;
      if (code < 0x800) return refuse();
    } else {
      return refuse();
    }
    Glyph glyph = glyphOf(code);
    if (!glyph.index) return refuse();
    if (x + glyph.advance <= right) {
      indexes.append(glyph.index);
      positions.append(QPointF(x, y));
    }
    x += glyph.advance;
    i += length;
  }
  return true;
}

void TextRun::draw(QPainter& painter, int ink, const QColor& color) {
  if (indexes_[ink].isEmpty()) return;
  {
    QGlyphRun run;
    run.setRawFont(raw_);
    run.setGlyphIndexes(indexes_[ink]);
    run.setPositions(positions_[ink]);
    painter.setPen(color);
    painter.drawGlyphRun(QPointF(0, 0), run);
  }
  // The run shared the lists; it is gone, so these keep their capacity for the next paint.
  indexes_[ink].resize(0);
  positions_[ink].resize(0);
}

}  // namespace duzidu
