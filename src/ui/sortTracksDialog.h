// The track list's Sort dialog on the sort choices.
#pragma once

#include "tracks/trackOperations.h"

class QWidget;

namespace duzidu {

// Shows the criterion list and the Descending box; Ok stores them and returns true.
bool runSortTracksDialog(QWidget* parent, SortChoice& choice);

}  // namespace duzidu
