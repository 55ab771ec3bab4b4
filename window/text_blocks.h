#pragma once
// How a text area's document holds text, and how it is read back.
//
// A long line is held in blocks of a few thousand characters, because the
// toolkit lays out a whole block at once, and lays out only the blocks that
// are shown: a rendering of many megabytes is then on screen at once and
// stays quick to edit. Each block of such a line ends after a space, after a
// sentence's end where one is near, and the break between two of them is a
// soft break: it shows as a line break but is no part of the text. Every
// reader here (text_of, text_between, and through it the user's own copy,
// cut and drag) leaves soft breaks out, and every other break between blocks
// reads as "\n". The user edits across soft breaks freely: deleting one joins
// its two blocks and changes no character; Return typed at one turns it into
// a line break.

#include <QPlainTextEdit>
#include <QString>
#include <QStringView>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

#include <vector>

namespace quillthorn {

// Lines no longer than this stay in one block.
inline constexpr qsizetype longest_block = 8192;
// The length a block of a longer line aims at.
inline constexpr qsizetype block_target = 4096;

// Inserts `text` at `cursor` as typed text is inserted (with the format of
// the text around it), its lines longer than longest_block cut into blocks
// where find_soft_breaks says; "\n", "\r", "\r\n" and U+2029 become line
// breaks. The cursor ends after the text.
//
// Example: QTextCursor cursor(document); insert_in_blocks(cursor, rendering);
void insert_in_blocks(QTextCursor& cursor, const QString& text);

// The whole content of `area`, exactly as the user sees it, without its soft
// breaks: line breaks become "\n" and every other character is kept as it is
// (no-break spaces too).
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

// Whether the break before `block` is a soft break (false for the first block).
[[nodiscard]] bool starts_after_soft_break(const QTextBlock& block);

// Turns the soft break before `block` into a line break in place: the text
// gains a "\n" there and the blocks stay as they are. Nothing happens unless
// starts_after_soft_break(block).
void make_soft_break_hard(const QTextBlock& block);

}  // namespace quillthorn
