/*
 * Rebuilds the sorted list in one pass for each edit: ranges before it stay, removed positions
 * drop out, later ones shift, and the added range goes in by order.
 */
#include "window/inserted_ranges.h"

#include <algorithm>

namespace quillthorn {

void inserted_ranges::edited(int from, int removed, int added) {
    const int to = from + removed;
    std::vector<std::pair<int, int>> in_step;
    in_step.reserve(kept.size() + 2);
    const auto add = [&in_step](int start, int end) {
        // Ranges that touch are one.
        if (!in_step.empty() && in_step.back().second >= start)
            in_step.back().second = std::max(in_step.back().second, end);
        else
            in_step.emplace_back(start, end);
    };
    // A pure deletion has no range to place.
    bool added_yet = added == 0;
    for (const auto& [start, end] : kept) {
        if (!added_yet && start >= from) {
            add(from, from + added);
            added_yet = true;
        }
        if (end <= from) {
            add(start, end);
            continue;
        }
        if (start < from) add(start, from);
        if (end > to) {
            if (!added_yet) {
                add(from, from + added);
                added_yet = true;
            }
            // With {4, 9} kept, edited(6, 1, 3) adds {4, 6}, {6, 9} and {9, 11}, which join as {4,
            // 11}.
            add(std::max(start, to) - removed + added, end - removed + added);
        }
    }
    // No kept range starts at or after the edit or outlasts it, so the insertion goes last.
    if (!added_yet) add(from, from + added);
    kept = std::move(in_step);
}

void inserted_ranges::clear() { kept.clear(); }

}  // namespace quillthorn
