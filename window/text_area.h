#pragma once
// The text area of the window, for the input and the output alike: a plain
// text area whose document holds text in blocks (text_blocks.h), and whose
// whole content the program or a paste can replace at once, in one step of
// the area's one undo history (document_swap.h). Needs a QApplication.

#include <QElapsedTimer>
#include <QMimeData>
#include <QObject>
#include <QPlainTextEdit>
#include <QPointF>
#include <QPointer>
#include <QString>
#include <QTextCursor>
#include <QTextDocument>
#include <QWidget>

#include "window/text_blocks.h"

namespace quillthorn {

// A plain text area, child of `parent`. Everything about its look is the
// toolkit's: call the usual setters. Beyond the toolkit's own:
// - every paste and drop goes in by insert_in_blocks, and one into an empty
//   area or over all of it replaces the whole content (document_swap.h);
// - every copy the user makes leaves soft breaks out;
// - the keys treat a soft break as a wrap: Left and Right, with or without
//   Ctrl and Shift, step over it with the character or word beside it, and
//   Return typed at one turns it into a line break in place;
// - a triple click selects a line of the text;
// - Shift+F10 opens the context menu, as the Menu key does.
//
// Example: auto* area = new text_area(root);
//          replace_text(*area, u"Hail, my fellow!"_s);  // document_swap.h
class text_area final : public QPlainTextEdit {
    Q_OBJECT

public:
    explicit text_area(QWidget* parent = nullptr);

    // Shows `next`, whole, in place of the document shown now, with `cursor`
    // (a cursor of `next`) as the area's; tells document_replaced as soon as
    // the toolkit shows it, then undoAvailable and redoAvailable. Keeps
    // nothing: the caller owns both documents. For the history of
    // replacements (document_swap.h).
    void show_document(QTextDocument& next, const QTextCursor& cursor);

Q_SIGNALS:
    // The area now shows another document, whole, in place of `before`: after
    // replace_text, after a paste or drop that fills the area whole, and after
    // an undo or redo that steps across such a replacement. Emitted as soon as
    // the new document is shown, filled, and before the toolkit tells of the
    // cursor and the selection in it (which it does as it shows any
    // document), so that whoever tells of the change comes first; the cursor
    // is placed after it. `before` is still alive and holds what the area
    // showed until now. Keep no pointer to it: the history deletes it once no
    // undo or redo can reach it. Edits within one document are told by the
    // document's own signals as usual.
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
    // Return at a soft break, Left and Right across one, and Shift+F10.
    void keyPressEvent(QKeyEvent* event) override;
    // A triple click selects the line of the text under it (text_line_at)
    // with its line break, where the toolkit would select a block.
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    // Return typed with the cursor at a soft break; false if it is not at one.
    bool make_soft_break_at_cursor_hard();
    // Where the move of `event` (Left or Right, with or without Ctrl and
    // Shift) would pass a soft break alone, makes it and the next one;
    // false otherwise, and the toolkit moves.
    bool step_over_soft_break(QKeyEvent* event);

    // The last data made for a selection on X11, which a drop may have to
    // read before the toolkit moves the text.
    mutable QPointer<QMimeData> last_selection_data;
    // When and where the last double click was, to tell a triple click.
    QElapsedTimer since_double_click;
    QPointF double_click_at;
    // The document that show_document is replacing, until it is told.
    QTextDocument* replacing = nullptr;
};

}  // namespace quillthorn
