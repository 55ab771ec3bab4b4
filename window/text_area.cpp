#include "window/text_area.h"

#include <QApplication>
#include <QClipboard>
#include <QDropEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMetaType>
#include <QMouseEvent>
#include <QPlainTextDocumentLayout>
#include <QStringList>
#include <QTextBlock>
#include <QTextCursor>
#include <QVariant>

#include <memory>
#include <utility>

namespace quillthorn {

namespace {

// An empty document for a plain text area, set up as `model` is, with undo
// off until it is filled.
std::unique_ptr<QTextDocument> new_document_like(const QTextDocument& model)
{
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

// The text of a selection, read from the document only when it is asked for.
// On X11 the toolkit offers every selection as the primary selection at once,
// and again after every key press while there is one: for a book, Select All
// and each Shift+arrow after it would copy many megabytes. This reads the
// text when another program asks for it, where the selection then is (the
// cursor follows edits). The clipboard must keep what was copied whatever is
// edited next, so as soon as it is the clipboard's data it takes its text.
// (The X11 clipboard tells of new data before a cut goes on to remove the
// text; other platforms get their text at once, in createMimeDataFromSelection.)
class selection_data final : public QMimeData {
public:
    explicit selection_data(const QTextCursor& selection) : cursor(selection)
    {
        QClipboard* clipboard = QGuiApplication::clipboard();
        connect(clipboard, &QClipboard::dataChanged, this, [this, clipboard] {
            if (clipboard->mimeData(QClipboard::Clipboard) == this)
                take_text();
        });
    }

    QStringList formats() const override
    {
        return cursor.isNull() ? QMimeData::formats() : QStringList{QStringLiteral("text/plain")};
    }

    bool hasFormat(const QString& type) const override { return formats().contains(type); }

    // Reads the text now, and keeps it.
    void take_text()
    {
        if (cursor.isNull())
            return;
        const QString text = text_between(*cursor.document(), cursor.selectionStart(), cursor.selectionEnd());
        cursor = QTextCursor();
        setText(text);
    }

protected:
    QVariant retrieveData(const QString& type, QMetaType wanted) const override
    {
        if (cursor.isNull() || type != QLatin1String("text/plain"))
            return QMimeData::retrieveData(type, wanted);
        return text_between(*cursor.document(), cursor.selectionStart(), cursor.selectionEnd());
    }

private:
    QTextCursor cursor;
};

}  // namespace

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
class text_area::leaving_step final : public QAbstractUndoItem {
public:
    leaving_step(text_area& shown_in, QTextDocument& left, std::unique_ptr<QTextDocument> next)
        : area(shown_in), before(left), before_cursor(shown_in.textCursor()), after(std::move(next))
    {
    }

    void undo() override {}

    void redo() override
    {
        before_cursor = area.textCursor();
        after->redo();
        area.setDocument(after.get());
        area.setTextCursor(after_cursor);
        area.announce_replacement(&before);
    }

    text_area& area;
    QTextDocument& before;
    // Where the cursor was in each document when the area left it.
    QTextCursor before_cursor;
    std::unique_ptr<QTextDocument> after;
    QTextCursor after_cursor;
};

class text_area::arriving_step final : public QAbstractUndoItem {
public:
    explicit arriving_step(leaving_step& leaving) : partner(leaving) {}

    void undo() override
    {
        text_area& area = partner.area;
        partner.after_cursor = area.textCursor();
        partner.before.undo();
        area.setDocument(&partner.before);
        area.setTextCursor(partner.before_cursor);
        area.announce_replacement(partner.after.get());
    }

    void redo() override {}

private:
    leaving_step& partner;
};

text_area::text_area(QWidget* parent) : QPlainTextEdit(parent)
{
    // The toolkit deletes a document it made itself once the area shows
    // another; the first one stays, a child of the area, and owns the later
    // ones through its history. The area deletes it with its other children,
    // after the toolkit's control that shows one of them, which comes first.
    document()->setParent(this);
}

void replace_text(text_area& area, const QString& text)
{
    if (text.isEmpty() && area.document()->isEmpty())
        return;  // nothing to replace, and no step to undo
    area.replace_content(text);
}

void text_area::replace_content(const QString& text)
{
    QTextDocument* before = document();
    std::unique_ptr<QTextDocument> owned = new_document_like(*before);
    QTextDocument* after = owned.get();
    auto* leaving = new leaving_step(*this, *before, std::move(owned));
    // Also ends what redo could bring back in the document before.
    before->appendUndoItem(leaving);
    setDocument(after);
    // Filled once shown, so that the area's cursor, at the start, moves on to
    // the end of the text while the view stays at the start; in one edit
    // block, so that the area lays out and repaints once, at its end; with no
    // undo steps of its own, since undo goes straight back to the document
    // before.
    QTextCursor cursor(after);
    cursor.beginEditBlock();
    insert_in_blocks(cursor, text);
    cursor.endEditBlock();
    after->setUndoRedoEnabled(true);
    after->appendUndoItem(new arriving_step(*leaving));
    announce_replacement(before);
}

void text_area::announce_replacement(QTextDocument* before)
{
    // The toolkit tells the availability of undo and redo as one document's
    // history changes, but not when another document is shown.
    Q_EMIT undoAvailable(document()->isUndoAvailable());
    Q_EMIT redoAvailable(document()->isRedoAvailable());
    Q_EMIT document_replaced(before);
}

QMimeData* text_area::createMimeDataFromSelection() const
{
    const QTextCursor cursor = textCursor();
    if (QGuiApplication::platformName() == QLatin1String("xcb")) {
        auto* selection = new selection_data(cursor);
        last_selection_data = selection;
        return selection;
    }
    auto* mime = new QMimeData;
    mime->setText(text_between(*document(), cursor.selectionStart(), cursor.selectionEnd()));
    return mime;
}

void text_area::insertFromMimeData(const QMimeData* source)
{
    if (source == nullptr || !source->hasText())
        return;
    const QString text = source->text();
    QTextCursor cursor = textCursor();
    if (cursor.selectionStart() == 0 && cursor.selectionEnd() == document()->characterCount() - 1) {
        // Into an empty area, or over all of it: a new document, as
        // replace_text makes, with the view on the cursor after the text.
        if (!text.isEmpty() || !document()->isEmpty())
            replace_content(text);
        ensureCursorVisible();
        return;
    }
    // One edit, which undo takes back in one step.
    cursor.beginEditBlock();
    cursor.removeSelectedText();
    insert_in_blocks(cursor, text);
    cursor.endEditBlock();
    setTextCursor(cursor);
    ensureCursorVisible();
}

void text_area::dropEvent(QDropEvent* event)
{
    // A drag within the area that moves its text removes the text before it
    // inserts it again: the dragged text is read first.
    if (event->mimeData() != nullptr && event->mimeData() == last_selection_data)
        static_cast<selection_data*>(last_selection_data.data())->take_text();
    QPlainTextEdit::dropEvent(event);
}

void text_area::mouseDoubleClickEvent(QMouseEvent* event)
{
    QPlainTextEdit::mouseDoubleClickEvent(event);
    since_double_click.start();
    double_click_at = event->position();
}

void text_area::mousePressEvent(QMouseEvent* event)
{
    // As the toolkit tells a triple click: a press soon after a double click,
    // close to it.
    const bool triple_click = event->button() == Qt::LeftButton && since_double_click.isValid()
                              && since_double_click.elapsed() < QApplication::doubleClickInterval()
                              && (event->position() - double_click_at).manhattanLength()
                                     < QApplication::startDragDistance();
    QPlainTextEdit::mousePressEvent(event);
    if (!triple_click)
        return;
    since_double_click.invalidate();
    const auto [start, end] = text_line_at(*document(), cursorForPosition(event->position().toPoint()).position());
    QTextCursor line(document());
    line.setPosition(start);
    line.setPosition(end < document()->characterCount() - 1 ? end + 1 : end, QTextCursor::KeepAnchor);
    setTextCursor(line);
}

void text_area::keyPressEvent(QKeyEvent* event)
{
    if (event->matches(QKeySequence::InsertParagraphSeparator) && !textCursor().hasSelection()) {
        // The soft break at the cursor: at the start of the block after it,
        // or at the end of the block before it.
        QTextCursor cursor = textCursor();
        QTextBlock after = cursor.block();
        if (!(cursor.atBlockStart() && starts_after_soft_break(after)))
            after = cursor.atBlockEnd() ? after.next() : QTextBlock();
        if (starts_after_soft_break(after)) {
            make_soft_break_hard(after);
            cursor.setPosition(after.position());
            setTextCursor(cursor);
            ensureCursorVisible();
            event->accept();
            return;
        }
    }
    QPlainTextEdit::keyPressEvent(event);
}

}  // namespace quillthorn
