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
#include <memory_resource>
#include <optional>
#include <string>
#include <vector>

#include "engine/alphabet.h"
#include "engine/phrase_pass.h"
#include "engine/translation_dict.h"
#include "engine/large_pages.h"
#include "engine/zeroed_memory.h"

namespace quillthorn::detail {
namespace {

// The symbols the automaton and the part tries read a text in: one for each
// piece byte, in the alphabet's order, and one for every other byte, which
// no key contains.
constexpr std::size_t symbol_count = alphabet::piece_bytes.size() + 1;

constexpr std::array<std::uint8_t, 256> symbol_table = [] {
    std::array<std::uint8_t, 256> table{};
    table.fill(static_cast<std::uint8_t>(symbol_count - 1));
    for (std::size_t i = 0; i < alphabet::piece_bytes.size(); ++i)
        table[static_cast<unsigned char>(alphabet::piece_bytes[i])] = static_cast<std::uint8_t>(i);
    return table;
}();

constexpr std::size_t symbol_of(char c) noexcept { return symbol_table[static_cast<unsigned char>(c)]; }

// The bytes of the keys that can change the text: a bound on the states of
// the automaton and of the part tries below.
std::size_t changing_key_bytes() noexcept {
    std::size_t bytes = 0;
    for (const translation_entry& entry : translation_dict)
        if (entry.key != entry.value) bytes += entry.key.size();
    return bytes;
}

// Where the automaton keeps its tables: fresh memory, of which a few hundred
// KiB are touched as it is built at start-up. Taken a 4 KiB page at a time,
// that is a hundred page faults, which on a virtual machine can cost more
// than the text's rendering; so the tables lie in one block, in one large
// page where the system has them. (Should the bound ever fall short, the
// rest comes from the heap.)
class table_memory {
public:
    table_memory() : block_(size()), pool_(block_.data(), size()) {}
    [[nodiscard]] std::pmr::memory_resource* resource() noexcept { return &pool_; }

private:
    static std::size_t size() noexcept {
        // The goto rows of the automaton and of both part tries, and a few
        // small arrays for each state, with room for the vectors' alignment.
        const std::size_t states = changing_key_bytes() + 1;
        const std::size_t row = sizeof(std::array<std::uint16_t, symbol_count>);
        const std::size_t bytes = states * (3 * row + 2 * sizeof(key_part_set) + 64) + 4096;
        return std::max(bytes, large_page_size);
    }

    zeroed_memory block_;
    std::pmr::monotonic_buffer_resource pool_;
};

// The parts on either side of a space of a key, with the key's row.
struct space_part {
    int row;
    std::string_view left;
    std::string_view right;
};

// Part texts in a trie, read from one end of a text: the left parts from the
// end backwards, the right parts from the start. A node holds the parts
// whose text ends there (one text may stand at several spaces), and, once
// every part is added, also those of the nodes above it: what a walk has
// found on reaching it.
class part_trie {
public:
    // Room for nodes as many as the bytes of the parts, so that the nodes
    // are not copied as they are added.
    part_trie(std::pmr::memory_resource* tables, std::size_t bytes) : next_(tables), found_(tables) {
        next_.reserve(bytes + 1);
        found_.reserve(bytes + 1);
        next_.emplace_back();
        found_.emplace_back();
    }

    template <typename Iterator>
    void add(Iterator first, Iterator last, std::size_t index) {
        std::size_t node = 0;
        for (; first != last; ++first) {
            const std::size_t s = symbol_of(*first);
            if (next_[node][s] == 0) {
                next_[node][s] = static_cast<std::uint16_t>(next_.size());
                next_.emplace_back();
                found_.emplace_back();
            }
            node = next_[node][s];
        }
        found_[node].set(index);
    }

    // Once every part is added: each node takes its parent's parts too (a
    // child is numbered after its parent).
    void finish() {
        for (std::size_t node = 0; node < next_.size(); ++node)
            for (const std::uint16_t child : next_[node])
                if (child != 0) found_[child] |= found_[node];
    }

    // The parts that the characters from first to last begin with. A long
    // text leaves the trie within a few bytes.
    template <typename Iterator>
    [[nodiscard]] const key_part_set& starting(Iterator first, Iterator last) const noexcept {
        std::size_t node = 0;
        for (; first != last; ++first) {
            const std::uint16_t child = next_[node][symbol_of(*first)];
            if (child == 0) break;
            node = child;
        }
        return found_[node];
    }

private:
    std::pmr::vector<std::array<std::uint16_t, symbol_count>> next_;  // 0: no child (the root is none)
    std::pmr::vector<key_part_set> found_;
};

// An Aho-Corasick automaton over the keys that can change the text, with
// the key parts of the keys that hold a space.
class key_automaton {
public:
    key_automaton() {
        add_keys_breadth_first();
        add_key_parts();
        link_failures();
        encode_moves();
    }

    // The smallest row index >= from whose key occurs in text, or -1.
    [[nodiscard]] int first_row_from(std::string_view text, int from) const noexcept {
        int best = -1;
        std::size_t at = 0;
        for (const char c : text) {
            const std::uint16_t move = move_on(at, c);
            at = move & state_bits;
            if ((move & key_ends) == 0) continue;
            const std::size_t state = at / row_step;
            if (last_row_ending_here_[state] < from) continue;
            for (std::size_t t = own_row_[state] >= 0 ? state : key_link_[state]; t != 0; t = key_link_[t]) {
                const int row = own_row_[t];
                if (row >= from && (best < 0 || row < best)) best = row;
            }
            if (best == from) break;
        }
        return best;
    }

    // Whether a key that changes the text occurs in it.
    [[nodiscard]] bool holds_key(std::string_view text) const noexcept {
        std::size_t at = 0;
        for (const char c : text) {
            const std::uint16_t move = move_on(at, c);
            if ((move & key_ends) != 0) return true;
            at = move & state_bits;
        }
        return false;
    }

    // Records which key parts text ends and starts with, for the spaces of
    // rows first_row to last_row (the rows during which text is current).
    void mark_parts(std::string_view text, int first_row, int last_row, key_parts& parts) const noexcept {
        const key_part_set rows = parts_from_row_[static_cast<std::size_t>(first_row)] &
                                  ~parts_from_row_[static_cast<std::size_t>(last_row) + 1];
        parts.ends |= left_parts_.starting(text.rbegin(), text.rend()) & rows;
        parts.starts |= right_parts_.starting(text.begin(), text.end()) & rows;
    }

private:
    // A move, once the automaton is built: where the row of the state it
    // leads to starts, in steps of row_scale moves (so that a scan finds the
    // next move with one multiply-add, which the processor does as it
    // addresses memory, rather than with a multiplication that the scan
    // waits for at every byte), and key_ends where a key ends at that state
    // (its own, or one down its failure links), so that a scan learns it
    // without a second lookup.
    static constexpr std::size_t row_scale = 4;
    static_assert(symbol_count % row_scale == 0);
    static constexpr std::size_t row_step = symbol_count / row_scale;
    static constexpr std::uint16_t key_ends = 0x8000;
    static constexpr std::uint16_t state_bits = key_ends - 1;
    static constexpr std::size_t most_states = state_bits / row_step + 1;

    [[nodiscard]] std::size_t state_count() const noexcept { return next_.size() / symbol_count; }

    // The move on c from the state whose row starts at at (in steps).
    [[nodiscard]] std::uint16_t move_on(std::size_t at, char c) const noexcept {
        return next_[at * row_scale + symbol_of(c)];
    }

    // The trie of the keys that change the text, built a byte at a time
    // across all keys, their first bytes, then their second ones, and so on:
    // its states are numbered breadth-first as they are made. The states
    // near the start, which nearly every text visits, then lie together, in
    // memory that stays in cache between words. A move holds the child's
    // number, and 0 marks no child (the start state is no child).
    void add_keys_breadth_first() {
        // At most a state for each byte of the keys: reserved, so that the
        // states are not copied as they are added.
        const std::size_t key_bytes = changing_key_bytes() + 1;
        next_.reserve(key_bytes * symbol_count);
        own_row_.reserve(key_bytes);
        std::pmr::vector<std::size_t> rows(tables_);  // the keys that change the text
        std::size_t longest = 0;
        for (std::size_t row = 0; row < translation_dict.size(); ++row) {
            if (translation_dict[row].key == translation_dict[row].value) continue;  // rewrites nothing
            rows.push_back(row);
            longest = std::max(longest, translation_dict[row].key.size());
        }
        std::pmr::vector<std::uint16_t> at(rows.size(), 0, tables_);  // the state each key has reached
        for (std::size_t depth = 0; depth < longest; ++depth) {
            for (std::size_t i = 0; i < rows.size(); ++i) {
                const std::string_view key = translation_dict[rows[i]].key;
                if (depth >= key.size()) continue;
                const std::size_t move = at[i] * symbol_count + symbol_of(key[depth]);
                if (next_[move] == 0) {
                    const std::size_t state = state_count();
                    if (state == most_states) std::abort();  // the table outgrew the moves' room
                    next_.resize(next_.size() + symbol_count);
                    own_row_.push_back(-1);
                    next_[move] = static_cast<std::uint16_t>(state);
                }
                at[i] = next_[move];
                if (depth + 1 == key.size()) own_row_[at[i]] = static_cast<int>(rows[i]);
            }
        }
    }

    // The parts on either side of each space of each key that holds one, in
    // row order (bit i of a key_part_set stands for the i-th), in the two
    // tries; and for each row, the parts of the keys of it and later rows.
    void add_key_parts() {
        std::vector<space_part> space_parts;
        for (std::size_t row = 0; row < translation_dict.size(); ++row) {
            const std::string_view key = translation_dict[row].key;
            if (key == translation_dict[row].value) continue;
            for (std::size_t space = key.find(' '); space != std::string_view::npos; space = key.find(' ', space + 1)) {
                const std::size_t left_space = key.rfind(' ', space - 1);
                const std::size_t left_begin = left_space == std::string_view::npos ? 0 : left_space + 1;
                const std::size_t right_end = std::min(key.find(' ', space + 1), key.size());
                space_parts.push_back({static_cast<int>(row), key.substr(left_begin, space - left_begin),
                                       key.substr(space + 1, right_end - space - 1)});
            }
        }
        if (space_parts.size() > key_part_set{}.size()) std::abort();  // the table outgrew the part sets
        for (std::size_t i = 0; i < space_parts.size(); ++i) {
            const space_part& part = space_parts[i];
            if (part.left.empty() || part.right.empty()) std::abort();  // no key holds two spaces in a row
            left_parts_.add(part.left.rbegin(), part.left.rend(), i);
            right_parts_.add(part.right.begin(), part.right.end(), i);
        }
        left_parts_.finish();
        right_parts_.finish();
        for (std::size_t row = translation_dict_size, part = space_parts.size(); row-- > 0;) {
            parts_from_row_[row] = parts_from_row_[row + 1];
            for (; part > 0 && static_cast<std::size_t>(space_parts[part - 1].row) == row; --part)
                parts_from_row_[row].set(part - 1);
        }
    }

    // Breadth-first, so that a state's failure state is done before it: fill
    // in the goto function with the failure links folded in, and link the
    // keys ending at each state.
    void link_failures() {
        const std::size_t states = state_count();
        std::pmr::vector<std::uint16_t> failure(states, 0, tables_);
        key_link_.assign(states, 0);
        last_row_ending_here_.assign(states, -1);
        std::pmr::vector<std::uint16_t> queue(tables_);
        queue.reserve(states);
        queue.push_back(0);
        for (std::size_t head = 0; head < queue.size(); ++head) {
            const std::size_t state = queue[head];
            const std::size_t fail = failure[state];
            if (state != 0) {
                key_link_[state] = own_row_[fail] >= 0 ? static_cast<std::uint16_t>(fail) : key_link_[fail];
                last_row_ending_here_[state] = std::max(own_row_[state], last_row_ending_here_[fail]);
            }
            std::uint16_t* const children = next_.data() + state * symbol_count;
            const std::uint16_t* const fail_children = next_.data() + fail * symbol_count;
            for (std::size_t s = 0; s < symbol_count; ++s) {
                if (children[s] != 0) {
                    if (state != 0) failure[children[s]] = fail_children[s];
                    queue.push_back(children[s]);
                } else if (state != 0) {
                    children[s] = fail_children[s];
                }
            }
        }
    }

    // Each move from a state's number to where its row starts, with key_ends.
    void encode_moves() {
        for (std::uint16_t& move : next_) {
            const std::size_t state = move;
            move = static_cast<std::uint16_t>(state * row_step | (last_row_ending_here_[state] >= 0 ? key_ends : 0));
        }
    }

    table_memory memory_;  // first: the tables below live in it
    std::pmr::memory_resource* tables_ = memory_.resource();

    // The goto function: a row of symbol_count moves for each state, all in
    // one array.
    std::pmr::vector<std::uint16_t> next_ = std::pmr::vector<std::uint16_t>(symbol_count, 0, tables_);
    // For each state: the row whose key ends there (-1: none); the next
    // state down its failure links where a key ends (0: none); and the last
    // row among all the keys that end at it, its own and theirs.
    std::pmr::vector<int> own_row_{1, -1, tables_};
    std::pmr::vector<std::uint16_t> key_link_{tables_};
    std::pmr::vector<int> last_row_ending_here_{tables_};

    part_trie left_parts_{tables_, changing_key_bytes()};   // backwards
    part_trie right_parts_{tables_, changing_key_bytes()};  // forwards
    // The parts of the keys of rows r and later.
    std::array<key_part_set, translation_dict_size + 1> parts_from_row_{};
};

// Built once, on first use; most words ask for it, so the check that it is
// built is kept small enough to be inlined where they do.
const key_automaton* build_automaton() {
    static const key_automaton instance;
    return &instance;
}

const key_automaton& automaton() {
    static const key_automaton* const instance = build_automaton();
    return *instance;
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

}  // namespace

std::optional<key_parts> key_parts_if_no_key(std::string_view text) {
    const key_automaton& keys = automaton();
    if (keys.holds_key(text)) return std::nullopt;
    key_parts parts;
    keys.mark_parts(text, 0, static_cast<int>(translation_dict.size()) - 1, parts);
    return parts;
}

// The rows in order, jumping from one that occurs to the next, with the key
// parts of the text in each state it passes through.
phrased_text apply_phrases_with_parts(std::string_view input) {
    const key_automaton& keys = automaton();
    const int last_row = static_cast<int>(translation_dict.size()) - 1;
    phrased_text phrased{std::string(input), {}};
    for (int from = 0;;) {
        const int row = keys.first_row_from(phrased.text, from);
        keys.mark_parts(phrased.text, from, row < 0 ? last_row : row, phrased.parts);
        if (row < 0) break;
        const translation_entry& entry = translation_dict[static_cast<std::size_t>(row)];
        replace_all(phrased.text, entry.key, entry.value);
        from = row + 1;
    }
    return phrased;
}

}  // namespace quillthorn::detail
