#pragma once
// Where the edits of one document inserted text: the only places from which
// an undo or a redo can remove any (an undo removes what an edit inserted, a
// redo what an undo inserted back), so that what one is about to remove can
// be read before it without reading the whole document.

#include <utility>
#include <vector>

namespace quillthorn {

// The ranges of document positions that edits inserted, kept in step with
// each later edit: moved by it, and without the positions it replaced.
//
// Example: inserted_ranges inserted;
//          inserted.edited(4, 0, 5);  // "Hello" typed at 4
//          inserted.edited(6, 1, 0);  // one of its letters deleted
//          inserted.ranges();         // {{4, 8}}
class inserted_ranges {
public:
    // Takes in an edit as QTextDocument::contentsChange tells it.
    void edited(int from, int removed, int added);

    // Forgets every range (for another document).
    void clear();

    // In order, apart from each other, as {start, end}.
    [[nodiscard]] const std::vector<std::pair<int, int>>& ranges() const { return kept; }

private:
    std::vector<std::pair<int, int>> kept;
};

}  // namespace quillthorn
