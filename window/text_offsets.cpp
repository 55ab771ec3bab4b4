#include "window/text_offsets.h"

#include <QTextBlock>

#include <algorithm>

#include "window/text_blocks.h"

namespace quillthorn {

namespace {

// Appends the numbers of the blocks `first` to `last` that start after a soft
// break.
void add_soft_blocks(const QTextDocument& document, int first, int last, std::vector<int>& found) {
    for (QTextBlock block = document.findBlockByNumber(first); block.isValid() && block.blockNumber() <= last;
         block = block.next()) {
        if (starts_after_soft_break(block)) found.push_back(block.blockNumber());
    }
}

}  // namespace

soft_break_index::soft_break_index(const QTextDocument& indexed)
    : document(&indexed), block_count(indexed.blockCount()) {
    if (may_hold_soft_breaks(indexed)) add_soft_blocks(indexed, 1, block_count - 1, soft_blocks);
}

void soft_break_index::update(int from, int chars_added) {
    // Only the blocks from the one where the edit starts to the one after
    // its end can have changed whether they start after a soft break (the
    // separator before a block belongs to the block before it); the blocks
    // after them have only moved by as many as the edit added or removed.
    const int count = document->blockCount();
    const int shift = count - block_count;
    block_count = count;
    const QTextBlock first_block = document->findBlock(from);
    const int first = first_block.isValid() ? first_block.blockNumber() : count - 1;
    const QTextBlock last_block = document->findBlock(from + chars_added);
    const int last = std::min(last_block.isValid() ? last_block.blockNumber() + 1 : count - 1, count - 1);
    const int old_last = last - shift;

    const auto start = std::lower_bound(soft_blocks.begin(), soft_blocks.end(), first);
    const auto end = std::upper_bound(start, soft_blocks.end(), old_last);
    std::vector<int> changed;
    add_soft_blocks(*document, std::max(first, 1), last, changed);
    for (auto moved = end; moved != soft_blocks.end(); ++moved) *moved += shift;
    const auto at = soft_blocks.erase(start, end);
    soft_blocks.insert(at, changed.begin(), changed.end());
}

int soft_break_index::offset_at(int position) const {
    const QTextBlock block = document->findBlock(position);
    const int number = block.isValid() ? block.blockNumber() : block_count - 1;
    const auto before = std::upper_bound(soft_blocks.begin(), soft_blocks.end(), number) - soft_blocks.begin();
    return position - static_cast<int>(before);
}

int soft_break_index::position_at(int offset) const {
    offset = std::clamp(offset, 0, text_length());
    // The text offset where soft break i stands is the position of its
    // separator less the i soft breaks before it; these never decrease, so
    // the soft breaks at or before `offset` are found by bisection.
    const auto break_offset = [this](std::size_t i) {
        return document->findBlockByNumber(soft_blocks[i]).position() - 1 - static_cast<int>(i);
    };
    std::size_t low = 0;
    std::size_t high = soft_blocks.size();
    while (low < high) {
        const std::size_t middle = low + (high - low) / 2;
        if (break_offset(middle) <= offset)
            low = middle + 1;
        else
            high = middle;
    }
    return offset + static_cast<int>(low);
}

int soft_break_index::text_length() const { return document->characterCount() - 1 - soft_break_count(); }

shown_text_offsets::shown_text_offsets(QPlainTextEdit& shown_in) : QObject(&shown_in), area(shown_in) {}

shown_text_offsets& shown_text_offsets::of(QPlainTextEdit& area) {
    for (QObject* child : area.children()) {
        if (auto* found = dynamic_cast<shown_text_offsets*>(child)) return *found;
    }
    return *new shown_text_offsets(area);
}

const soft_break_index& shown_text_offsets::index() {
    // The document is compared too, should another be shown without a word.
    if (kept == nullptr || indexed != area.document()) {
        indexed = area.document();
        kept = std::make_unique<soft_break_index>(*indexed);
    }
    return *kept;
}

void shown_text_offsets::edited(int from, int chars_added) {
    if (kept != nullptr && indexed == area.document())
        kept->update(from, chars_added);
    else
        forget();
}

void shown_text_offsets::forget() { kept.reset(); }

}  // namespace quillthorn
