#pragma once
// The word pass's case rule (internal to the engine): a Title word comes back
// Title, an UPPER word UPPER, any other as it is, lower-cased by its lookup.
// Which of the three a word is, is gathered here a character at a time; the
// word pass (engine/word_pass.h) gives the translated word that case.

#include <cstdint>

#include "engine/alphabet.h"
#include "engine/unicode_text.h"

namespace quillthorn::detail {

enum class word_case { title, upper, other };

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
        const bool capital = upper || title;
        const bool cased = capital || lower;
        title_ = title_ && !(capital && previous_cased_) && !(lower && !previous_cased_);
        cased_ = cased_ || cased;
        upper_ = upper_ || upper;
        not_upper_ = not_upper_ || lower || title;
        previous_cased_ = cased;
    }

    constexpr void add_byte(char c) noexcept {
        add(alphabet::is_ascii_capital(c), alphabet::is_ascii_small(c), false);
    }

    void add_char(std::uint8_t flags) noexcept {
        using namespace unicode::char_flag;
        add((flags & upper) != 0, (flags & lower) != 0, (flags & title) != 0);
    }

    [[nodiscard]] constexpr word_case kind() const noexcept {
        if (cased_ && title_) return word_case::title;
        if (upper_ && !not_upper_) return word_case::upper;
        return word_case::other;
    }

private:
    bool previous_cased_ = false;
    bool title_ = true;       // no character so far breaks the title rule
    bool cased_ = false;      // a cased character so far
    bool upper_ = false;      // an upper-case character so far
    bool not_upper_ = false;  // a lower- or title-case character so far
};

}  // namespace quillthorn::detail
