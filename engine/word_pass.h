#pragma once
// The word pass and the rejoin step (internal to the engine): a text, after
// the phrase pass, cut into tokens, each word of letters looked up
// lower-cased and given back its case pattern (engine/case_pattern.h), and
// the tokens joined by single spaces with each mark glued to the token before
// it.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "engine/case_pattern.h"
#include "engine/unicode_text.h"

namespace quillthorn::detail {

// The word pass and the rejoin step over a text: its tokens (each maximal
// run of word characters, and each mark; every other character only parts
// them), each word of letters only translated, joined as the rejoin step
// joins them. Returns text itself where that is the result, as for most
// words of other scripts; else the result, written to scratch.
// Example: render_tokens("Hello?", s) == "Hail?"; render_tokens("don t", s)
// == "don t"; render_tokens("M\u00fcller", s).data() is the argument's.
[[nodiscard]] std::string_view render_tokens(std::string_view text, std::string& scratch);

// The word pass on a word token of letters only (well-formed UTF-8): the
// table value of its lower-case form (or that form, where there is no row),
// in the word's case pattern. The general form, through ICU for every word.
// Example: translate_word("Hello") == "Hail"; translate_word("iPhone") == "iphone".
[[nodiscard]] std::string translate_word(std::string_view word);

// translate_word for a word of ASCII letters only, of at most 64, appended
// to out without ICU or allocation: false, with nothing appended, for any
// other word (empty, longer, or with another byte).
// Example: append_ascii_word("Hello", out) appends "Hail" and is true;
// append_ascii_word("it's", out) is false.
[[nodiscard]] bool append_ascii_word(std::string_view word, std::string& out);

// What the word pass does with a token, gathered a character at a time from
// char_flags, where it is certain without looking at the table of words: a
// token with a character that is no letter is kept as it is, and so is a
// word that holds a character outside ASCII (no table key can be its
// lower-case form then) when the case rule gives it back as it was: each of
// its characters maps back to itself in the case the rule gives it. Any
// other word is left to translate_word; words of ASCII letters are for the
// table.
//
// Example: after adding the characters of "Müller", "MÜLLER", "müller" or
// "漢字", renders_as_itself(bytes); after "HeLLö", "Ǆemal" (which the word pass
// capitalizes to "ǅemal") or "Hello" (ASCII only), not.
class word_shape {
public:
    // A character, by its flags (unicode::char_flags).
    void add(std::uint8_t flags) noexcept {
        case_.add_char(flags);
        if (length_++ == 0) {
            first_ = flags;
        } else {
            rest_ &= flags;
        }
    }

    // Given the token's length in bytes, which tells whether it holds a
    // character outside ASCII (it has more bytes than characters then).
    [[nodiscard]] bool renders_as_itself(std::size_t bytes) const noexcept {
        using namespace unicode::char_flag;
        const std::uint8_t all = first_ & rest_;
        if ((all & letter) == 0) return true;  // not letters only (or no character): kept
        if (bytes == length_) return false;    // ASCII only
        switch (case_.kind()) {
            case word_case::title: return (first_ & stable_title) != 0 && (rest_ & stable_lower) != 0;
            case word_case::upper: return (all & stable_upper) != 0;
            case word_case::other: break;
        }
        return (all & stable_lower) != 0;
    }

private:
    case_pattern case_;
    std::size_t length_ = 0;  // characters
    std::uint8_t first_ = 0;
    std::uint8_t rest_ = 0xFF;  // the flags every later character has
};

}  // namespace quillthorn::detail
