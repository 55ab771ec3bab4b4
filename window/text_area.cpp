#include "window/text_area.h"

#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QCoreApplication>
#include <QDropEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMetaType>
#include <QMouseEvent>
#include <QStringList>
#include <QTextBlock>
#include <QTextCursor>
#include <QVariant>

#include <algorithm>
#include <cstdlib>
#include <iterator>
#include <utility>

#include "window/document_swap.h"

namespace quillthorn {

namespace {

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
    explicit selection_data(const QTextCursor& selection) : cursor(selection) {
        QClipboard* clipboard = QGuiApplication::clipboard();
        connect(clipboard, &QClipboard::dataChanged, this, [this, clipboard] {
            if (clipboard->mimeData(QClipboard::Clipboard) == this) take_text();
        });
    }

    QStringList formats() const override {
        return cursor.isNull() ? QMimeData::formats() : QStringList{QStringLiteral("text/plain")};
    }

    bool hasFormat(const QString& type) const override { return formats().contains(type); }

    // Reads the text now, and keeps it.
    void take_text() {
        if (cursor.isNull()) return;
        const QString text = text_between(*cursor.document(), cursor.selectionStart(), cursor.selectionEnd());
        cursor = QTextCursor();
        setText(text);
    }

protected:
    QVariant retrieveData(const QString& type, QMetaType wanted) const override {
        if (cursor.isNull() || type != QLatin1String("text/plain")) return QMimeData::retrieveData(type, wanted);
        return text_between(*cursor.document(), cursor.selectionStart(), cursor.selectionEnd());
    }

private:
    QTextCursor cursor;
};

}  // namespace

text_area::text_area(QWidget* parent) : QPlainTextEdit(parent) {
    // The toolkit deletes a document it made itself once the area shows
    // another; the first one stays, a child of the area, and owns the later
    // ones through its history. The area deletes it with its other children,
    // after the toolkit's control that shows one of them, which comes first.
    document()->setParent(this);
    // The toolkit tells of a new document's text as it shows it, before it
    // tells of the cursor and the selection there.
    connect(this, &QPlainTextEdit::textChanged, this, [this] {
        if (replacing != nullptr) Q_EMIT document_replaced(std::exchange(replacing, nullptr));
    });
}

void text_area::show_document(QTextDocument& next, const QTextCursor& cursor) {
    replacing = document();
    setDocument(&next);
    if (replacing != nullptr) Q_EMIT document_replaced(std::exchange(replacing, nullptr));
    setTextCursor(cursor);
    // The toolkit tells the availability of undo and redo as one document's
    // history changes, but not when another document is shown.
    Q_EMIT undoAvailable(document()->isUndoAvailable());
    Q_EMIT redoAvailable(document()->isRedoAvailable());
}

QMimeData* text_area::createMimeDataFromSelection() const {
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

void text_area::insertFromMimeData(const QMimeData* source) {
    if (source == nullptr || !source->hasText()) return;
    const QString text = source->text();
    QTextCursor cursor = textCursor();
    if (cursor.selectionStart() == 0 && cursor.selectionEnd() == document()->characterCount() - 1) {
        // Into an empty area, or over all of it: a new document, as
        // replace_text makes, with the view on the cursor after the text.
        replace_text(*this, text);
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

void text_area::dropEvent(QDropEvent* event) {
    // A drag within the area that moves its text removes the text before it
    // inserts it again: the dragged text is read first.
    if (event->mimeData() != nullptr && event->mimeData() == last_selection_data)
        static_cast<selection_data*>(last_selection_data.data())->take_text();
    QPlainTextEdit::dropEvent(event);
}

void text_area::mouseDoubleClickEvent(QMouseEvent* event) {
    QPlainTextEdit::mouseDoubleClickEvent(event);
    since_double_click.start();
    double_click_at = event->position();
}

void text_area::mousePressEvent(QMouseEvent* event) {
    // As the toolkit tells a triple click: a press soon after a double click,
    // close to it.
    const bool triple_click =
        event->button() == Qt::LeftButton && since_double_click.isValid() &&
        since_double_click.elapsed() < QApplication::doubleClickInterval() &&
        (event->position() - double_click_at).manhattanLength() < QApplication::startDragDistance();
    QPlainTextEdit::mousePressEvent(event);
    if (!triple_click) return;
    since_double_click.invalidate();
    const auto [start, end] = text_line_at(*document(), cursorForPosition(event->position().toPoint()).position());
    QTextCursor line(document());
    line.setPosition(start);
    line.setPosition(end < document()->characterCount() - 1 ? end + 1 : end, QTextCursor::KeepAnchor);
    setTextCursor(line);
}

void text_area::keyPressEvent(QKeyEvent* event) {
    // Shift+F10 is the desktops' key for the context menu where a keyboard
    // has no Menu key: the menu opens where the Menu key would open it.
    // (Windows makes it the Menu key itself, and sends no such key press.)
    if (event->key() == Qt::Key_F10 && event->modifiers() == Qt::ShiftModifier) {
        const QPoint at = inputMethodQuery(Qt::ImCursorRectangle).toRect().center();
        QContextMenuEvent menu(QContextMenuEvent::Keyboard, at, mapToGlobal(at), event->modifiers());
        QCoreApplication::sendEvent(this, &menu);
        event->accept();
        return;
    }
    if ((event->matches(QKeySequence::InsertParagraphSeparator) && make_soft_break_at_cursor_hard()) ||
        step_over_soft_break(event)) {
        ensureCursorVisible();
        event->accept();
        return;
    }
    QPlainTextEdit::keyPressEvent(event);
}

bool text_area::make_soft_break_at_cursor_hard() {
    // The soft break at the cursor: at the start of the block after it, or
    // at the end of the block before it.
    QTextCursor cursor = textCursor();
    if (cursor.hasSelection()) return false;
    QTextBlock after = cursor.block();
    if (!(cursor.atBlockStart() && starts_after_soft_break(after)))
        after = cursor.atBlockEnd() ? after.next() : QTextBlock();
    if (!starts_after_soft_break(after)) return false;
    make_soft_break_hard(after);
    cursor.setPosition(after.position());
    setTextCursor(cursor);
    return true;
}

bool text_area::step_over_soft_break(QKeyEvent* event) {
    // A character or a word to either side, moved as the toolkit moves for
    // these keys, whose moves stop on both sides of a soft break, where the
    // text has one place; at a wrap they stop once, and so do these.
    struct step {
        QKeySequence::StandardKey key;
        QTextCursor::MoveOperation move;
        QTextCursor::MoveMode mode;
    };
    static constexpr step steps[] = {
        {QKeySequence::MoveToNextChar, QTextCursor::Right, QTextCursor::MoveAnchor},
        {QKeySequence::MoveToPreviousChar, QTextCursor::Left, QTextCursor::MoveAnchor},
        {QKeySequence::SelectNextChar, QTextCursor::Right, QTextCursor::KeepAnchor},
        {QKeySequence::SelectPreviousChar, QTextCursor::Left, QTextCursor::KeepAnchor},
        {QKeySequence::MoveToNextWord, QTextCursor::WordRight, QTextCursor::MoveAnchor},
        {QKeySequence::MoveToPreviousWord, QTextCursor::WordLeft, QTextCursor::MoveAnchor},
        {QKeySequence::SelectNextWord, QTextCursor::WordRight, QTextCursor::KeepAnchor},
        {QKeySequence::SelectPreviousWord, QTextCursor::WordLeft, QTextCursor::KeepAnchor},
    };
    const auto found = std::find_if(std::begin(steps), std::end(steps),
                                    [event](const step& each) { return event->matches(each.key); });
    if (found == std::end(steps) || !may_hold_soft_breaks(*document())) return false;
    QTextCursor cursor = textCursor();
    // Left or Right with a selection only ends it.
    if (found->mode == QTextCursor::MoveAnchor && cursor.hasSelection()) return false;
    cursor.setVisualNavigation(true);
    const int from = cursor.position();
    if (!cursor.movePosition(found->move, found->mode)) return false;
    // Whether the move passed only a soft break: one more step then.
    const int to = cursor.position();
    if (std::abs(to - from) != 1 || !starts_after_soft_break(document()->findBlock(std::max(from, to))) ||
        document()->findBlock(std::max(from, to)).position() != std::max(from, to))
        return false;
    cursor.movePosition(found->move, found->mode);
    cursor.setVisualNavigation(false);
    setTextCursor(cursor);
    // As the toolkit offers a selection made with the keys.
    QClipboard* clipboard = QGuiApplication::clipboard();
    if (cursor.hasSelection() && clipboard->supportsSelection())
        clipboard->setMimeData(createMimeDataFromSelection(), QClipboard::Selection);
    return true;
}

}  // namespace quillthorn
