#pragma once
// Reading and scanning text many bytes at a time (internal to the engine).
//
// Every scanner here has a plain form in standard C++, right on any byte
// order and with any compiler, and may have a form sixteen bytes at a time
// beside it (engine/byte_vector.h) that must give the same answer; the tests
// check the plain forms against fixed cases, then the vector forms against
// the plain ones. The character classes come from engine/alphabet.h.

#include <bit>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "engine/alphabet.h"
#include "engine/byte_vector.h"
#include "engine/bytes.h"

namespace quillthorn::detail {

// A character boundary at or after pos (itself a boundary) such that the
// bytes from pos to it are well-formed UTF-8: how far the text can be taken
// as valid without decoding it character by character. The plain form takes
// runs of ASCII; the SSE2 form also runs of characters from U+0080 up,
// stopping short of any byte it does not vouch for (E0, ED, F0 and F4 lead
// characters whose second byte has a narrower range, and anything
// ill-formed), for a decoder to look at.
// Example: skip_valid_utf8("ab\xFF", 0) == 2.
[[nodiscard]] inline std::size_t skip_valid_utf8_plain(std::string_view text, std::size_t pos) noexcept {
    constexpr std::uint64_t high = 0x8080808080808080ull;
    for (; pos + 8 <= text.size(); pos += 8) {
        const std::uint64_t found = bytes::load_le64(text.data() + pos) & high;
        if (found != 0) return pos + static_cast<std::size_t>(std::countr_zero(found)) / 8;
    }
    while (pos < text.size() && static_cast<unsigned char>(text[pos]) < 0x80) ++pos;
    return pos;
}

[[nodiscard]] inline std::size_t skip_valid_utf8(std::string_view text, std::size_t pos) noexcept {
#if QUILLTHORN_SSE2
    std::size_t boundary = pos;
    std::uint32_t carry = 0;  // continuation bytes owed by a character begun in the last chunk
    for (; pos + 16 <= text.size(); pos += 16) {
        const byte_vector chunk = byte_vector::load(text.data() + pos);
        const std::uint32_t high = chunk.outside_ascii().mask();
        if (high == 0 && carry == 0) {
            boundary = pos + 16;
            continue;
        }
        const std::uint32_t continuation = chunk.in(0x80, 0xBF).mask();
        const std::uint32_t lead2 = chunk.in(0xC2, 0xDF).mask();
        const std::uint32_t lead3 = chunk.in(0xE0, 0xEF).mask();
        const std::uint32_t lead4 = chunk.in(0xF0, 0xF4).mask();
        const std::uint32_t narrow = (chunk.is(0xE0) | chunk.is(0xED) | chunk.is(0xF0) | chunk.is(0xF4)).mask();
        const std::uint32_t leads = lead2 | lead3 | lead4;
        // The continuation bytes that the leads call for must be exactly
        // the continuation bytes there are; any other byte outside ASCII is
        // ill-formed.
        const std::uint32_t owed = (leads << 1 | (lead3 | lead4) << 2 | lead4 << 3 | carry);
        if ((high & ~(continuation | leads)) != 0 || narrow != 0 || (owed & 0xFFFF) != continuation) break;
        carry = owed >> 16;
        boundary = carry == 0 ? pos + 16 : pos + 31 - static_cast<std::size_t>(std::countl_zero(leads));
    }
    return boundary;
#else
    return skip_valid_utf8_plain(text, pos);
#endif
}

// Bit masks of 16 or 64 bytes: bit i stands for byte i.
struct byte_masks {
    std::uint64_t word;       // word bytes
    std::uint64_t piece;      // piece bytes
    std::uint64_t non_ascii;  // bytes outside ASCII
    std::uint64_t mark;       // separator marks
};

#if QUILLTHORN_SSE2
[[nodiscard]] inline byte_masks classify_16(byte_vector b) noexcept {
    return {alphabet::word_byte(b).mask(), alphabet::piece_byte(b).mask(), b.outside_ascii().mask(),
            alphabet::separator_mark(b).mask()};
}
#endif

// The masks of the 64 bytes at p.
// Example: for a block that starts "ab, 7c", word has bits 0, 1, 4 and 5
// set, piece bits 0, 1, 3 and 5, mark bit 2.
[[nodiscard]] inline byte_masks classify_64_plain(const char* p) noexcept {
    byte_masks masks{0, 0, 0, 0};
    for (unsigned i = 0; i < 64; ++i) {
        masks.word |= std::uint64_t{alphabet::is_word_byte(p[i])} << i;
        masks.piece |= std::uint64_t{alphabet::is_piece_byte(p[i])} << i;
        masks.non_ascii |= std::uint64_t{static_cast<unsigned char>(p[i]) >= 0x80} << i;
        masks.mark |= std::uint64_t{alphabet::is_separator_mark(p[i])} << i;
    }
    return masks;
}

[[nodiscard]] inline byte_masks classify_64(const char* p) noexcept {
#if QUILLTHORN_SSE2
    byte_masks masks{0, 0, 0, 0};
    for (unsigned i = 0; i < 4; ++i) {
        const byte_masks part = classify_16(byte_vector::load(p + 16 * i));
        masks.word |= part.word << (16 * i);
        masks.piece |= part.piece << (16 * i);
        masks.non_ascii |= part.non_ascii << (16 * i);
        masks.mark |= part.mark << (16 * i);
    }
    return masks;
#else
    return classify_64_plain(p);
#endif
}

}  // namespace quillthorn::detail
