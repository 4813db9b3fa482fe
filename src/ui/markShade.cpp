#include "ui/markShade.h"

namespace duzidu {

QColor markShade(const QPalette& palette) {
  // A third of the way from the base to the highlight: clearly marked, yet far from the text's
  // colour in either palette.
  const QColor base = palette.color(QPalette::Base);
  const QColor highlight = palette.color(QPalette::Highlight);
  auto mix = [](int from, int to) { return from + (to - from) / 3; };
  return QColor(mix(base.red(), highlight.red()), mix(base.green(), highlight.green()),
                mix(base.blue(), highlight.blue()));
}

QColor markBand(const QPalette& palette) { return palette.color(QPalette::Highlight); }

}  // namespace duzidu
