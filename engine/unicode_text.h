#pragma once
// Character data and case mapping for the engine (internal). Everything here
// is language-independent: Unicode's root behaviour, no locale tailoring.

#include <array>
#include <atomic>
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

// decode_utf8 for the engine's inner loops: a well-formed character is
// decoded inline, anything else is left to decode_utf8. Same results.
[[nodiscard]] inline decoded_char decode_utf8_fast(std::string_view text, std::size_t pos) noexcept {
    const auto* s = reinterpret_cast<const unsigned char*>(text.data()) + pos;
    const std::size_t left = text.size() - pos;
    const char32_t b0 = s[0];
    if (b0 < 0x80) return {b0, 1};
    const auto continues = [&](std::size_t i) { return (s[i] & 0xC0) == 0x80; };
    if (b0 >= 0xC2 && b0 <= 0xDF) {
        if (left >= 2 && continues(1)) return {(b0 & 0x1F) << 6 | (s[1] & 0x3Fu), 2};
    } else if (b0 >= 0xE0 && b0 <= 0xEF) {
        if (left >= 3 && continues(1) && continues(2)) {
            const char32_t c = (b0 & 0x0F) << 12 | (s[1] & 0x3Fu) << 6 | (s[2] & 0x3Fu);
            if (c >= 0x800 && (c < 0xD800 || c > 0xDFFF)) return {c, 3};
        }
    } else if (b0 >= 0xF0 && b0 <= 0xF4) {
        if (left >= 4 && continues(1) && continues(2) && continues(3)) {
            const char32_t c = (b0 & 0x07) << 18 | (s[1] & 0x3Fu) << 12 | (s[2] & 0x3Fu) << 6 | (s[3] & 0x3Fu);
            if (c >= 0x10000 && c <= 0x10FFFF) return {c, 4};
        }
    }
    return decode_utf8(text, pos);
}

void append_utf8(char32_t c, std::string& out);

// Letters: general categories Lu, Ll, Lt, Lm, Lo.
[[nodiscard]] bool is_letter(char32_t c) noexcept;

// Word characters: letters, characters with a Unicode numeric value, and the
// underscore. Combining marks are not word characters.
[[nodiscard]] bool is_word_char(char32_t c) noexcept;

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

// The properties above, for the engine's inner loops, as bits of one byte
// per code point: char_flags(c) & char_flag::letter == is_letter(c), and so
// on. The three "stable" bits tell when the word pass gives a character back
// as it was: with stable_lower, to_lower(c) == c; with stable_title,
// capitalize(to_lower(c)) == c; with stable_upper, to_upper(to_lower(c)) == c.
//
// The table is filled from ICU, 128 code points at a time, the first time a
// text holds one of them, so it always agrees with the ICU the program runs
// with; a table generated ahead would drift from a newer ICU (Windows builds
// take theirs from vcpkg). A block costs a few microseconds, one with
// letters that change case a few hundred. Safe to use from several threads.
//
// Example: char_flags(U'\u00dc') has letter, upper, stable_title and
// stable_upper set (Ü lowers to ü, which capitalizes and upper-cases back to
// Ü), but not stable_lower.
namespace char_flag {
inline constexpr std::uint8_t word = 1;
inline constexpr std::uint8_t letter = 2;
inline constexpr std::uint8_t upper = 4;
inline constexpr std::uint8_t lower = 8;
inline constexpr std::uint8_t title = 16;
inline constexpr std::uint8_t stable_lower = 32;
inline constexpr std::uint8_t stable_title = 64;
inline constexpr std::uint8_t stable_upper = 128;
}  // namespace char_flag

namespace char_table {
inline constexpr unsigned block_bits = 7;
extern std::array<std::atomic<const std::uint8_t*>, (0x110000 >> block_bits)> blocks;
[[nodiscard]] const std::uint8_t* fill_block(std::size_t block);
}  // namespace char_table

// 0 for invalid_char.
[[nodiscard]] inline std::uint8_t char_flags(char32_t c) {
    if (c > 0x10FFFF) return 0;
    const std::size_t block = c >> char_table::block_bits;
    const std::uint8_t* flags = char_table::blocks[block].load(std::memory_order_acquire);
    if (flags == nullptr) [[unlikely]]
        flags = char_table::fill_block(block);
    return flags[c & ((1u << char_table::block_bits) - 1)];
}

}  // namespace quillthorn::unicode
