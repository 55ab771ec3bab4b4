#pragma once
// The word pass's case rule (internal to the engine): a Title word comes back
// Title, an UPPER word UPPER, any other as it is, lower-cased by its lookup.
// Which of the three a word is, is gathered here a character at a time; the
// word pass (engine/word_pass.h) gives the translated word that case.

#include <array>
#include <cstdint>

#include "engine/alphabet.h"
#include "engine/unicode_text.h"

namespace quillthorn::detail {

enum class word_case { title, upper, other };

// The case rule as a machine that reads a character's case at a time (the
// workings of case_pattern below).
namespace case_rule {

// A character's case, as bits.
inline constexpr unsigned upper_bit = 1, lower_bit = 2, title_bit = 4;
// What the characters so far tell, as bits of the state.
inline constexpr std::uint8_t previous_cased = 1;  // the last character is cased
inline constexpr std::uint8_t not_title = 2;       // a character breaks the title rule
inline constexpr std::uint8_t cased = 4;           // a cased character
inline constexpr std::uint8_t seen_upper = 8;      // an upper-case character
inline constexpr std::uint8_t not_upper = 16;      // a lower- or title-case character

// The rule, one character at a time. A capital after a cased character,
// or a small letter after an uncased one, breaks the title rule.
constexpr std::uint8_t next(std::uint8_t state, unsigned character) noexcept {
    const bool upper = (character & upper_bit) != 0;
    const bool lower = (character & lower_bit) != 0;
    const bool title = (character & title_bit) != 0;
    const bool capital = upper || title;
    const bool after_cased = (state & previous_cased) != 0;
    std::uint8_t to = state & static_cast<std::uint8_t>(~previous_cased);
    if (capital || lower) to |= previous_cased | cased;
    if ((capital && after_cased) || (lower && !after_cased)) to |= not_title;
    if (upper) to |= seen_upper;
    if (lower || title) to |= not_upper;
    return to;
}

// The rule as a table of moves, so that a character costs one lookup: a
// row of moves for each state, and each move is where the next state's row
// starts. A row's columns are a character's case bits shifted by
// column_shift, so that the callers' own bits for a character's case (the
// alphabet's byte classes, the table of character flags) serve as columns
// with one shift or mask; the bits below the shift are ignored.
inline constexpr unsigned column_shift = 2;
inline constexpr unsigned row = 8 << column_shift;
inline constexpr auto moves = [] {
    std::array<std::uint16_t, 32 * row> table{};
    for (unsigned state = 0; state < 32; ++state)
        for (unsigned column = 0; column < row; ++column)
            table[state * row + column] =
                static_cast<std::uint16_t>(next(static_cast<std::uint8_t>(state), column >> column_shift) * row);
    return table;
}();

}  // namespace case_rule

// The case pattern of a word, fed one character at a time, from its start:
// an ASCII byte (add_byte) or a character's flags (add_char,
// unicode::char_flags).
//
// Title-cased: at least one cased character; every upper- or title-case
// character starts the word or follows an uncased one; every lower-case
// character follows a cased one. So "Hello", "I" and "A" are. Upper-cased:
// at least one upper-case character and no lower- or title-case one, as
// "HELLO". The title test comes first, so a one-letter capital word is
// title-cased.
//
// Example: feeding the bytes of "Hello" gives word_case::title, of "HELLO"
// word_case::upper, of "HeLLo" or "hello" word_case::other.
class case_pattern {
public:
    // A character, by the Uppercase and Lowercase properties and by whether
    // it is a title-case letter (category Lt).
    constexpr void add(bool upper, bool lower, bool title) noexcept {
        using namespace case_rule;
        at_ = moves[at_ +
                    (((upper ? upper_bit : 0) | (lower ? lower_bit : 0) | (title ? title_bit : 0)) << column_shift)];
    }

    // An ASCII byte: a capital is upper case, a small letter lower case.
    constexpr void add_byte(char c) noexcept {
        namespace byte_class = alphabet::byte_class;
        static_assert(byte_class::ascii_capital >> 4 == case_rule::upper_bit << case_rule::column_shift &&
                      byte_class::ascii_small >> 4 == case_rule::lower_bit << case_rule::column_shift &&
                      (byte_class::ascii_capital | byte_class::ascii_small) == 0xC0);
        at_ = case_rule::moves[at_ + (byte_class::of_byte[static_cast<unsigned char>(c)] >> 4)];
    }

    constexpr void add_char(std::uint8_t flags) noexcept {
        namespace flag = unicode::char_flag;
        static_assert(flag::upper == case_rule::upper_bit << case_rule::column_shift &&
                      flag::lower == case_rule::lower_bit << case_rule::column_shift &&
                      flag::title == case_rule::title_bit << case_rule::column_shift && case_rule::row == 32);
        at_ = case_rule::moves[at_ + (flags & (case_rule::row - 1))];
    }

    [[nodiscard]] constexpr word_case kind() const noexcept {
        using namespace case_rule;
        const unsigned state = at_ / row;
        if ((state & cased) != 0 && (state & not_title) == 0) return word_case::title;
        if ((state & seen_upper) != 0 && (state & not_upper) == 0) return word_case::upper;
        return word_case::other;
    }

private:
    unsigned at_ = 0;  // where the state's row of moves starts
};

}  // namespace quillthorn::detail
