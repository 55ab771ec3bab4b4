#pragma once
// How a text area's document holds text, and how it is read back.
//
// The toolkit lays out a whole block at once, and lays out only the blocks
// that are shown; but it inserts, keeps and shows each block at a cost of its
// own, which for the hundreds of thousands of lines of a book is seconds. So
// text is held in blocks of a few thousand characters, whatever its lines:
// - short lines share a block, each ended by a line separator (U+2028), which
//   the toolkit shows as a line break inside a block, up to about
//   block_target characters;
// - a line longer than longest_block is cut into blocks of about
//   block_target, each ending after a space, after a sentence's end where one
//   is near; the break between two of them is a soft break: it shows as a
//   line break but is no part of the text.
// Every reader here (text_of, text_between, and through it the user's own
// copy, cut and drag) leaves soft breaks out, and reads every other break
// between blocks, and every line separator but those the text itself holds,
// as "\n". The user edits across soft breaks freely: deleting one joins its
// two blocks and changes no character; Return typed at one turns it into a
// line break. Typing stays as in any plain text area: Return starts a block,
// Shift+Return makes a line separator, and both read as "\n".

#include <QPlainTextEdit>
#include <QString>
#include <QStringView>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

#include <utility>
#include <vector>

namespace quillthorn {

// Lines no longer than this stay in one block.
inline constexpr qsizetype longest_block = 8192;
// The length a block of a longer line aims at.
inline constexpr qsizetype block_target = 4096;

// Inserts `text` at `cursor` as typed text is inserted (with the format of
// the text around it), held in blocks as above: its lines longer than
// longest_block cut where find_soft_breaks says, and a line joined to the
// block before it where both fit in block_target characters (the block at
// the cursor counts what it holds already). "\n", "\r", "\r\n" and U+2029
// are line breaks; every other character reads back as it is. The cursor ends
// after the text. The one exception: U+FDD0 and U+FDD1, which the toolkit
// takes for the start and end of a frame, become line breaks.
//
// Example: QTextCursor cursor(document); insert_in_blocks(cursor, rendering);
void insert_in_blocks(QTextCursor& cursor, const QString& text);

// The whole content of `area`, exactly as the user sees it, without its soft
// breaks: line breaks become "\n" and every other character is kept as it is
// (no-break spaces, and the line separators of the text itself, too).
//
// Example: after insert_in_blocks into an empty document holding t,
//          text_of(area) == t for any t whose line breaks are "\n".
[[nodiscard]] QString text_of(const QPlainTextEdit& area);

// The text between document positions `from` and `to` (from <= to), read as
// text_of reads the whole: what the user's own copy of that selection gives.
//
// Example: text_between(*area.document(), 0, area.document()->characterCount() - 1)
//          == text_of(area)
[[nodiscard]] QString text_between(const QTextDocument& document, int from, int to);

// The text between document positions `from` and `to` (from <= to) as
// text_between reads it, with one character for each position: each soft
// break, and the end of the document (position characterCount() - 1), where
// no character is, as U+2029, which no text read from a document holds
// otherwise. Without its U+2029s it is text_between(document, from, to).
//
// Example: for "ab", soft break, "cd": text_by_position(document, 1, 4)
//          == u"b\u2029c"
[[nodiscard]] QString text_by_position(const QTextDocument& document, int from, int to);

// Where the lines of `text` are cut into blocks: the offsets, in increasing
// order, at which a new block starts. Only a line (a run without "\n", "\r" or
// U+2029) longer than longest_block is cut, into blocks of at least
// block_target / 2 characters and at most longest_block, each aimed at
// block_target: after the sentence's end (". ", "! " or "? ") nearest to it
// within a quarter of block_target, else after the nearest space within half
// of it, else, in a line without spaces, at the nearest character boundary.
//
// Example: find_soft_breaks(u"short") == {}
[[nodiscard]] std::vector<qsizetype> find_soft_breaks(QStringView text);

// The line of the text that holds document position `position`, as the
// document positions of its start and its end (the line break after it, or
// the end of the document): from one line break that text_of reads as "\n"
// to the next, across soft breaks.
//
// Example: for "ab\ncd", text_line_at(document, 4) == {3, 5}
[[nodiscard]] std::pair<int, int> text_line_at(const QTextDocument& document, int position);

// Whether any soft break may be in `document`: false where none has ever been
// (the quick answer for the input area's book of short lines, whose hundreds
// of thousands of blocks need not be looked at one by one).
[[nodiscard]] bool may_hold_soft_breaks(const QTextDocument& document);

// Whether the break before `block` is a soft break (false for the first block).
[[nodiscard]] bool starts_after_soft_break(const QTextBlock& block);

// Turns the soft break before `block` into a line break in place: the text
// gains a "\n" there and the blocks stay as they are. Nothing happens unless
// starts_after_soft_break(block).
void make_soft_break_hard(const QTextBlock& block);

}  // namespace quillthorn
