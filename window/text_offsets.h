#pragma once
// Offsets in the text a text area shows, counted without its soft breaks (the
// text that text_of and the user's copy give), against positions in the
// area's document, which count each soft break as one character: a screen
// reader must get the one, the toolkit speaks the other.

#include <QObject>
#include <QPlainTextEdit>
#include <QPointer>
#include <QTextDocument>

#include <memory>
#include <vector>

namespace quillthorn {

// Where the soft breaks of one document are, kept up to date as the
// document is edited, so that each conversion below takes logarithmic time
// however long the text. The document must outlive it, and every edit of
// the document must be passed to update before the next conversion.
//
// Example: for a document "ab", soft break, "cd":
//          offset_at(3) == 2 (the "c"), position_at(2) == 3, text_length() == 4
class soft_break_index {
public:
    explicit soft_break_index(const QTextDocument& document);

    // Takes in an edit, as QTextDocument::contentsChange reports it: the
    // position where it starts and how many characters it added there.
    void update(int from, int chars_added);

    // The text offset of document position `position`. The end of the block
    // before a soft break and the start of the block after it are the same
    // offset.
    [[nodiscard]] int offset_at(int position) const;

    // The document position of text offset `offset` (clamped to the text);
    // at a soft break, the start of the block after it, where the line that
    // the offset begins is drawn.
    [[nodiscard]] int position_at(int offset) const;

    // The number of characters of the text.
    [[nodiscard]] int text_length() const;

    // The number of soft breaks in the document.
    [[nodiscard]] int soft_break_count() const { return static_cast<int>(soft_blocks.size()); }

private:
    const QTextDocument* document;
    // The numbers of the blocks that start after a soft break, in order.
    std::vector<int> soft_blocks;
    int block_count;
};

// The soft_break_index of whichever document a text area shows, for all
// that speaks to screen readers about the area, so that one index follows
// the edits: built when first asked for, and again once the area shows
// another document. Whoever follows the document's edits passes each to
// `edited` before the next question (text_change_announcer does), or calls
// `forget` to have it built afresh when next asked.
//
// Example: const soft_break_index& index = shown_text_offsets::of(area).index();
class shown_text_offsets final : public QObject {
public:
    // The offsets of `area`, made as its child the first time.
    static shown_text_offsets& of(QPlainTextEdit& area);

    // The index of the document the area shows now.
    [[nodiscard]] const soft_break_index& index();

    // Takes in an edit of the document shown, as
    // soft_break_index::update does.
    void edited(int from, int chars_added);

    // Drops the index, for edits that go by untold.
    void forget();

private:
    explicit shown_text_offsets(QPlainTextEdit& shown_in);

    QPlainTextEdit& area;
    std::unique_ptr<soft_break_index> kept;
    QPointer<QTextDocument> indexed;
};

}  // namespace quillthorn
