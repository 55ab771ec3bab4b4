#pragma once
// Character data and case mapping for the engine (internal). Everything here
// is language-independent: Unicode's root behaviour, no locale tailoring.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace quillthorn::unicode {

// Marks one maximal ill-formed UTF-8 subsequence: a "character" that is
// neither a word character nor a punctuation mark.
inline constexpr char32_t invalid_char = 0xFFFFFFFF;

struct decoded_char {
    char32_t code_point;  // invalid_char for an ill-formed subsequence
    std::size_t length;   // bytes consumed, at least 1
};

// Decodes the character starting at text[pos] (pos < text.size()). An
// ill-formed sequence is consumed as its maximal subpart, as Unicode
// recommends, so decoding never reads past the end and always progresses.
// Example: decode_utf8("\xE6\xBC\xA2", 0) gives {U+6F22, 3};
// decode_utf8("\xE6\xBCx", 0) gives {invalid_char, 2}.
[[nodiscard]] decoded_char decode_utf8(std::string_view text, std::size_t pos) noexcept;

// True when the bytes from pos to the end of text could still become a
// well-formed character once more bytes arrive (a truncated sequence).
[[nodiscard]] bool is_incomplete_tail(std::string_view text, std::size_t pos) noexcept;

// Offset of the first byte of the first ill-formed sequence, or npos.
[[nodiscard]] std::size_t find_invalid_utf8(std::string_view text) noexcept;

void append_utf8(char32_t c, std::string& out);

// Letters: general categories Lu, Ll, Lt, Lm, Lo.
[[nodiscard]] bool is_letter(char32_t c) noexcept;

// Word characters: letters, characters with a Unicode numeric value, and the
// underscore. Combining marks are not word characters.
[[nodiscard]] bool is_word_char(char32_t c) noexcept;

// The five marks that survive tokenising: . , ! ? ;
[[nodiscard]] constexpr bool is_punctuation(char32_t c) noexcept {
    return c == '.' || c == ',' || c == '!' || c == '?' || c == ';';
}

// Case predicates: the Uppercase and Lowercase properties, and category Lt.
[[nodiscard]] bool is_upper(char32_t c) noexcept;
[[nodiscard]] bool is_lower(char32_t c) noexcept;
[[nodiscard]] bool is_title(char32_t c) noexcept;

// Full case mappings of well-formed UTF-8 text, language-independent.
// to_lower applies Final_Sigma: to_lower("ΟΔΟΣ") == "οδος" with a final ς.
[[nodiscard]] std::string to_lower(std::string_view text);
[[nodiscard]] std::string to_upper(std::string_view text);

// The first character mapped by the full title-case mapping, every other
// character by the full lower-case mapping in the context of the whole text.
// Example: capitalize("ßIG") == "Ssig"; capitalize("ǆEMAL") == "ǅemal".
[[nodiscard]] std::string capitalize(std::string_view text);

// Title-cased: at least one cased character; every upper- or title-case
// character starts the word or follows an uncased one; every lower-case
// character follows a cased one. "Hello" and "I" are, "HeLLo" is not.
[[nodiscard]] bool is_title_cased(std::string_view word);

// Upper-cased: at least one upper-case and no lower- or title-case character.
[[nodiscard]] bool is_upper_cased(std::string_view word);

}  // namespace quillthorn::unicode
