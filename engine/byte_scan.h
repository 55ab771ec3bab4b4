#pragma once
// Reading and scanning text many bytes at a time (internal to the engine).
//
// Every scanner here has a plain form in standard C++, right on any byte
// order and with any compiler, and may have an SSE2 form beside it that must
// give the same answer. The SSE2 forms are compiled where the target has
// SSE2 (GCC and Clang define __SSE2__; MSVC defines _M_X64, or _M_IX86_FP of
// 2 on 32-bit x86), unless QUILLTHORN_NO_SIMD is defined: the tests build the
// engine a second time that way, so the plain forms are run on every machine.

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

#if !defined(QUILLTHORN_NO_SIMD) && \
    (defined(__SSE2__) || defined(_M_X64) || (defined(_M_IX86_FP) && _M_IX86_FP >= 2))
#define QUILLTHORN_SSE2 1
#include <emmintrin.h>
#else
#define QUILLTHORN_SSE2 0
#endif

namespace quillthorn::detail {

namespace bytes {

// The eight bytes at p as one number, the first byte lowest, whatever the
// machine's byte order: the first byte of a chunk is always its lowest, so
// std::countr_zero finds the earliest byte everywhere.
// Example: load_le64("ab cdefg") & 0xFF == 'a'.
[[nodiscard]] inline std::uint64_t load_le64(const char* p) noexcept {
    if constexpr (std::endian::native == std::endian::little) {
        std::uint64_t v;
        std::memcpy(&v, p, 8);
        return v;
    } else {
        // Compilers turn this into one byte-reversing load.
        std::uint64_t v = 0;
        for (int i = 0; i < 8; ++i) v |= std::uint64_t{static_cast<unsigned char>(p[i])} << (8 * i);
        return v;
    }
}

// The four bytes at p, the first byte lowest.
[[nodiscard]] inline std::uint64_t load_le32(const char* p) noexcept {
    if constexpr (std::endian::native == std::endian::little) {
        std::uint32_t v;
        std::memcpy(&v, p, 4);
        return v;
    } else {
        std::uint64_t v = 0;
        for (int i = 0; i < 4; ++i) v |= std::uint64_t{static_cast<unsigned char>(p[i])} << (8 * i);
        return v;
    }
}

// Flags (0x80) each zero byte of x; the lowest flag is always a true one
// (a borrow can only set a false flag above a zero byte), so with the first
// byte lowest, countr_zero of the result / 8 is the first zero byte.
[[nodiscard]] constexpr std::uint64_t zero_bytes(std::uint64_t x) noexcept {
    constexpr std::uint64_t low = 0x0101010101010101ull;
    constexpr std::uint64_t high = 0x8080808080808080ull;
    return (x - low) & ~x & high;
}

}  // namespace bytes

// The characters that table keys and values are made of: ASCII letters, the
// space, the apostrophe and the question mark.
[[nodiscard]] constexpr bool is_piece_byte(char c) noexcept {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == ' ' || c == '\'' || c == '?';
}

// The end of the space-separated word that starts at pos in piece: the next
// space, or the end of the piece.
// Example: word_end("ab cdefgh", 0) == 2; word_end("ab cdefgh", 3) == 9.
[[nodiscard]] inline std::size_t word_end_plain(std::string_view piece, std::size_t pos) noexcept {
    constexpr std::uint64_t spaces = 0x2020202020202020ull;
    for (; pos + 8 <= piece.size(); pos += 8) {
        const std::uint64_t found = bytes::zero_bytes(bytes::load_le64(piece.data() + pos) ^ spaces);
        if (found != 0) return pos + static_cast<std::size_t>(std::countr_zero(found)) / 8;
    }
    while (pos < piece.size() && piece[pos] != ' ') ++pos;
    return pos;
}

[[nodiscard]] inline std::size_t word_end(std::string_view piece, std::size_t pos) noexcept {
#if QUILLTHORN_SSE2
    const __m128i space = _mm_set1_epi8(' ');
    for (; pos + 16 <= piece.size(); pos += 16) {
        const __m128i chunk = _mm_loadu_si128(reinterpret_cast<const __m128i*>(piece.data() + pos));
        const auto mask = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(chunk, space)));
        if (mask != 0) return pos + static_cast<std::size_t>(std::countr_zero(mask));
    }
#endif
    return word_end_plain(piece, pos);
}

// The end of the run of piece bytes that starts at pos in text.
// Example: piece_end("I know, 3", 0) == 6.
[[nodiscard]] inline std::size_t piece_end_plain(std::string_view text, std::size_t pos) noexcept {
    while (pos < text.size() && is_piece_byte(text[pos])) ++pos;
    return pos;
}

[[nodiscard]] inline std::size_t piece_end(std::string_view text, std::size_t pos) noexcept {
#if QUILLTHORN_SSE2
    const __m128i case_bit = _mm_set1_epi8(0x20);
    const __m128i a = _mm_set1_epi8('a');
    const __m128i sign = _mm_set1_epi8(static_cast<char>(0x80));
    const __m128i letter_limit = _mm_set1_epi8(static_cast<char>(26 - 128));
    const __m128i space = _mm_set1_epi8(' ');
    const __m128i apostrophe = _mm_set1_epi8('\'');
    const __m128i question = _mm_set1_epi8('?');
    for (; pos + 16 <= text.size(); pos += 16) {
        const __m128i chunk = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text.data() + pos));
        // A letter is a byte whose lower-case form lies in 'a'..'z'.
        const __m128i offset = _mm_sub_epi8(_mm_or_si128(chunk, case_bit), a);
        const __m128i letters = _mm_cmplt_epi8(_mm_xor_si128(offset, sign), letter_limit);
        const __m128i others = _mm_or_si128(_mm_cmpeq_epi8(chunk, space),
                                            _mm_or_si128(_mm_cmpeq_epi8(chunk, apostrophe), _mm_cmpeq_epi8(chunk, question)));
        const auto mask = static_cast<unsigned>(_mm_movemask_epi8(_mm_or_si128(letters, others)));
        if (mask != 0xFFFF) return pos + static_cast<std::size_t>(std::countr_zero(~mask & 0xFFFFu));
    }
#endif
    return piece_end_plain(text, pos);
}

}  // namespace quillthorn::detail
