/*
 * Presents a text area to assistive technology through Qt's accessible text and editable text
 * interfaces. Callers speak in offsets into the text, while the document counts positions that
 * also take in the soft breaks put in for display, so offsets go through position_at on the way in
 * and positions through offset_at on the way out. Reading by character, word, sentence, line or
 * paragraph goes through around, which gives a range of offsets that text_of_range turns into
 * text. Changes to the text all end in edit, which turns them away when the area is read-only and
 * announces the range before touching it.
 */
#include "window/accessible_text_area.h"

#include <QColor>
#include <QFont>
#include <QLocale>
#include <QPalette>
#include <QSize>
#include <QTextBlock>

#include <algorithm>

#include "window/text_blocks.h"
#include "window/text_change_announcer.h"

namespace quillthorn {

namespace {

// A word or a sentence is looked for in no more text than this around the
// offset asked about, however long the line: a sentence longer than that is
// given in pieces.
constexpr int boundary_reach = 65536;

// The const_cast is there because QTextCursor takes a mutable document; callers that only read
// must not edit through the result. characterCount also counts the final block's separator, so the
// last valid position is one less: an empty document counts 1 and the clamp leaves only 0. Without
// the clamp, setPosition would refuse a position out of range and leave the cursor at the start.
QTextCursor cursor_at(const QTextDocument& document, int position) {
    QTextCursor cursor(const_cast<QTextDocument*>(&document));
    cursor.setPosition(std::clamp(position, 0, document.characterCount() - 1));
    return cursor;
}

}  // namespace

accessible_text_area::accessible_text_area(text_area* area) : QAccessibleWidget(area, QAccessible::EditableText) {}

// The unchecked cast holds because the constructor accepts nothing but a text_area.
text_area& accessible_text_area::area() const { return *static_cast<text_area*>(widget()); }

const QTextDocument& accessible_text_area::document() const { return *area().document(); }

const soft_break_index& accessible_text_area::offsets() const { return shown_text_offsets::of(area()).index(); }

// The casts to each interface matter: its base subobject may lie at another address than this
// object, and a void* carries no type by which the caller could adjust it.
void* accessible_text_area::interface_cast(QAccessible::InterfaceType type) {
    if (type == QAccessible::TextInterface) return static_cast<QAccessibleTextInterface*>(this);
    if (type == QAccessible::EditableTextInterface) return static_cast<QAccessibleEditableTextInterface*>(this);
    return QAccessibleWidget::interface_cast(type);
}

QAccessible::State accessible_text_area::state() const {
    QAccessible::State state = QAccessibleWidget::state();
    state.selectableText = true;
    state.multiLine = true;
    if (area().isReadOnly())
        state.readOnly = true;
    else
        state.editable = true;
    return state;
}

QString accessible_text_area::text(QAccessible::Text type) const {
    if (type == QAccessible::Value) return text_of(area());
    // A description set on the widget wins; the count is given only where there is none.
    if (type == QAccessible::Description && area().accessibleDescription().isEmpty()) {
        // How much the area holds, heard with its name.
        const int length = offsets().text_length();
        // The number is written the locale's way, so 1234 characters read "1,234 characters" in US
        // English, and 1 takes the singular.
        return length == 0 ? QStringLiteral("Empty")
                           : QLocale().toString(length) +
                                 (length == 1 ? QStringLiteral(" character") : QStringLiteral(" characters"));
    }
    return QAccessibleWidget::text(type);
}

void accessible_text_area::setText(QAccessible::Text type, const QString& text) {
    if (type != QAccessible::Value)
        QAccessibleWidget::setText(type, text);
    else
        edit(0, characterCount(), text);
}

void accessible_text_area::selection(int index, int* start, int* end) const {
    *start = *end = 0;
    // The outputs are already zero here, so an index other than 0, or a caret with nothing
    // selected, reports the empty range 0 to 0.
    const QTextCursor cursor = area().textCursor();
    if (index != 0 || !cursor.hasSelection()) return;
    *start = offsets().offset_at(cursor.selectionStart());
    *end = offsets().offset_at(cursor.selectionEnd());
}

int accessible_text_area::selectionCount() const { return area().textCursor().hasSelection() ? 1 : 0; }

// The area has a single selection, so adding one replaces whatever was selected.
void accessible_text_area::addSelection(int start, int end) { setSelection(0, start, end); }

void accessible_text_area::removeSelection(int index) {
    if (index != 0) return;
    QTextCursor cursor = area().textCursor();
    // Dropping the selection leaves the caret where it is, at the end of the selection that was
    // moving.
    cursor.clearSelection();
    area().setTextCursor(cursor);
}

void accessible_text_area::setSelection(int index, int start, int end) {
    if (index == 0) area().setTextCursor(cursor_for(start, end));
}

int accessible_text_area::cursorPosition() const { return offsets().offset_at(area().textCursor().position()); }

void accessible_text_area::setCursorPosition(int offset) { area().setTextCursor(cursor_for(offset, offset)); }

QString accessible_text_area::text(int start, int end) const {
    const soft_break_index& index = offsets();
    return text_between(document(), index.position_at(start), index.position_at(end));
}

QString accessible_text_area::textAtOffset(int offset, QAccessible::TextBoundaryType type, int* start, int* end) const {
    return text_of_range(around(offset, type), start, end);
}

// Finds the item around the offset, then the one around the character just before it. In "one two"
// at offset 5 the word is 4 to 7, so offset 3 is looked up next and gives 0 to 4, "one" with its
// space. When the first item starts at 0 nothing comes before it, and the range is empty.
QString accessible_text_area::textBeforeOffset(int offset, QAccessible::TextBoundaryType type, int* start,
                                               int* end) const {
    const int at = around(offset, type).first;
    return text_of_range(at > 0 ? around(at - 1, type) : std::pair(0, 0), start, end);
}

QString accessible_text_area::textAfterOffset(int offset, QAccessible::TextBoundaryType type, int* start,
                                              int* end) const {
    const int at = around(offset, type).second;
    const int length = characterCount();
    return text_of_range(at < length ? around(at, type) : std::pair(length, length), start, end);
}

int accessible_text_area::characterCount() const { return offsets().text_length(); }

QRect accessible_text_area::characterRect(int offset) const {
    const soft_break_index& index = offsets();
    // An offset out of range gets a null rectangle here, before cursor_at could clamp it to a
    // character that was not asked about.
    if (offset < 0 || offset > index.text_length()) return QRect();
    QTextCursor cursor = cursor_at(document(), index.position_at(offset));
    const QRect left = area().cursorRect(cursor);
    // At the end of the text, where no character is: the caret there.
    if (offset == index.text_length())
        return QRect(area().viewport()->mapToGlobal(left.topLeft()), QSize(1, left.height()));
    cursor.movePosition(QTextCursor::NextCharacter);
    const QRect right = area().cursorRect(cursor);
    // The next character may be on the next line; the width is then what is
    // left of this one.
    const int width = right.top() == left.top() ? right.left() - left.left() : area().viewport()->width() - left.left();
    // At least one pixel wide, for when the next caret position is not to the right of this one.
    // For a last character at 390 in a viewport 400 wide, the width is the remaining 10.
    const QRect in_viewport(left.topLeft(), QSize(std::max(width, 1), left.height()));
    return QRect(area().viewport()->mapToGlobal(in_viewport.topLeft()), in_viewport.size());
}

int accessible_text_area::offsetAtPoint(const QPoint& point) const {
    const QPoint in_viewport = area().viewport()->mapFromGlobal(point);
    // cursorForPosition gives the nearest position even for a point outside, so such points have
    // to be turned away first.
    if (!area().viewport()->rect().contains(in_viewport)) return -1;
    return offsets().offset_at(area().cursorForPosition(in_viewport).position());
}

void accessible_text_area::scrollToSubstring(int start, int end) {
    // The area shows the end of the range, then its start, without moving
    // the user's caret.
    const soft_break_index& index = offsets();
    // The start comes last so that it has the final say when the range is too tall to show whole.
    for (const int offset : {end, start}) {
        const QTextCursor at = cursor_at(document(), index.position_at(offset));
        // Both rectangles are in viewport coordinates. A caret only partly in view is not
        // contained, so it still causes a scroll.
        if (!area().viewport()->rect().contains(area().cursorRect(at))) {
            const QTextCursor saved = area().textCursor();
            area().setTextCursor(at);
            area().ensureCursorVisible();
            area().setTextCursor(saved);
        }
    }
}

QString accessible_text_area::attributes(int offset, int* start, int* end) const {
    // One font and one pair of colours for the whole text.
    const int length = characterCount();
    // Offsets -1 and -2 are let through, as is the end of the text; with one format throughout,
    // they all get the same answer over the whole range.
    if (offset < -2 || offset > length) {
        *start = *end = -1;
        return QString();
    }
    *start = 0;
    *end = length;
    const QFont font = area().font();
    const QColor text = area().palette().color(QPalette::Text);
    const QColor base = area().palette().color(QPalette::Base);
    return QStringLiteral(
               "font-family:\"%1\";font-size:%2pt;font-weight:%3;font-style:%4;text-position:baseline;"
               "color:rgb(%5,%6,%7);background-color:rgb(%8,%9,%10);")
        .arg(font.family())
        .arg(font.pointSize())
        .arg(font.weight() > QFont::Normal ? QStringLiteral("bold") : QStringLiteral("normal"),
             font.italic() ? QStringLiteral("italic") : QStringLiteral("normal"))
        .arg(text.red())
        .arg(text.green())
        .arg(text.blue())
        .arg(base.red())
        .arg(base.green())
        .arg(base.blue());
}

void accessible_text_area::deleteText(int start, int end) { edit(start, end, QString()); }

void accessible_text_area::insertText(int offset, const QString& text) { edit(offset, offset, text); }

void accessible_text_area::replaceText(int start, int end, const QString& text) { edit(start, end, text); }

// Insertion, deletion and replacement are one operation: equal offsets only insert, and an empty
// text only deletes. The cursor is a separate one, so the area's own selection is not set to the
// edited range.
void accessible_text_area::edit(int start, int end, const QString& text) {
    // A QTextCursor edits the document whatever the widget's read-only flag says, so the flag has
    // to be checked here.
    if (area().isReadOnly()) return;
    QTextCursor cursor = cursor_for(start, end);
    // Must come before insertText, which replaces the selection and so loses the ends passed here.
    // They are document positions, not offsets, and in ascending order even if the caller gave
    // start and end reversed.
    expect_edit(area(), cursor.selectionStart(), cursor.selectionEnd());
    cursor.insertText(text);
}

// The anchor goes to start and the caret to end, so a start of 9 with an end of 4 selects the same
// text as 4 to 9 but leaves the caret at 4.
QTextCursor accessible_text_area::cursor_for(int start, int end) const {
    const soft_break_index& index = offsets();
    QTextCursor cursor = cursor_at(document(), index.position_at(start));
    cursor.setPosition(index.position_at(end), QTextCursor::KeepAnchor);
    return cursor;
}

QString accessible_text_area::text_of_range(std::pair<int, int> range, int* start, int* end) const {
    *start = range.first;
    *end = range.second;
    return text(range.first, range.second);
}

std::pair<int, int> accessible_text_area::around(int offset, QAccessible::TextBoundaryType type) const {
    const soft_break_index& index = offsets();
    const int length = index.text_length();
    offset = std::clamp(offset, 0, length);
    switch (type) {
        case QAccessible::CharBoundary:
            // No character lies at the end, so the range is empty. Words differ: in "one two",
            // offset 7 still gives the last word, 4 to 7.
            if (offset == length) return {length, length};
            return around_in_text(offset, QTextBoundaryFinder::Grapheme);
        case QAccessible::WordBoundary: return around_in_text(offset, QTextBoundaryFinder::Word);
        case QAccessible::SentenceBoundary: return around_in_text(offset, QTextBoundaryFinder::Sentence);
        case QAccessible::LineBoundary: {
            // A line as drawn: a soft break ends one as a wrap does.
            QTextCursor cursor = cursor_at(document(), index.position_at(offset));
            cursor.movePosition(QTextCursor::StartOfLine);
            const int start = index.offset_at(cursor.position());
            cursor.movePosition(QTextCursor::EndOfLine);
            return {start, index.offset_at(cursor.position())};
        }
        case QAccessible::ParagraphBoundary: {
            // A line of the text, from one line break to the next.
            const auto [start, end] = text_line_at(document(), index.position_at(offset));
            return {index.offset_at(start), index.offset_at(end)};
        }
        case QAccessible::NoBoundary: break;
    }
    // NoBoundary takes the whole text as one item.
    return {0, length};
}

// The item around `offset` is looked for in the block that holds it and,
// where the item may go on across a soft break, in the blocks beyond it, one
// more each way at a time.
std::pair<int, int> accessible_text_area::around_in_text(int offset, QTextBoundaryFinder::BoundaryType kind) const {
    const soft_break_index& index = offsets();
    QTextBlock first = document().findBlock(index.position_at(offset));
    QTextBlock last = first;
    for (;;) {
        const int from = first.position();
        // Worked out again on each pass, since first may have moved back; the place of the offset
        // within the text read then moves forward by as much.
        const int start = index.offset_at(from);
        // A line break after the last block is read with it, as the whole
        // text has it.
        const QTextBlock next_block = last.next();
        // A block's length includes its separator. For a block at 10 of length 6, the end is 16
        // when a real line break follows, and 15 when a soft break or the end of the document
        // does.
        const int to =
            last.position() + last.length() - (next_block.isValid() && !starts_after_soft_break(next_block) ? 0 : 1);
        const QString text = text_between(document(), from, to);
        // Valid only while text_between yields one character for each offset, which means nothing
        // for a soft break and one for a line break.
        const int at = offset - start;
        const int size = static_cast<int>(text.size());
        QTextBoundaryFinder finder(kind, text);
        finder.setPosition(at);
        int before = at;
        // An offset that starts an item must keep it, as stepping back would give the item before.
        // A mere boundary is not enough: at offset 3 of "one two" a word ends but none starts, so
        // the search goes back to 0. The finder gives -1 when there is nothing further back, hence
        // the floor of 0.
        if (!finder.isAtBoundary() || !(finder.boundaryReasons() & QTextBoundaryFinder::StartOfItem))
            before = std::max(static_cast<int>(finder.toPreviousBoundary()), 0);
        finder.setPosition(at);
        const qsizetype next = finder.toNextBoundary();
        const int after = next < 0 ? size : static_cast<int>(next);
        // An item that touches either edge of the text read may go on past it, but only across a
        // soft break. With "abc" and "def" in two blocks parted by one, offset 1 first gives 0 to
        // 3, which reaches the edge; the second pass reads "abcdef" and gives 0 to 6.
        const bool open_before = before == 0 && starts_after_soft_break(first);
        const bool open_after = after == size && starts_after_soft_break(last.next());
        // The size limit is tested after a block has been read, so the text can run past
        // boundary_reach by up to the blocks added last. It keeps a very long run of soft-broken
        // blocks from being read again and again as it grows.
        if ((!open_before && !open_after) || size >= boundary_reach) return {start + before, start + after};
        if (open_before) first = first.previous();
        if (open_after) last = last.next();
    }
}

}  // namespace quillthorn
