// The lists' glyph runs: which texts they take, and that they draw what the full text layout
// draws, cut where a cell ends.
#include <gtest/gtest.h>

#include <QFontMetricsF>
#include <QImage>
#include <QPainter>

#include "listTestHooks.h"
#include "ui/listCell.h"
#include "ui/textRun.h"

namespace duzidu::test {
namespace {

QImage blank() {
  QImage image(320, 30, QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::white);
  return image;
}

TEST(TextRun, TakesPlainTextAndLeavesTheRestToTheFullLayout) {
  ensureApplication();
  TextRun run(listFont());
  for (const char* plain :
       {"  1  -  Acoustic Grand Piano", " \u221A", "Caf\u00E9 \u2013 \u00BD", ""})
    EXPECT_TRUE(run.add(0, plain, 0, 20, 1000)) << plain;
  const char* others[] = {
      "Line\nbreak",                               // a control character
      "Caf\xE9",                                   // Latin-1, not UTF-8
      "\xE0\x81\x81",                              // 'A' in an overlong form
      "ok \xC3",                                   // cut in a character
      "\xD9\x85\xD8\xB1\xD8\xAD\xD8\xA8\xD8\xA7",  // Arabic: shaped
      "\xF0\x9F\x8E\xB5",                          // beyond the basic plane
      "soft\xC2\xADhyphen",                        // steers the layout, draws nothing
  };
  for (const char* other : others) EXPECT_FALSE(run.add(0, other, 0, 20, 1000)) << other;
}

TEST(TextRun, DrawsWhatTheTextLayoutDrawsCutAtTheRightEdge) {
  ensureApplication();
  const QFont font = listFont();
  const qreal advance = QFontMetricsF(font).horizontalAdvance(QLatin1Char('0'));
  struct Case {
    const char* text;
    qreal right;        // where the run's cell ends
    const char* shown;  // what drawText draws for it
  };
  const Case cases[] = {
      {"    1:01:0000 00:00:00.000", 1000, "    1:01:0000 00:00:00.000"},
      {" \u221A Caf\u00E9", 1000, " \u221A Caf\u00E9"},
      {"Acoustic Grand Piano", 5 + 8 * advance, "Acoustic"},
  };
  for (const Case& c : cases) {
    QImage run = blank(), layout = blank();
    {
      QPainter painter(&run);
      TextRun glyphs(font);
      ASSERT_TRUE(glyphs.add(1, c.text, 5, 20, c.right));
      glyphs.draw(painter, 0, Qt::red);  // nothing in this ink
      glyphs.draw(painter, 1, Qt::black);
    }
    {
      QPainter painter(&layout);
      painter.setFont(font);
      painter.setPen(Qt::black);
      painter.drawText(QPointF(5, 20), QString::fromUtf8(c.shown));
    }
    EXPECT_TRUE(run != blank()) << c.text;
    EXPECT_TRUE(run == layout) << c.text;
  }
}

}  // namespace
}  // namespace duzidu::test
