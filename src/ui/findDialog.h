// Navigate > Find: the dialog that gathers a query, and the menu's Find commands around it.
#pragma once

#include <QString>

class QWidget;

namespace duzidu {

struct Document;

// Find (a dialog: a kind, a value or range, a controller number or a text; Find next, Find
// previous and Mark all found, each keeping the dialog open but the last), Find Next and Find
// Previous (the last query again, or the dialog when there is none) and Mark all found. Returns
// what the status line should say about the last search: a wrap round an end, nothing found, or
// how many were marked; empty when there is nothing to say.
QString runFindCommand(QWidget* parent, Document& doc, int commandId);

}  // namespace duzidu
