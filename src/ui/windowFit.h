// Windows that fit: on their screen, whatever geometry the profile held, and around their content
// when it grows after they were laid out.
#pragma once

#include <QRect>
#include <QSize>

class QLabel;
class QWidget;

namespace duzidu {

// `wanted` shrunk to `available` and moved into it; grown to `minimum` where there is room.
QRect fitRect(const QRect& wanted, const QSize& minimum, const QRect& available);

// The top-level window (with its frame) fitted into the available area of the screen it is on,
// never smaller than `minimum` where the screen has room: a saved geometry may come from a larger
// screen, a higher scale, or a damaged profile.
void fitToScreen(QWidget* window, const QSize& minimum = {});

// A word-wrapped label whose text changed (or that appeared) after its window was laid out keeps
// the height its lines need, and the window grows to hold it, within its screen; it never shrinks.
void showWholeText(QLabel* label);

}  // namespace duzidu
