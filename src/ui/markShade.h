// How the lists show the marked range: a tint of the highlight over the base colour, so the
// normal text stays readable on it in light and dark palettes, and a band in the full highlight
// colour where a ruler shows the range.
#pragma once

#include <QColor>
#include <QPalette>

namespace duzidu {

QColor markShade(const QPalette& palette);
QColor markBand(const QPalette& palette);

}  // namespace duzidu
