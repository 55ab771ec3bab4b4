#include "window/document_swap.h"

#include <QAbstractUndoItem>
#include <QPlainTextDocumentLayout>
#include <QScrollBar>
#include <QTextCursor>
#include <QTextDocument>

#include <memory>
#include <utility>

#include "window/text_blocks.h"

namespace quillthorn {

namespace {

// An empty document for a plain text area, set up as `model` is, with undo
// off until it is filled.
std::unique_ptr<QTextDocument> new_document_like(const QTextDocument& model) {
    auto document = std::make_unique<QTextDocument>();
    document->setUndoRedoEnabled(false);
    auto* layout = new QPlainTextDocumentLayout(document.get());
    layout->setCursorWidth(qobject_cast<const QPlainTextDocumentLayout*>(model.documentLayout())->cursorWidth());
    document->setDocumentLayout(layout);
    document->setDocumentMargin(model.documentMargin());
    document->setDefaultFont(model.defaultFont());
    document->setDefaultTextOption(model.defaultTextOption());
    document->setDefaultCursorMoveStyle(model.defaultCursorMoveStyle());
    document->setIndentWidth(model.indentWidth());
    document->setUseDesignMetrics(model.useDesignMetrics());
    document->setMaximumBlockCount(model.maximumBlockCount());
    return document;
}

// A replacement of the whole content is a step in the history of each of its
// two documents, kept by the document itself as a custom undo item
// (QTextDocument::appendUndoItem, in Qt's public headers since Qt 4): the
// last step of the document before (leaving_step, whose redo shows the
// document after) and the first step of the document after (arriving_step,
// whose undo shows the document before). So the toolkit's own undo and redo,
// wherever they are called from, step across replacements, and say truly
// whether there is a step to take.
//
// Each acts in one direction only. In the other it is its partner's mirror:
// undoing arriving_step undoes leaving_step too, where it does nothing, and
// redoing leaving_step redoes arriving_step, so that the history of the
// document shown always stands where the user is. A document is never edited
// while another is shown, so the partner is always the next step there.
//
// leaving_step owns the document after, and the document's history owns its
// steps: a new edit in the document before, which drops what redo could do,
// deletes the documents after it too.
class leaving_step final : public QAbstractUndoItem {
public:
    leaving_step(text_area& shown_in, QTextDocument& left, std::unique_ptr<QTextDocument> next,
                 const QTextCursor& next_cursor)
        : area(shown_in),
          before(left),
          before_cursor(shown_in.textCursor()),
          after(std::move(next)),
          after_cursor(next_cursor) {}

    void undo() override {}

    void redo() override {
        before_cursor = area.textCursor();
        after->redo();
        area.show_document(*after, after_cursor);
    }

    text_area& area;
    QTextDocument& before;
    // Where the cursor was in each document when the area left it.
    QTextCursor before_cursor;
    std::unique_ptr<QTextDocument> after;
    QTextCursor after_cursor;
};

class arriving_step final : public QAbstractUndoItem {
public:
    explicit arriving_step(leaving_step& leaving) : partner(leaving) {}

    void undo() override {
        partner.after_cursor = partner.area.textCursor();
        partner.before.undo();
        partner.area.show_document(partner.before, partner.before_cursor);
    }

    void redo() override {}

private:
    leaving_step& partner;
};

}  // namespace

void replace_text(text_area& area, const QString& text) {
    QTextDocument* before = area.document();
    if (text.isEmpty() && before->isEmpty()) return;  // nothing to replace, and no step to undo
    std::unique_ptr<QTextDocument> owned = new_document_like(*before);
    QTextDocument* after = owned.get();
    // Filled before it is shown, so that nothing that follows the area's
    // edits (the toolkit's screen reader support among them) reads it as it
    // grows: in one edit block, so that it is laid out once, when shown; with
    // no undo steps of its own, since undo goes straight back to the document
    // before.
    QTextCursor cursor(after);
    cursor.beginEditBlock();
    insert_in_blocks(cursor, text);
    cursor.endEditBlock();
    after->setUndoRedoEnabled(true);
    auto* leaving = new leaving_step(area, *before, std::move(owned), cursor);
    // Also ends what redo could bring back in the document before.
    before->appendUndoItem(leaving);
    after->appendUndoItem(new arriving_step(*leaving));
    area.show_document(*after, cursor);
    // The cursor after the text, the view on its start.
    area.verticalScrollBar()->setValue(0);
    area.horizontalScrollBar()->setValue(0);
}

}  // namespace quillthorn
