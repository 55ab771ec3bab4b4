#pragma once
// The word pass over one word token (internal to the engine).

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "engine/alphabet.h"
#include "engine/unicode_text.h"

namespace quillthorn::detail {

// Looks the lower-cased word up and restores its case pattern: the word pass
// for a token made only of letters (well-formed UTF-8). This is the general
// form, through ICU for every word.
// Example: translate_word("Hello") == "Hail"; translate_word("iPhone") == "iphone".
[[nodiscard]] std::string translate_word(std::string_view word);

// Appends translate_word(word) to out, without ICU or allocation for words of
// ASCII letters and for the words that word_shape shows come back unchanged.
void append_translated_word(std::string_view word, std::string& out);

// The same for a word of ASCII letters only, of at most 64: false, with
// nothing appended, for any other word (empty, longer, or with another byte).
// Example: append_ascii_word("Hello", out) appends "Hail" and is true;
// append_ascii_word("it's", out) is false.
[[nodiscard]] bool append_ascii_word(std::string_view word, std::string& out);

// A-Z.
[[nodiscard]] constexpr bool is_ascii_capital(char c) noexcept { return static_cast<unsigned char>(c - 'A') < 26; }

// Whether the word pass gives a word of ASCII letters back as it is,
// gathered a byte at a time, for a scan that reads a word once for several
// ends: it is lower case, title-cased or upper-cased, and its lower-case form
// is no key. Each byte is tested and lowered without a branch; the table is
// asked once, at the end. A word with another byte, or past 16 bytes, does
// not render as itself here, though the word pass may still give it back.
// Example: after adding the bytes of "Castle", "CASTLE" or "castle",
// renders_as_itself(); after "Hello" (a key, lowered), "iPhone" (lowered) or
// "it's", not.
class ascii_word_shape {
public:
    static constexpr std::size_t longest = 16;

    void add(char c) noexcept {
        letters_ &= alphabet::is_ascii_letter(c) ? 1 : 0;
        capitals_ |= std::uint64_t{is_ascii_capital(c) ? 1u : 0u} << (length_ % 64);
        // A letter's small form; any other byte fails the letter test.
        lower_[length_ % longest] = static_cast<char>(c | 0x20);
        ++length_;
    }

    [[nodiscard]] bool renders_as_itself() const noexcept {
        if (length_ == 0 || length_ > longest || letters_ == 0) return false;
        // No capital, a capital first and nowhere else, or capitals throughout.
        const std::uint64_t everywhere = (std::uint64_t{1} << length_) - 1;
        if (capitals_ != 0 && capitals_ != 1 && capitals_ != everywhere) return false;
        return is_no_key(std::string_view(lower_, length_));
    }

private:
    [[nodiscard]] static bool is_no_key(std::string_view lower) noexcept;

    char lower_[longest];
    std::uint64_t capitals_ = 0;  // bit i: byte i is a capital
    std::size_t length_ = 0;
    unsigned letters_ = 1;
};

// What the word pass does with a word token, gathered a character at a time
// from char_flags, where it is certain without looking at the table of
// words: a token with a character that is no letter is kept as it is, and so
// is a word that holds a character outside ASCII (no table key can be its
// lower-case form then) in one of the three common case patterns, when its
// characters map back to themselves: lower case (or uncased) throughout, a
// capital followed by small letters, or capitals throughout. Any other word
// is left to translate_word; words of ASCII letters are for the table.
//
// Example: after adding the characters of "Müller", "MÜLLER", "müller" or
// "漢字", renders_as_itself(); after "HeLLö", "Ǆemal" (which the word pass
// capitalizes to "ǅemal") or "Hello" (ASCII only), not.
class word_shape {
public:
    void add(char32_t c, std::uint8_t flags) noexcept {
        non_ascii_ = non_ascii_ || c >= 0x80;
        if (length_++ == 0) {
            first_ = flags;
        } else {
            rest_all_ &= flags;
            rest_any_ |= flags;
        }
    }

    [[nodiscard]] bool renders_as_itself() const noexcept {
        using namespace unicode::char_flag;
        constexpr std::uint8_t capital = upper | title;
        const std::uint8_t all = first_ & rest_all_;
        const std::uint8_t any = first_ | rest_any_;
        if ((all & letter) == 0) return true;  // not letters only: kept
        if (!non_ascii_) return false;
        // Lower case or uncased throughout: neither title- nor upper-cased,
        // so the word pass only lowers it.
        if ((any & capital) == 0 && (all & stable_lower) != 0) return true;
        // A capital, then small letters: title-cased.
        if ((first_ & capital) != 0 && (first_ & stable_title) != 0 && (rest_any_ & capital) == 0 &&
            (rest_all_ & lower) != 0 && (rest_all_ & stable_lower) != 0)
            return true;
        // Two capitals or more, and nothing else: upper-cased.
        return length_ >= 2 && (all & upper) != 0 && (any & (lower | title)) == 0 && (all & stable_upper) != 0;
    }

private:
    std::size_t length_ = 0;
    bool non_ascii_ = false;
    std::uint8_t first_ = 0;
    std::uint8_t rest_all_ = 0xFF;  // flags every later character has
    std::uint8_t rest_any_ = 0;     // flags some later character has
};

}  // namespace quillthorn::detail
