#include "window/text_change_announcer.h"

#include <QAccessible>
#include <QKeyEvent>
#include <QKeySequence>
#include <QTextBlock>
#include <QTextCursor>

#include <algorithm>

#include "window/text_blocks.h"
#include "window/text_offsets.h"

namespace quillthorn {

namespace {

// The positions that hold the first told_characters characters of a range:
// one to spare for each soft break among them, of which there is at most one
// in 1,024 positions (a block holds at least 2,048 characters).
constexpr int told_positions = int(told_characters + told_characters / 1024);

// The text of positions `from` to `to` of `document`, no more than its first
// told_characters characters.
QString told_text(const QTextDocument& document, int from, int to) {
    QString text;
    // A soft break is a position without a character: read on for each.
    while (from < to && text.size() < told_characters) {
        const int end = std::min(to, from + int(told_characters - text.size()));
        QString part = text_by_position(document, from, end);
        part.remove(QChar::ParagraphSeparator);
        text += part;
        from = end;
    }
    return text;
}

// Sends a change as AT-SPI and UI Automation expect it: the text removed,
// then the text inserted, at `offset`.
void send_change(QObject* area, int offset, const QString& removed, const QString& inserted) {
    if (!removed.isEmpty() && !inserted.isEmpty()) {
        QAccessibleTextUpdateEvent event(area, offset, removed, inserted);
        QAccessible::updateAccessibility(&event);
    } else if (!removed.isEmpty()) {
        QAccessibleTextRemoveEvent event(area, offset, removed);
        QAccessible::updateAccessibility(&event);
    } else if (!inserted.isEmpty()) {
        QAccessibleTextInsertEvent event(area, offset, inserted);
        QAccessible::updateAccessibility(&event);
    }
}

}  // namespace

text_change_announcer::text_change_announcer(text_area& announced) : QObject(&announced), area(announced) {
    area.installEventFilter(this);
    area.viewport()->installEventFilter(this);
    connect(&area, &text_area::document_replaced, this, [this](QTextDocument* before) {
        follow_document();
        tell_of_replacement(*before);
    });
    connect(&area, &QPlainTextEdit::cursorPositionChanged, this, &text_change_announcer::note_caret);
    follow_document();
    // The toolkit's control tells of the edits of the document it shows
    // already.
    stop_toolkit_telling_edits();
}

void text_change_announcer::stop_toolkit_telling_edits() {
    // The toolkit's control tells of each edit of the document it shows,
    // from contentsChange too, in document positions and with the removed
    // text as spaces; it does nothing else on that signal.
    for (QObject* child : area.children()) {
        if (child->inherits("QWidgetTextControl"))
            disconnect(area.document(), &QTextDocument::contentsChange, child, nullptr);
    }
    toolkit_tells_edits = false;
}

void text_change_announcer::follow_document() {
    disconnect(edits);
    disconnect(edits_done);
    QTextDocument* shown = area.document();
    edits = connect(shown, &QTextDocument::contentsChange, this, &text_change_announcer::tell_of_edit);
    edits_done =
        connect(shown, &QTextDocument::contentsChanged, this, &text_change_announcer::tell_of_caret_after_edit);
    toolkit_tells_edits = true;
    before_edit.clear();
    inserted.clear();
    caret_offset = -1;
    shown_text_offsets::of(area).forget();
}

void text_change_announcer::tell_of_replacement(QTextDocument& before) {
    if (!QAccessible::isActive()) return;
    send_change(&area, 0, told_text(before, 0, before.characterCount()),
                told_text(*area.document(), 0, area.document()->characterCount()));
}

void text_change_announcer::tell_of_edit(int from, int removed, int added) {
    // The toolkit's control connects to a document as it shows it, after
    // document_replaced, so after this announcer: this comes first, and its
    // telling of this edit is dropped before it comes.
    if (toolkit_tells_edits) stop_toolkit_telling_edits();
    inserted.edited(from, removed, added);
    shown_text_offsets& offsets = shown_text_offsets::of(area);
    if (!QAccessible::isActive()) {
        // Read afresh once a screen reader asks again.
        offsets.forget();
        before_edit.clear();
        return;
    }
    offsets.edited(from, added);
    const QString removed_text = before_edit.removed_by(from, removed, added, told_characters);
    send_change(&area, offsets.index().offset_at(from), removed_text, told_text(*area.document(), from, from + added));
}

void text_change_announcer::tell_of_caret_after_edit() {
    if (!QAccessible::isActive()) return;
    // The toolkit tells of the cursor where an edit moved it in the
    // document, by then, but not always: not after Cut, or Ctrl+Backspace.
    const int position = area.textCursor().position();
    const int offset = shown_text_offsets::of(area).index().offset_at(position);
    if (offset == caret_offset) return;
    caret_offset = offset;
    QAccessibleTextCursorEvent event(&area, offset);
    QAccessible::updateAccessibility(&event);
}

void text_change_announcer::note_caret() {
    // The toolkit has just told screen readers of the cursor.
    if (!QAccessible::isActive()) return;
    caret_offset = shown_text_offsets::of(area).index().offset_at(area.textCursor().position());
}

bool text_change_announcer::eventFilter(QObject* /*watched*/, QEvent* event) {
    if (!QAccessible::isActive()) return false;
    switch (event->type()) {
        case QEvent::KeyPress: {
            const auto* key = static_cast<QKeyEvent*>(event);
            keep_text_near_cursor();
            if (key->matches(QKeySequence::Undo) || key->matches(QKeySequence::Redo)) keep_text_undo_may_remove();
            break;
        }
        case QEvent::ContextMenu:
            // Its Cut, Delete and Paste, and its Undo and Redo.
            keep_text_near_cursor();
            keep_text_undo_may_remove();
            break;
        case QEvent::InputMethod:
        case QEvent::MouseButtonPress:
        case QEvent::Drop: keep_text_near_cursor(); break;
        default: break;
    }
    return false;
}

void text_change_announcer::keep_text_near_cursor() {
    // Any key may replace the selection; Backspace and Delete, alone or
    // with Ctrl, remove a character or a word beside the cursor, from its
    // block or joining it with the next or the one before; a drag moves the
    // selection away.
    const QTextDocument& document = *area.document();
    const QTextCursor cursor = area.textCursor();
    before_edit.clear();
    const QTextBlock block = cursor.block();
    const QTextBlock before = block.previous().isValid() ? block.previous() : block;
    const QTextBlock after = block.next().isValid() ? block.next() : block;
    const int reach = int(told_characters);
    before_edit.keep(document, std::max(before.position(), cursor.position() - reach),
                     std::min(after.position() + after.length(), cursor.position() + reach));
    // The selection's first told_characters characters.
    if (cursor.hasSelection())
        before_edit.keep(document, cursor.selectionStart(), cursor.selectionStart() + told_positions);
}

void text_change_announcer::keep_text_undo_may_remove() {
    // The first told_characters characters of each range.
    for (const auto& [start, end] : inserted.ranges())
        before_edit.keep(*area.document(), start, std::min(end, start + told_positions));
}

void expect_edit(QPlainTextEdit& area, int from, int to) {
    for (QObject* child : area.children()) {
        if (auto* announcer = dynamic_cast<text_change_announcer*>(child)) {
            announcer->before_edit.clear();
            announcer->before_edit.keep(*area.document(), from, std::min(to, from + told_positions));
        }
    }
}

}  // namespace quillthorn
