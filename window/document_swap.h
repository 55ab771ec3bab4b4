#pragma once
// Replacing the whole content of a text area at once, as one step of its one
// undo history. Needs a QApplication.
//
// A document removes or restores text block by block, which takes seconds
// for the many blocks of a book; so the area shows a new document instead
// and keeps the one before, as it always kept undone text. The replacement
// is a step in the history of both documents, so that undo and redo step
// between them where a document's own steps end. For everything that steps
// through the history (undo() and redo(), the undoAvailable and
// redoAvailable signals, Ctrl+Z and Ctrl+Shift+Z, the context menu) it is
// one history, in which each replacement is one step of its own and the
// user's edits before and after it are steps of their own. A new edit ends
// what redo could bring back, documents included. Undo stays on: the history
// holds the documents.
//
// The toolkit's own setPlainText still works, and, as in any plain text area,
// ends the history that led to the document shown (the documents before it
// stay until the area goes).

#include <QString>

#include "window/text_area.h"

namespace quillthorn {

// Replaces the whole content of `area` with `text`, held in blocks as
// insert_in_blocks holds it, in one step of the area's history: the area
// shows a new document (text_area::document_replaced). The cursor ends after
// the text and the view shows its start. Nothing happens when both are
// empty.
//
// Example: replace_text(*output_text_area, rendering);
//          output_text_area->undo();  // what was there before, again
void replace_text(text_area& area, const QString& text);

}  // namespace quillthorn
