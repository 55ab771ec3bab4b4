#pragma once
// What an edit removed, told after the edit. A document tells of an edit only
// once it is made (QTextDocument::contentsChange), when the text it removed
// is gone; so the text of the places an edit may touch is read before it, and
// kept in step with each edit until it is needed.

#include <QString>
#include <QTextDocument>

#include <vector>

namespace quillthorn {

// The text of a few ranges of one document's positions, read before it is
// edited (text_by_position, so that a soft break reads as nothing).
//
// Example: text_snapshot kept;
//          kept.keep(document, 0, 10);
//          ... the user deletes positions 2 to 5 ...
//          kept.removed_by(2, 3, 0, 100);  // the three characters deleted
class text_snapshot {
public:
    // Keeps the text of positions `from` to `to` of `document` (the end of
    // the document included) besides what is kept already.
    void keep(const QTextDocument& document, int from, int to);

    // Keeps nothing.
    void clear();

    // Takes in an edit that replaced positions `from` to `from + removed`
    // with `added` new ones, as contentsChange tells it: returns the text
    // those positions held, no more than its first `limit` characters, a
    // space for each character that no kept range held (which only an edit
    // made without a user's action can remove); and keeps the ranges in step,
    // moved by the edit and without the positions it replaced.
    [[nodiscard]] QString removed_by(int from, int removed, int added, qsizetype limit);

private:
    struct range {
        int start;
        // One character for each position, U+2029 for a position that
        // reads as nothing.
        QString text;

        [[nodiscard]] int end() const { return start + static_cast<int>(text.size()); }
    };
    // In order, apart from each other.
    std::vector<range> ranges;
};

}  // namespace quillthorn
