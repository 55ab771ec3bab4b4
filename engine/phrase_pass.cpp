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
#include "engine/zeroed_memory.h"

namespace quillthorn::detail {
namespace {

constexpr std::size_t symbol_count = key_symbol::count;

constexpr std::size_t symbol_of(char c) noexcept { return key_symbol::of(c); }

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
        // The goto rows of the automaton and of both part tries, those of
        // the tries' walks (at most two a node), and a few small arrays for
        // each state, with room for the vectors' alignment.
        const std::size_t states = changing_key_bytes() + 1;
        const std::size_t row = sizeof(std::array<std::uint16_t, symbol_count>);
        const std::size_t bytes = states * (7 * row + 4 * sizeof(key_part_set) + 64) + 4096;
        return std::max(bytes, large_page_size);
    }

    zeroed_memory block_;
    std::pmr::monotonic_buffer_resource pool_;
};

// An Aho-Corasick automaton over the keys that can change the text.
struct key_automaton {
    table_memory memory;  // first: the tables below live in it
    std::pmr::memory_resource* tables = memory.resource();

    // The goto function, failure links folded in: a row of symbol_count
    // moves for each state, all in one array. While the keys are added it is
    // the trie, where a move holds the child's number and 0 marks no child
    // (the start state is no child). Once built, a move holds where the row
    // of the state it leads to starts, in steps of four moves (so that a scan
    // finds the next move with one multiply-add, which the processor does as
    // it addresses memory, rather than with a multiplication that the scan
    // waits for at every byte), and key_ends where a key ends at that state
    // (its own, or one down its failure links), so that a scan learns it
    // without a second lookup.
    static_assert(symbol_count % key_scan::key_row_scale == 0);
    static constexpr std::size_t row_step = symbol_count / key_scan::key_row_scale;
    static constexpr std::uint16_t key_ends = key_scan::key_ends;
    static constexpr std::uint16_t state_bits = key_ends - 1;
    static constexpr std::size_t most_states = state_bits / row_step + 1;
    std::pmr::vector<std::uint16_t> next = std::pmr::vector<std::uint16_t>(symbol_count, 0, tables);
    // For each state: the row whose key ends there (-1: none); the next
    // state down its failure links where a key ends (0: none); and the
    // last row among all the keys that end at it, its own and theirs.
    std::pmr::vector<int> own_row{1, -1, tables};
    std::pmr::vector<std::uint16_t> key_link{1, 0, tables};
    std::pmr::vector<int> last_row_ending_here{1, -1, tables};

    // The parts on either side of each space of each key that holds one,
    // in row order; bit i of a key_part_set stands for space_parts[i].
    struct space_part {
        int row;
        std::string_view left;
        std::string_view right;
    };
    std::vector<space_part> space_parts;
    // The parts of the keys of rows r and later.
    std::array<key_part_set, translation_dict_size + 1> parts_from_row{};

    // Part texts in a trie, read from one end of a text: the left parts from
    // the end backwards, the right parts from the start. A node holds the
    // parts whose text ends there (one text may stand at several spaces).
    struct part_trie {
        // Room for nodes as many as the bytes of the parts, so that the
        // nodes are not copied as they are added.
        part_trie(std::pmr::memory_resource* tables, std::size_t bytes) : next(tables), parts_here(tables) {
            next.reserve(bytes + 1);
            parts_here.reserve(bytes + 1);
            next.emplace_back();
            parts_here.emplace_back();
        }

        std::pmr::vector<std::array<std::uint16_t, symbol_count>> next;  // 0: no child (the root is none)
        std::pmr::vector<key_part_set> parts_here;

        template <typename Iterator>
        void add(Iterator first, Iterator last, std::size_t index) {
            std::size_t node = 0;
            for (; first != last; ++first) {
                const char c = *first;
                const std::size_t s = symbol_of(c);
                if (next[node][s] == 0) {
                    next[node][s] = static_cast<std::uint16_t>(next.size());
                    next.emplace_back();
                    parts_here.emplace_back();
                }
                node = next[node][s];
            }
            parts_here[node].set(index);
        }

        // The same walk as a machine that never stops, for a scan that takes
        // one step of it with each byte, beside other work, and asks what it
        // found only at the end. Its states are the nodes, and one stop state
        // for each set of parts that a walk can have found when it leaves
        // the trie: the stop state keeps that set and moves only to itself.
        // A move is where the next state's row starts in `moves`.
        std::pmr::vector<std::uint16_t> moves{next.get_allocator()};
        std::pmr::vector<key_part_set> found_in{next.get_allocator()};  // by state

        // Builds moves and found_in, once every part is added.
        void build_walk() {
            const std::size_t nodes = next.size();
            // What the walk has found on reaching each node: its parent's
            // set and its own parts (a child is numbered after its parent).
            found_in.assign(nodes, key_part_set{});
            for (std::size_t node = 0; node < nodes; ++node)
                for (const std::uint16_t child : next[node])
                    if (child != 0) found_in[child] = found_in[node] | parts_here[child];
            // A stop state for each distinct set.
            std::pmr::vector<std::uint16_t> stop_of(nodes, 0, next.get_allocator());
            for (std::size_t node = 0; node < nodes; ++node) {
                std::size_t stop = nodes;
                while (stop < found_in.size() && found_in[stop] != found_in[node]) ++stop;
                if (stop == found_in.size()) found_in.push_back(found_in[node]);
                stop_of[node] = static_cast<std::uint16_t>(stop);
            }
            if (found_in.size() * symbol_count > 0xFFFF) std::abort();  // the walk outgrew its moves' room
            moves.assign(found_in.size() * symbol_count, 0);
            for (std::size_t state = 0; state < found_in.size(); ++state) {
                for (std::size_t s = 0; s < symbol_count; ++s) {
                    std::size_t to = state;  // a stop state stays
                    if (state < nodes) to = next[state][s] != 0 ? next[state][s] : stop_of[state];
                    moves[state * symbol_count + s] = static_cast<std::uint16_t>(to * symbol_count);
                }
            }
        }

        [[nodiscard]] const key_part_set& found_at(std::size_t at) const noexcept {
            return found_in[at / symbol_count];
        }

        // The parts that the characters from first to last begin with: the
        // same walk, which stops where the trie ends, as a long text leaves
        // it within a few bytes.
        template <typename Iterator>
        [[nodiscard]] const key_part_set& starting(Iterator first, Iterator last) const noexcept {
            const std::size_t first_stop = next.size() * symbol_count;
            std::size_t at = 0;
            for (; first != last && at < first_stop; ++first) at = moves[at + symbol_of(*first)];
            return found_at(at);
        }
    };
    part_trie left_parts{tables, changing_key_bytes()};   // backwards
    part_trie right_parts{tables, changing_key_bytes()};  // forwards

    key_automaton() {
        // At most a state for each byte of the keys: reserved, so that the
        // states are not copied as they are added.
        const std::size_t key_bytes = changing_key_bytes() + 1;
        next.reserve(key_bytes * symbol_count);
        own_row.reserve(key_bytes);
        // The trie is built a byte at a time across all keys, their first
        // bytes, then their second ones, and so on: its states are numbered
        // breadth-first as they are made. The states near the start, which
        // nearly every text visits, then lie together, in memory that stays
        // in cache between words.
        std::pmr::vector<std::size_t> rows(tables);    // the keys that change the text
        std::pmr::vector<std::uint16_t> at(tables);    // the state each has reached
        std::size_t longest = 0;
        for (std::size_t row = 0; row < translation_dict.size(); ++row) {
            const std::string_view key = translation_dict[row].key;
            if (key == translation_dict[row].value) continue;  // rewrites nothing
            rows.push_back(row);
            longest = std::max(longest, key.size());
            for (std::size_t space = key.find(' '); space != std::string_view::npos; space = key.find(' ', space + 1)) {
                const std::size_t left_space = key.rfind(' ', space - 1);
                const std::size_t left_begin = left_space == std::string_view::npos ? 0 : left_space + 1;
                const std::size_t right_end = std::min(key.find(' ', space + 1), key.size());
                space_parts.push_back({static_cast<int>(row), key.substr(left_begin, space - left_begin),
                                       key.substr(space + 1, right_end - space - 1)});
            }
        }
        at.assign(rows.size(), 0);
        for (std::size_t depth = 0; depth < longest; ++depth) {
            for (std::size_t i = 0; i < rows.size(); ++i) {
                const std::string_view key = translation_dict[rows[i]].key;
                if (depth >= key.size()) continue;
                const std::size_t move = at[i] * symbol_count + symbol_of(key[depth]);
                if (next[move] == 0) {
                    const std::size_t state = state_count();
                    if (state == most_states) std::abort();  // the table outgrew the moves' room
                    next.resize(next.size() + symbol_count);
                    own_row.push_back(-1);
                    next[move] = static_cast<std::uint16_t>(state);
                }
                at[i] = next[move];
                if (depth + 1 == key.size()) own_row[at[i]] = static_cast<int>(rows[i]);
            }
        }
        if (space_parts.size() > key_part_set{}.size()) std::abort();  // the table outgrew the part sets
        for (std::size_t i = 0; i < space_parts.size(); ++i) {
            const space_part& part = space_parts[i];
            if (part.left.empty() || part.right.empty()) std::abort();  // no key holds two spaces in a row
            left_parts.add(part.left.rbegin(), part.left.rend(), i);
            right_parts.add(part.right.begin(), part.right.end(), i);
        }
        left_parts.build_walk();
        right_parts.build_walk();
        for (std::size_t row = translation_dict_size, part = space_parts.size(); row-- > 0;) {
            parts_from_row[row] = parts_from_row[row + 1];
            for (; part > 0 && static_cast<std::size_t>(space_parts[part - 1].row) == row; --part)
                parts_from_row[row].set(part - 1);
        }

        // Breadth-first, so that a state's failure state is done before it:
        // fill in the goto function, and link the keys ending at each state.
        const std::size_t states = state_count();
        std::pmr::vector<std::uint16_t> failure(states, 0, tables);
        key_link.assign(states, 0);
        last_row_ending_here.assign(states, -1);
        std::pmr::vector<std::uint16_t> queue(tables);
        queue.reserve(states);
        queue.push_back(0);
        for (std::size_t head = 0; head < queue.size(); ++head) {
            const std::size_t state = queue[head];
            const std::size_t fail = failure[state];
            if (state != 0) {
                key_link[state] = own_row[fail] >= 0 ? static_cast<std::uint16_t>(fail) : key_link[fail];
                last_row_ending_here[state] = std::max(own_row[state], last_row_ending_here[fail]);
            }
            std::uint16_t* const children = next.data() + state * symbol_count;
            if (state == 0) {
                for (std::size_t s = 0; s < symbol_count; ++s)
                    if (children[s] != 0) queue.push_back(children[s]);
                continue;
            }
            const std::uint16_t* const fail_children = next.data() + fail * symbol_count;
            for (std::size_t s = 0; s < symbol_count; ++s) {
                if (children[s] != 0) {
                    failure[children[s]] = fail_children[s];
                    queue.push_back(children[s]);
                } else {
                    children[s] = fail_children[s];
                }
            }
        }
        for (std::uint16_t& move : next) {
            const std::size_t state = move;
            move = static_cast<std::uint16_t>(state * row_step | (last_row_ending_here[state] >= 0 ? key_ends : 0));
        }
    }

    [[nodiscard]] std::size_t state_count() const noexcept { return next.size() / symbol_count; }

    // The move on c from the state whose row starts at at (in steps).
    [[nodiscard]] std::uint16_t move_on(std::size_t at, char c) const noexcept {
        return next[at * key_scan::key_row_scale + symbol_of(c)];
    }

    // The smallest row index >= from whose key occurs in text, or -1.
    [[nodiscard]] int first_row_from(std::string_view text, int from) const noexcept {
        int best = -1;
        std::size_t at = 0;
        for (char c : text) {
            const std::uint16_t move = move_on(at, c);
            at = move & state_bits;
            if ((move & key_ends) == 0) continue;
            const std::size_t state = at / row_step;
            if (last_row_ending_here[state] < from) continue;
            for (std::size_t t = own_row[state] >= 0 ? state : key_link[state]; t != 0; t = key_link[t]) {
                const int row = own_row[t];
                if (row >= from && (best < 0 || row < best)) best = row;
            }
            if (best == from) break;
        }
        return best;
    }

    // Records which key parts text ends and starts with, for the spaces of
    // rows first_row to last_row (the rows during which text is current).
    void mark_parts(std::string_view text, int first_row, int last_row, key_part_set& ends,
                    key_part_set& starts) const noexcept {
        const key_part_set rows = parts_from_row[static_cast<std::size_t>(first_row)] &
                                  ~parts_from_row[static_cast<std::size_t>(last_row) + 1];
        ends |= left_parts.starting(text.rbegin(), text.rend()) & rows;
        starts |= right_parts.starting(text.begin(), text.end()) & rows;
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

const key_scan::tables& key_scan::scan_tables() noexcept {
    static const tables instance = [] {
        const key_automaton& keys = automaton();
        return tables{keys.next.data(), keys.left_parts.moves.data(), keys.right_parts.moves.data(),
                      keys.left_parts.found_in.data(), keys.right_parts.found_in.data()};
    }();
    return instance;
}

// Most words the stream meets for the first time take this way, so it reads
// the text once, without a branch that depends on the text, and asks only at
// the end whether a key occurred (which few words hold).
std::optional<key_parts> key_parts_if_no_key(std::string_view text) {
    key_scan scan;
    const std::size_t n = text.size();
    for (std::size_t i = 0; i < n; ++i) scan.step(text[i], text[n - 1 - i]);
    if (scan.key_seen()) return std::nullopt;
    return scan.parts();
}

phrased_text apply_phrases_with_parts(std::string_view text) {
    const key_automaton& keys = automaton();
    phrased_text phrased;
    phrased.text = run_exact(text, [&](const std::string& state, int first_row, int last_row) {
        keys.mark_parts(state, first_row, last_row, phrased.parts.ends, phrased.parts.starts);
    });
    return phrased;
}

}  // namespace quillthorn::detail
