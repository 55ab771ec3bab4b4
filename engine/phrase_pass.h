#pragma once
// The phrase pass, fast form, with what it tells about keys that could join
// a text to its neighbours (internal to the engine).

#include <array>
#include <bitset>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "engine/alphabet.h"

namespace quillthorn::detail {

// Sets of key parts: bit i stands for the i-th space, in row order, of the
// keys that hold a space (102 of them).
using key_part_set = std::bitset<128>;

// How a text could join a neighbour through a key that holds a space:
// `ends` marks each such space whose left part the text ends with while the
// key's row is still to come, `starts` likewise for right parts.
struct key_parts {
    key_part_set ends;
    key_part_set starts;
};

// Two neighbouring texts, one space apart, can be rewritten apart unless the
// left one's ends meet the right one's starts.
[[nodiscard]] inline bool may_join(const key_parts& left, const key_parts& right) noexcept {
    return (left.ends & right.starts).any();
}

// The phrase pass over a text, with the key parts it ends and starts with;
// the text equals phrase_pass_reference(text) (engine/reference.h). Texts one
// space apart whose parts cannot join (may_join is false) are rewritten
// apart: the pass over "left right" gives the passes over "left" and
// "right", joined by a space.
// Example: apply_phrases_with_parts("thank").text == "thank", with an end
// part for the space of "thank you"; apply_phrases_with_parts("sad").text ==
// "griefful", with no part.
struct phrased_text {
    std::string text;
    key_parts parts;
};
[[nodiscard]] phrased_text apply_phrases_with_parts(std::string_view text);

// The phrase pass's shortcut for a text in which no key occurs, as in most
// words: the pass leaves such a text as it is, and these are its key parts
// (those of apply_phrases_with_parts). nullopt when a key occurs.
// Example: key_parts_if_no_key("thank") has an end part for "thank you";
// key_parts_if_no_key("sad") is nullopt.
[[nodiscard]] std::optional<key_parts> key_parts_if_no_key(std::string_view text);

// The phrase pass's tables, and the moves over them. A text is read in
// symbols: one for each piece byte, in the alphabet's order, and one for
// every other byte, which no key contains.
namespace phrase_tables {
inline constexpr std::size_t symbol_count = alphabet::piece_bytes.size() + 1;
inline constexpr std::array<std::uint8_t, 256> symbol_of_byte = [] {
    std::array<std::uint8_t, 256> table{};
    table.fill(static_cast<std::uint8_t>(symbol_count - 1));
    for (std::size_t i = 0; i < alphabet::piece_bytes.size(); ++i)
        table[static_cast<unsigned char>(alphabet::piece_bytes[i])] = static_cast<std::uint8_t>(i);
    return table;
}();
[[nodiscard]] constexpr std::size_t symbol_of(char c) noexcept { return symbol_of_byte[static_cast<unsigned char>(c)]; }

// A move of the automaton of the keys: where the next state's row of moves
// starts, in steps of key_row_scale moves, with key_ends set where a key
// ends at that state.
inline constexpr std::size_t key_row_scale = 4;
inline constexpr std::uint16_t key_ends = 0x8000;
inline constexpr std::uint16_t key_state_bits = key_ends - 1;
[[nodiscard]] inline std::size_t key_move(const std::uint16_t* moves, std::size_t from, char c) noexcept {
    return moves[(from & key_state_bits) * key_row_scale + symbol_of(c)];
}

// A move of a walk of key parts (a part trie that never stops): where the
// next state's row starts. What the walk has found is kept by state, at
// the row's start divided by symbol_count.
[[nodiscard]] inline std::size_t part_move(const std::uint16_t* moves, std::size_t from, char c) noexcept {
    return moves[from + symbol_of(c)];
}

// The tables, as the moves read them.
struct tables {
    const std::uint16_t* key_moves;    // the automaton of the keys
    const std::uint16_t* end_moves;    // the walk of the left parts, from a text's end backwards
    const std::uint16_t* start_moves;  // the walk of the right parts, from its start
    const key_part_set* ends_found;    // by state of the walk backwards: the parts found
    const key_part_set* starts_found;  // likewise forwards
};
// Built on first use. A caller that starts many scans may keep them.
[[nodiscard]] const tables& get() noexcept;
}  // namespace phrase_tables

// key_parts_if_no_key a byte at a time, for a scan that reads a word once for
// several ends: each step() takes the text's next byte from its start, and
// the byte as far from its end (the parts a text ends with are read from its
// end backwards). After a step for each byte, key_seen() and parts() tell
// what key_parts_if_no_key tells. A step is three lookups and no branch.
// Example, for "thank":
//   key_scan scan(phrase_tables::get());
//   for (std::size_t i = 0; i < 5; ++i) scan.step("thank"[i], "thank"[4 - i]);
//   !scan.key_seen() && scan.parts().ends.any()   // "thank you" may join it
class key_scan {
public:
    explicit key_scan(const phrase_tables::tables& tables) noexcept : tables_(tables) {}

    void step(char c, char mirrored) noexcept {
        key_ = phrase_tables::key_move(tables_.key_moves, key_, c);
        key_seen_ |= key_;
        start_ = phrase_tables::part_move(tables_.start_moves, start_, c);
        end_ = phrase_tables::part_move(tables_.end_moves, end_, mirrored);
    }

    [[nodiscard]] bool key_seen() const noexcept { return (key_seen_ & phrase_tables::key_ends) != 0; }
    [[nodiscard]] key_parts parts() const noexcept {
        return {tables_.ends_found[end_ / phrase_tables::symbol_count],
                tables_.starts_found[start_ / phrase_tables::symbol_count]};
    }

private:
    phrase_tables::tables tables_;  // a copy, so that the scan's state can stay in registers
    std::size_t key_ = 0;
    std::size_t key_seen_ = 0;
    std::size_t start_ = 0;
    std::size_t end_ = 0;
};

}  // namespace quillthorn::detail
