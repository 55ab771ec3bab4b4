#pragma once
// The engine's alphabet: the classes of bytes that the rewrite tells apart
// before it decodes a single character (internal to the engine).
//
// Each class is written once, below, as a test on `b` that reads the same on
// one byte (one_byte, where it gives a bool) and on sixteen bytes at a time
// (byte_vector, engine/byte_vector.h, where it gives one lane per byte). The
// scanners, the stream, the contraction and phrase passes and the fuzzers all
// take their classes from here; the word characters outside ASCII take
// Unicode's data (engine/unicode_text.h).
//
// Example: is_piece_byte('?') and is_word_byte('?') hold, is_mark('?') too;
// is_separator_mark('?') does not, since a question mark never parts words.

#include <array>
#include <cstddef>
#include <cstdint>

namespace quillthorn::alphabet {

// Whether a test holds for one byte. Tests are joined with |, as the lanes
// of a vector are.
class bit {
public:
    constexpr explicit bit(bool holds) noexcept : holds_(holds) {}
    [[nodiscard]] constexpr bit operator|(bit other) const noexcept { return bit(holds_ || other.holds_); }
    [[nodiscard]] constexpr explicit operator bool() const noexcept { return holds_; }

private:
    bool holds_;
};

// One byte, with the three questions every class is made of.
class one_byte {
public:
    constexpr explicit one_byte(char c) noexcept : value_(static_cast<unsigned char>(c)) {}

    // The byte is c.
    [[nodiscard]] constexpr bit is(unsigned char c) const noexcept { return bit(value_ == c); }
    // The byte lies from first to last.
    [[nodiscard]] constexpr bit in(unsigned char first, unsigned char last) const noexcept {
        return bit(value_ >= first && value_ <= last);
    }
    // The byte belongs to a character outside ASCII (0x80 and up).
    [[nodiscard]] constexpr bit outside_ascii() const noexcept { return bit(value_ >= 0x80); }
    // The byte with the given bits set.
    [[nodiscard]] constexpr one_byte operator|(unsigned char bits) const noexcept {
        return one_byte(static_cast<char>(value_ | bits));
    }

private:
    unsigned char value_;
};

// A-Z and a-z: setting bit 0x20 takes A-Z onto a-z, and no other byte.
template <typename Bytes>
[[nodiscard]] constexpr auto ascii_letter(Bytes b) noexcept {
    return (b | 0x20).in('a', 'z');
}

// A-Z, and a-z, apart.
template <typename Bytes>
[[nodiscard]] constexpr auto ascii_capital(Bytes b) noexcept {
    return b.in('A', 'Z');
}
template <typename Bytes>
[[nodiscard]] constexpr auto ascii_small(Bytes b) noexcept {
    return b.in('a', 'z');
}

// The word characters of ASCII: letters, digits and the underscore.
template <typename Bytes>
[[nodiscard]] constexpr auto ascii_word_char(Bytes b) noexcept {
    return ascii_letter(b) | b.in('0', '9') | b.is('_');
}

// The two characters besides letters and the space that table keys hold:
// the apostrophe and the question mark.
template <typename Bytes>
[[nodiscard]] constexpr auto key_symbol(Bytes b) noexcept {
    return b.is('\'') | b.is('?');
}

// Piece bytes: what every table key and value is made of. A run of them is a
// piece, and every contraction form and key found in a text lies inside one.
template <typename Bytes>
[[nodiscard]] constexpr auto piece_byte(Bytes b) noexcept {
    return ascii_letter(b) | b.is(' ') | key_symbol(b);
}

// Word bytes: what a word of the text is made of. ASCII word characters,
// the key symbols, and every byte of a character outside ASCII (which of
// those characters are word characters takes decoding). Every other byte is
// a separator: it parts words.
template <typename Bytes>
[[nodiscard]] constexpr auto word_byte(Bytes b) noexcept {
    return ascii_word_char(b) | key_symbol(b) | b.outside_ascii();
}

// The marks that are separators: . , ! ; (written out, unlike the other
// separators, which are dropped).
template <typename Bytes>
[[nodiscard]] constexpr auto separator_mark(Bytes b) noexcept {
    return b.is('.') | b.is(',') | b.is('!') | b.is(';');
}

// The five marks that survive tokenising, each a token of its own, glued to
// the token before it: . , ! ? ;
template <typename Bytes>
[[nodiscard]] constexpr auto mark(Bytes b) noexcept {
    return separator_mark(b) | b.is('?');
}

// The classes for one char, looked up in a table that the tests above fill
// at compile time: one load, however many ranges a class has.
namespace byte_class {
inline constexpr std::uint8_t ascii_letter = 1;
inline constexpr std::uint8_t ascii_word_char = 2;
inline constexpr std::uint8_t piece_byte = 4;
inline constexpr std::uint8_t word_byte = 8;
inline constexpr std::uint8_t separator_mark = 16;
inline constexpr std::uint8_t mark = 32;
inline constexpr std::uint8_t ascii_capital = 64;
inline constexpr std::uint8_t ascii_small = 128;

inline constexpr std::array<std::uint8_t, 256> of_byte = [] {
    std::array<std::uint8_t, 256> table{};
    for (std::size_t i = 0; i < table.size(); ++i) {
        const one_byte b(static_cast<char>(i));
        table[i] = static_cast<std::uint8_t>(
            (alphabet::ascii_letter(b) ? ascii_letter : 0) | (alphabet::ascii_word_char(b) ? ascii_word_char : 0) |
            (alphabet::piece_byte(b) ? piece_byte : 0) | (alphabet::word_byte(b) ? word_byte : 0) |
            (alphabet::separator_mark(b) ? separator_mark : 0) | (alphabet::mark(b) ? mark : 0) |
            (alphabet::ascii_capital(b) ? ascii_capital : 0) | (alphabet::ascii_small(b) ? ascii_small : 0));
    }
    return table;
}();

[[nodiscard]] constexpr bool holds(std::uint8_t which, char c) noexcept {
    return (of_byte[static_cast<unsigned char>(c)] & which) != 0;
}
}  // namespace byte_class

[[nodiscard]] constexpr bool is_ascii_letter(char c) noexcept { return byte_class::holds(byte_class::ascii_letter, c); }
[[nodiscard]] constexpr bool is_ascii_word_char(char c) noexcept {
    return byte_class::holds(byte_class::ascii_word_char, c);
}
[[nodiscard]] constexpr bool is_piece_byte(char c) noexcept { return byte_class::holds(byte_class::piece_byte, c); }
[[nodiscard]] constexpr bool is_word_byte(char c) noexcept { return byte_class::holds(byte_class::word_byte, c); }
[[nodiscard]] constexpr bool is_separator_mark(char c) noexcept {
    return byte_class::holds(byte_class::separator_mark, c);
}
[[nodiscard]] constexpr bool is_mark(char c) noexcept { return byte_class::holds(byte_class::mark, c); }
[[nodiscard]] constexpr bool is_ascii_capital(char c) noexcept {
    return byte_class::holds(byte_class::ascii_capital, c);
}
[[nodiscard]] constexpr bool is_ascii_small(char c) noexcept { return byte_class::holds(byte_class::ascii_small, c); }

// An ASCII letter's other case; every other byte as it is. The two cases of
// a letter differ in bit 0x20 alone.
[[nodiscard]] constexpr char ascii_lower(char c) noexcept {
    return is_ascii_capital(c) ? static_cast<char>(c | 0x20) : c;
}
[[nodiscard]] constexpr char ascii_upper(char c) noexcept {
    return is_ascii_small(c) ? static_cast<char>(c & ~0x20) : c;
}
// A letter's small form, without a test, for a byte that is to be a letter
// (any other byte comes out as some byte, which the caller then discards).
[[nodiscard]] constexpr char letter_small_form(char c) noexcept { return static_cast<char>(c | 0x20); }

// The piece bytes in the order of their values: the symbols of the phrase
// pass's automaton, and what the fuzzers map arbitrary bytes onto.
inline constexpr auto piece_bytes = [] {
    constexpr std::size_t count = [] {
        std::size_t n = 0;
        for (int c = 0; c < 256; ++c) n += is_piece_byte(static_cast<char>(c)) ? 1 : 0;
        return n;
    }();
    std::array<char, count> bytes{};
    std::size_t n = 0;
    for (int c = 0; c < 256; ++c)
        if (is_piece_byte(static_cast<char>(c))) bytes[n++] = static_cast<char>(c);
    return bytes;
}();

}  // namespace quillthorn::alphabet
