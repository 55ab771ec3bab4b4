// The phrase pass, fast form.
//
// Defined as 299 scans of the text, one per row in row order. Two facts make
// it cheap without changing a single result:
//
// 1. Within a short text, one Aho-Corasick scan tells which rows' keys occur.
//    Rows whose keys do not occur change nothing, so the pass jumps from one
//    occurring row to the next, rescanning only after a row has rewritten the
//    text (apply_phrases_direct).
//
// 2. A piece falls apart into space-separated words. Keys without a space
//    never reach across a space, so words evolve independently unless a key
//    with a space crosses the single space between two of them. For that, the
//    word on the left must at some moment end with the part of such a key
//    before one of its spaces, and the word on the right must start with the
//    part after it. Each word's result is computed once (memo) together with
//    two flags that over-approximate exactly that; neighbours whose flags
//    meet are merged into one group and rewritten together, until no two
//    neighbouring groups can interact. The first crossing anywhere would need
//    flags that meet, so the groups' results, joined, equal the whole
//    piece's.

#include <algorithm>
#include <array>
#include <cstdint>
#include <unordered_map>
#include <vector>

#include "engine/passes.h"
#include "engine/translation_dict.h"

namespace quillthorn::detail {
namespace {

// A-Z, a-z, space, apostrophe, question mark, and one symbol for every other
// byte, which no key contains.
constexpr int symbol_count = 56;

constexpr std::array<std::uint8_t, 256> symbol_table = [] {
    std::array<std::uint8_t, 256> table{};
    table.fill(55);
    for (int c = 'A'; c <= 'Z'; ++c) table[static_cast<std::size_t>(c)] = static_cast<std::uint8_t>(c - 'A');
    for (int c = 'a'; c <= 'z'; ++c) table[static_cast<std::size_t>(c)] = static_cast<std::uint8_t>(26 + c - 'a');
    table[' '] = 52;
    table['\''] = 53;
    table['?'] = 54;
    return table;
}();

constexpr int symbol_of(char c) noexcept { return symbol_table[static_cast<unsigned char>(c)]; }

struct key_automaton {
    std::vector<std::array<std::uint16_t, symbol_count>> next;
    std::vector<std::vector<std::uint16_t>> rows_ending_here;  // sorted row indices
    std::vector<int> last_row_ending_here;                     // -1 when none

    // Left and right parts around each space of every key that holds one.
    std::vector<std::string_view> left_parts;
    std::vector<std::string_view> right_parts;

    key_automaton() {
        std::vector<std::vector<std::uint16_t>> outputs(1);
        std::vector<std::array<std::int32_t, symbol_count>> trie(1);
        trie[0].fill(-1);
        for (std::size_t row = 0; row < translation_dict.size(); ++row) {
            const translation_entry& entry = translation_dict[row];
            if (entry.key == entry.value) continue;  // rewrites nothing
            std::size_t state = 0;
            for (char c : entry.key) {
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
            add_space_parts(entry.key);
        }
        // Breadth-first: fill the goto function and merge outputs along
        // failure links.
        const std::size_t states = trie.size();
        next.assign(states, {});
        std::vector<std::size_t> failure(states, 0);
        std::vector<std::size_t> queue;
        for (int s = 0; s < symbol_count; ++s) {
            if (trie[0][s] >= 0) {
                next[0][s] = static_cast<std::uint16_t>(trie[0][s]);
                queue.push_back(static_cast<std::size_t>(trie[0][s]));
            } else {
                next[0][s] = 0;
            }
        }
        for (std::size_t head = 0; head < queue.size(); ++head) {
            const std::size_t state = queue[head];
            auto& out = outputs[state];
            const auto& inherited = outputs[failure[state]];
            out.insert(out.end(), inherited.begin(), inherited.end());
            std::sort(out.begin(), out.end());
            for (int s = 0; s < symbol_count; ++s) {
                const std::int32_t child = trie[state][s];
                if (child >= 0) {
                    failure[static_cast<std::size_t>(child)] = next[failure[state]][s];
                    next[state][s] = static_cast<std::uint16_t>(child);
                    queue.push_back(static_cast<std::size_t>(child));
                } else {
                    next[state][s] = next[failure[state]][s];
                }
            }
        }
        rows_ending_here = std::move(outputs);
        last_row_ending_here.resize(states);
        for (std::size_t state = 0; state < states; ++state)
            last_row_ending_here[state] = rows_ending_here[state].empty() ? -1 : rows_ending_here[state].back();
    }

    void add_space_parts(std::string_view key) {
        for (std::size_t space = key.find(' '); space != std::string_view::npos; space = key.find(' ', space + 1)) {
            const std::size_t left_start = key.rfind(' ', space - 1);
            const std::size_t begin = left_start == std::string_view::npos ? 0 : left_start + 1;
            const std::size_t right_end = std::min(key.find(' ', space + 1), key.size());
            add_unique(left_parts, key.substr(begin, space - begin));
            add_unique(right_parts, key.substr(space + 1, right_end - space - 1));
        }
    }

    static void add_unique(std::vector<std::string_view>& parts, std::string_view part) {
        if (std::find(parts.begin(), parts.end(), part) == parts.end()) parts.push_back(part);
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

    [[nodiscard]] bool ends_with_left_part(std::string_view text) const noexcept {
        return std::any_of(left_parts.begin(), left_parts.end(),
                           [&](std::string_view part) { return text.ends_with(part); });
    }

    [[nodiscard]] bool starts_with_right_part(std::string_view text) const noexcept {
        return std::any_of(right_parts.begin(), right_parts.end(),
                           [&](std::string_view part) { return text.starts_with(part); });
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

// Runs the exact pass on text, calling observe(text) on the input and after
// every rewrite.
template <typename Observer>
std::string run_exact(std::string_view input, Observer observe) {
    const key_automaton& keys = automaton();
    std::string text(input);
    observe(text);
    for (int row = keys.first_row_from(text, 0); row >= 0; row = keys.first_row_from(text, row + 1)) {
        const translation_entry& entry = translation_dict[static_cast<std::size_t>(row)];
        replace_all(text, entry.key, entry.value);
        observe(text);
    }
    return text;
}

struct memo_entry {
    std::string result;
    bool may_end_a_key_part = false;    // some state ends with a left part
    bool may_start_a_key_part = false;  // some state starts with a right part
};

struct string_hash {
    using is_transparent = void;
    std::size_t operator()(std::string_view text) const noexcept { return std::hash<std::string_view>{}(text); }
};

}  // namespace

class phrase_memo {
public:
    const memo_entry& get(std::string_view text) {
        if (auto found = entries_.find(text); found != entries_.end()) return found->second;
        const key_automaton& keys = automaton();
        memo_entry entry;
        entry.result = run_exact(text, [&](const std::string& state) {
            entry.may_end_a_key_part = entry.may_end_a_key_part || keys.ends_with_left_part(state);
            entry.may_start_a_key_part = entry.may_start_a_key_part || keys.starts_with_right_part(state);
        });
        return entries_.emplace(std::string(text), std::move(entry)).first->second;
    }

    // Keeps memory bounded on endless streams of new words. Called between
    // pieces only, since references into the memo live for one piece.
    void trim() {
        if (entries_.size() > max_entries) entries_.clear();
    }

    struct group {
        std::size_t begin;  // byte range of the group's words in the piece
        std::size_t end;
        const memo_entry* entry;
    };
    std::vector<group> groups;  // scratch for apply_phrases, reused

private:
    static constexpr std::size_t max_entries = 1u << 16;
    std::unordered_map<std::string, memo_entry, string_hash, std::equal_to<>> entries_;
};

void phrase_memo_deleter::operator()(phrase_memo* memo) const noexcept { delete memo; }

phrase_memo_ptr make_phrase_memo() { return phrase_memo_ptr(new phrase_memo); }

std::string apply_phrases_direct(std::string_view text) {
    return run_exact(text, [](const std::string&) {});
}

void apply_phrases(std::string_view piece, phrase_memo& memo, std::string& out) {
    memo.trim();
    using group = phrase_memo::group;
    std::vector<group>& groups = memo.groups;
    groups.clear();
    for (std::size_t pos = 0; pos < piece.size();) {
        if (piece[pos] == ' ') {
            ++pos;
            continue;
        }
        std::size_t end = piece.find(' ', pos);
        if (end == std::string_view::npos) end = piece.size();
        groups.push_back({pos, end, &memo.get(piece.substr(pos, end - pos))});
        pos = end;
    }

    // Merge neighbours that a key with a space could join, until none can.
    for (bool merged = true; merged && groups.size() > 1;) {
        merged = false;
        for (std::size_t i = 0; i + 1 < groups.size(); ++i) {
            group& left = groups[i];
            const group& right = groups[i + 1];
            const bool single_space = right.begin == left.end + 1;
            if (!single_space || !left.entry->may_end_a_key_part || !right.entry->may_start_a_key_part) continue;
            left.end = right.end;
            left.entry = &memo.get(piece.substr(left.begin, left.end - left.begin));
            groups.erase(groups.begin() + static_cast<std::ptrdiff_t>(i) + 1);
            merged = true;
        }
    }

    std::size_t copied = 0;
    for (const group& g : groups) {
        out.append(piece.substr(copied, g.begin - copied));  // the spaces before it
        out.append(g.entry->result);
        copied = g.end;
    }
    out.append(piece.substr(copied));
}

}  // namespace quillthorn::detail
