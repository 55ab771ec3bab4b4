#pragma once
// The text area of the window, for the input and the output alike: a plain
// text area whose document holds text in blocks (text_blocks.h), and whose
// whole content the program or a paste can replace at once, in one step of
// the area's one undo history. Needs a QApplication.

#include <QElapsedTimer>
#include <QMimeData>
#include <QObject>
#include <QPlainTextEdit>
#include <QPointF>
#include <QPointer>
#include <QString>
#include <QTextDocument>
#include <QWidget>

#include "window/text_blocks.h"

namespace quillthorn {

// A plain text area, child of `parent`. Everything about its look is the
// toolkit's: call the usual setters.
//
// The history. A document removes or restores text block by block, which
// takes seconds for the many blocks of a book; so when the whole content is
// replaced (replace_text, or a paste or drop into an empty area or over all
// of it) the area shows a new document instead and keeps the one before. The replacement is a step in the history of both documents, so
// that undo and redo step between them where a document's own steps end. For
// everything that steps through the history (undo() and redo(), the
// undoAvailable and redoAvailable signals, Ctrl+Z and Ctrl+Shift+Z, the
// context menu) it is one history, in which each replacement is one step of
// its own and the user's edits before and after it are steps of their own.
// A new edit ends what redo could bring back, documents included. Undo stays
// on: the history holds the documents.
//
// The toolkit's own setPlainText still works, and, as in any plain text area,
// ends the history that led to the document shown (the documents before it
// stay until the area goes).
//
// Example: auto* area = new text_area(root);
//          replace_text(*area, u"Hail, my fellow!"_s);
//          area->undo();  // empty again
class text_area final : public QPlainTextEdit {
    Q_OBJECT

public:
    explicit text_area(QWidget* parent = nullptr);

    friend void replace_text(text_area& area, const QString& text);

Q_SIGNALS:
    // The area now shows another document, whole, in place of `before`: after
    // replace_text, after a paste or drop that fills the area whole, and after
    // an undo or redo that steps across such a replacement. Emitted once the new document is filled, its cursor placed
    // and undoAvailable and redoAvailable told; `before` is still alive and
    // holds what the area showed until now. Keep no pointer to it: the history
    // deletes it once no undo or redo can reach it. Edits within one document
    // are told by the document's own signals as usual.
    void document_replaced(QTextDocument* before);

protected:
    // Every copy the user makes (Ctrl+C, Cut, the context menu, a drag, the
    // X11 selection) leaves soft breaks out. On X11 the text is read only
    // when it is asked for, or copied to the clipboard, or dropped.
    QMimeData* createMimeDataFromSelection() const override;
    void dropEvent(QDropEvent* event) override;
    // Every paste and drop is inserted in blocks (insert_in_blocks), in one
    // undo step, with the cursor after it: into an empty area, or over all of
    // it, as a new document, the way replace_text makes one.
    void insertFromMimeData(const QMimeData* source) override;
    // Return at a soft break turns it into a line break in place, as Return
    // at a wrapped line's end does, rather than adding a second break.
    void keyPressEvent(QKeyEvent* event) override;
    // A triple click selects the line of the text under it (text_line_at)
    // with its line break, where the toolkit would select a block.
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    class leaving_step;
    class arriving_step;

    void replace_content(const QString& text);

    // The last data made for a selection on X11, which a drop may have to
    // read before the toolkit moves the text.
    mutable QPointer<QMimeData> last_selection_data;
    // When and where the last double click was, to tell a triple click.
    QElapsedTimer since_double_click;
    QPointF double_click_at;
    // Tells that the area shows another document than `before`, once the one
    // shown is complete.
    void announce_replacement(QTextDocument* before);
};

// Replaces the whole content of `area` with `text`, held in blocks as
// insert_in_blocks holds it, in one step of the area's history. The cursor
// ends after the text and the view shows its start. Nothing happens when both
// are empty.
//
// Example: replace_text(*output_text_area, rendering);
void replace_text(text_area& area, const QString& text);

}  // namespace quillthorn
