// The phrase pass, fast form.
//
// Defined as 299 scans of the text, one per row in row order. Two facts make
// it cheap without changing a single result:
//
// 1. Within a short text, one Aho-Corasick scan tells which rows' keys occur.
//    Rows whose keys do not occur change nothing, so the pass jumps from one
//    occurring row to the next, rescanning only after a row has rewritten the
//    text.
//
// 2. A text falls apart into space-separated words. Keys without a space
//    never reach across a space, so words evolve independently unless a key
//    with a space crosses the single space between two of them. For the key
//    of row r to cross there, the word on the left must, just before row r,
//    end with the part of that key before one of its spaces, and the word on
//    the right must start with the part after the same space. The pass
//    records, with each result, the set of (row, space) pairs for which the
//    text ends with the left part while it is current, and the set for which
//    it starts with the right part (key_parts). Neighbours whose sets meet
//    must be rewritten together, as one group; where no two neighbouring
//    groups' sets meet, the first crossing anywhere is impossible, so the
//    groups' results, joined, equal the whole text's. The pipeline renders
//    each distinct word once on this ground.

#include <algorithm>
#include <array>
#include <bitset>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "engine/alphabet.h"
#include "engine/phrase_pass.h"
#include "engine/translation_dict.h"

namespace quillthorn::detail {
namespace {

// One symbol for each piece byte, in the alphabet's order, and one for every
// other byte, which no key contains.
constexpr int symbol_count = static_cast<int>(alphabet::piece_bytes.size()) + 1;

constexpr std::array<std::uint8_t, 256> symbol_table = [] {
    std::array<std::uint8_t, 256> table{};
    table.fill(static_cast<std::uint8_t>(symbol_count - 1));
    for (std::size_t i = 0; i < alphabet::piece_bytes.size(); ++i)
        table[static_cast<unsigned char>(alphabet::piece_bytes[i])] = static_cast<std::uint8_t>(i);
    return table;
}();

constexpr int symbol_of(char c) noexcept { return symbol_table[static_cast<unsigned char>(c)]; }

// An Aho-Corasick automaton over the keys that can change the text.
struct key_automaton {
    std::vector<std::array<std::uint16_t, symbol_count>> next;
    std::vector<std::vector<std::uint16_t>> rows_ending_here;  // sorted row indices
    std::vector<int> last_row_ending_here;                     // -1 when none

    // The parts on either side of each space of each key that holds one,
    // in row order; bit i of a key_part_set stands for space_parts[i].
    struct space_part {
        int row;
        std::string_view left;
        std::string_view right;
    };
    std::vector<space_part> space_parts;
    // Indices into space_parts by the last byte of the left part, and by the
    // first byte of the right part.
    std::array<std::vector<std::uint8_t>, 256> parts_by_left_end;
    std::array<std::vector<std::uint8_t>, 256> parts_by_right_start;
    // Quick filters: the last one or two bytes of some left part, the first
    // one or two bytes of some right part.
    std::bitset<256> left_tail1, right_head1;
    std::bitset<65536> left_tail2, right_head2;

    key_automaton() {
        std::vector<std::array<std::int32_t, symbol_count>> trie(1);
        trie[0].fill(-1);
        std::vector<std::vector<std::uint16_t>> outputs(1);
        for (std::size_t row = 0; row < translation_dict.size(); ++row) {
            const std::string_view key = translation_dict[row].key;
            if (key == translation_dict[row].value) continue;  // rewrites nothing
            std::size_t state = 0;
            for (char c : key) {
                const int s = symbol_of(c);
                if (trie[state][s] < 0) {
                    trie[state][s] = static_cast<std::int32_t>(trie.size());
                    trie.emplace_back();
                    trie.back().fill(-1);
                    outputs.emplace_back();
                }
                state = static_cast<std::size_t>(trie[state][s]);
            }
            outputs[state].push_back(static_cast<std::uint16_t>(row));
            for (std::size_t space = key.find(' '); space != std::string_view::npos; space = key.find(' ', space + 1)) {
                const std::size_t left_space = key.rfind(' ', space - 1);
                const std::size_t left_begin = left_space == std::string_view::npos ? 0 : left_space + 1;
                const std::size_t right_end = std::min(key.find(' ', space + 1), key.size());
                space_parts.push_back({static_cast<int>(row), key.substr(left_begin, space - left_begin),
                                       key.substr(space + 1, right_end - space - 1)});
            }
        }
        if (space_parts.size() > key_part_set{}.size()) std::abort();  // the table outgrew the bit set
        const auto pair_of = [](char first, char second) {
            return std::size_t{static_cast<unsigned char>(first)} << 8 | static_cast<unsigned char>(second);
        };
        for (const space_part& part : space_parts) {
            if (part.left.size() == 1) left_tail1.set(static_cast<unsigned char>(part.left[0]));
            else left_tail2.set(pair_of(part.left[part.left.size() - 2], part.left.back()));
            if (part.right.size() == 1) right_head1.set(static_cast<unsigned char>(part.right[0]));
            else right_head2.set(pair_of(part.right[0], part.right[1]));
        }
        for (std::size_t i = 0; i < space_parts.size(); ++i) {
            parts_by_left_end[static_cast<unsigned char>(space_parts[i].left.back())].push_back(static_cast<std::uint8_t>(i));
            parts_by_right_start[static_cast<unsigned char>(space_parts[i].right.front())].push_back(static_cast<std::uint8_t>(i));
        }

        // Breadth-first: fill the goto function and merge outputs along
        // failure links.
        const std::size_t states = trie.size();
        next.assign(states, {});
        std::vector<std::size_t> failure(states, 0);
        std::vector<std::size_t> queue;
        for (int s = 0; s < symbol_count; ++s) {
            next[0][s] = static_cast<std::uint16_t>(std::max(trie[0][s], 0));
            if (trie[0][s] > 0) queue.push_back(static_cast<std::size_t>(trie[0][s]));
        }
        for (std::size_t head = 0; head < queue.size(); ++head) {
            const std::size_t state = queue[head];
            const std::size_t fail = failure[state];
            outputs[state].insert(outputs[state].end(), outputs[fail].begin(), outputs[fail].end());
            std::sort(outputs[state].begin(), outputs[state].end());
            for (int s = 0; s < symbol_count; ++s) {
                const std::int32_t child = trie[state][s];
                if (child >= 0) {
                    failure[static_cast<std::size_t>(child)] = next[fail][s];
                    next[state][s] = static_cast<std::uint16_t>(child);
                    queue.push_back(static_cast<std::size_t>(child));
                } else {
                    next[state][s] = next[fail][s];
                }
            }
        }
        rows_ending_here = std::move(outputs);
        last_row_ending_here.resize(states);
        for (std::size_t state = 0; state < states; ++state)
            last_row_ending_here[state] = rows_ending_here[state].empty() ? -1 : rows_ending_here[state].back();
    }

    // The smallest row index >= from whose key occurs in text, or -1.
    [[nodiscard]] int first_row_from(std::string_view text, int from) const noexcept {
        int best = -1;
        std::size_t state = 0;
        for (char c : text) {
            state = next[state][symbol_of(c)];
            if (last_row_ending_here[state] < from) continue;
            for (std::uint16_t row : rows_ending_here[state]) {
                if (row < from) continue;
                if (best < 0 || row < best) best = row;
                break;
            }
            if (best == from) break;
        }
        return best;
    }

    // Records which key parts text ends and starts with, for the spaces of
    // rows first_row to last_row (the rows during which text is current).
    void mark_parts(std::string_view text, int first_row, int last_row, key_part_set& ends,
                    key_part_set& starts) const noexcept {
        if (text.empty()) return;
        const auto byte = [](char c) { return std::size_t{static_cast<unsigned char>(c)}; };
        const std::size_t n = text.size();
        // The parts are listed by their edge byte; most are ruled out by the
        // byte next to it before the whole part is compared.
        if (left_tail1.test(byte(text.back())) || (n >= 2 && left_tail2.test(byte(text[n - 2]) << 8 | byte(text.back())))) {
            for (std::uint8_t i : parts_by_left_end[byte(text.back())]) {
                const space_part& part = space_parts[i];
                const std::size_t m = part.left.size();
                if (m >= 2 && (n < m || text[n - 2] != part.left[m - 2])) continue;
                if (part.row >= first_row && part.row <= last_row && text.ends_with(part.left)) ends.set(i);
            }
        }
        if (right_head1.test(byte(text.front())) || (n >= 2 && right_head2.test(byte(text[0]) << 8 | byte(text[1])))) {
            for (std::uint8_t i : parts_by_right_start[byte(text.front())]) {
                const space_part& part = space_parts[i];
                const std::size_t m = part.right.size();
                if (m >= 2 && (n < m || text[1] != part.right[1])) continue;
                if (part.row >= first_row && part.row <= last_row && text.starts_with(part.right)) starts.set(i);
            }
        }
    }
};

const key_automaton& automaton() {
    static const key_automaton instance;
    return instance;
}

void replace_all(std::string& text, std::string_view key, std::string_view value) {
    std::string out;
    out.reserve(text.size() + value.size());
    std::size_t copied = 0;
    for (std::size_t found = text.find(key); found != std::string::npos; found = text.find(key, copied)) {
        out.append(text, copied, found - copied);
        out.append(value);
        copied = found + key.size();
    }
    out.append(text, copied);
    text = std::move(out);
}

// Runs the exact pass on text. Calls observe(text, first, last) with the
// input and after every rewrite, where rows first to last are those that
// find the text in that state.
template <typename Observer>
std::string run_exact(std::string_view input, Observer observe) {
    const key_automaton& keys = automaton();
    const int last_row = static_cast<int>(translation_dict.size()) - 1;
    std::string text(input);
    int from = 0;
    for (;;) {
        const int row = keys.first_row_from(text, from);
        observe(text, from, row < 0 ? last_row : row);
        if (row < 0) break;
        const translation_entry& entry = translation_dict[static_cast<std::size_t>(row)];
        replace_all(text, entry.key, entry.value);
        from = row + 1;
    }
    return text;
}

}  // namespace

phrased_text apply_phrases_with_parts(std::string_view text) {
    const key_automaton& keys = automaton();
    phrased_text phrased;
    phrased.text = run_exact(text, [&](const std::string& state, int first_row, int last_row) {
        keys.mark_parts(state, first_row, last_row, phrased.parts.ends, phrased.parts.starts);
    });
    return phrased;
}

}  // namespace quillthorn::detail
