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

// A hint to bring the memory at p into the processor's caches ahead of its
// use; nothing where the target offers no portable way.
inline void prefetch(const void* p) noexcept {
#if QUILLTHORN_SSE2
    _mm_prefetch(static_cast<const char*>(p), _MM_HINT_T0);
#else
    (void)p;
#endif
}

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

// The bytes a word of the text may hold: ASCII letters, digits, the
// underscore, the apostrophe and the question mark, and every byte of a
// character outside ASCII (which of those are word characters takes
// decoding).
[[nodiscard]] constexpr bool is_word_byte(char c) noexcept {
    const auto b = static_cast<unsigned char>(c);
    return b >= 0x80 || (b >= 'a' && b <= 'z') || (b >= 'A' && b <= 'Z') || (b >= '0' && b <= '9') || b == '_' ||
           b == '\'' || b == '?';
}

struct word_scan {
    std::size_t end;  // of the run of word bytes
    bool non_ascii;   // whether the run holds a byte outside ASCII
};

// The run of word bytes that starts at pos in text.
// Example: scan_word("don't go", 0) == {5, false};
// scan_word("M\xC3\xBCller, ja", 0) == {7, true}.
[[nodiscard]] inline word_scan scan_word_plain(std::string_view text, std::size_t pos) noexcept {
    bool non_ascii = false;
    for (; pos < text.size() && is_word_byte(text[pos]); ++pos)
        non_ascii = non_ascii || static_cast<unsigned char>(text[pos]) >= 0x80;
    return {pos, non_ascii};
}

[[nodiscard]] inline word_scan scan_word(std::string_view text, std::size_t pos) noexcept {
    bool non_ascii = false;
#if QUILLTHORN_SSE2
    const __m128i case_bit = _mm_set1_epi8(0x20);
    const __m128i sign = _mm_set1_epi8(static_cast<char>(0x80));
    const __m128i a = _mm_set1_epi8('a');
    const __m128i zero = _mm_set1_epi8('0');
    const __m128i letter_limit = _mm_set1_epi8(static_cast<char>(26 - 128));
    const __m128i digit_limit = _mm_set1_epi8(static_cast<char>(10 - 128));
    const __m128i underscore = _mm_set1_epi8('_');
    const __m128i apostrophe = _mm_set1_epi8('\'');
    const __m128i question = _mm_set1_epi8('?');
    for (; pos + 16 <= text.size(); pos += 16) {
        const __m128i chunk = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text.data() + pos));
        // Ranges by a signed compare of the offset from the range's start,
        // shifted by 128: a letter's lower-case form lies in 'a'..'z'.
        const __m128i letters =
            _mm_cmplt_epi8(_mm_xor_si128(_mm_sub_epi8(_mm_or_si128(chunk, case_bit), a), sign), letter_limit);
        const __m128i digits = _mm_cmplt_epi8(_mm_xor_si128(_mm_sub_epi8(chunk, zero), sign), digit_limit);
        const __m128i others = _mm_or_si128(_mm_cmpeq_epi8(chunk, underscore),
                                            _mm_or_si128(_mm_cmpeq_epi8(chunk, apostrophe), _mm_cmpeq_epi8(chunk, question)));
        const auto high = static_cast<unsigned>(_mm_movemask_epi8(chunk));
        const auto word = static_cast<unsigned>(_mm_movemask_epi8(_mm_or_si128(letters, _mm_or_si128(digits, others)))) | high;
        if (word != 0xFFFF) {
            const auto length = static_cast<unsigned>(std::countr_zero(~word & 0xFFFFu));
            return {pos + length, non_ascii || (high & ((1u << length) - 1)) != 0};
        }
        non_ascii = non_ascii || high != 0;
    }
#endif
    const word_scan rest = scan_word_plain(text, pos);
    return {rest.end, non_ascii || rest.non_ascii};
}

// Bit masks of the 64 bytes at p: bit i of each stands for p[i].
struct block_masks {
    std::uint64_t word;       // is_word_byte
    std::uint64_t non_ascii;  // bytes outside ASCII
};

// Example: for a block that starts "ab, c", word starts with bits 0, 1, 4.
[[nodiscard]] inline block_masks classify_block_plain(const char* p) noexcept {
    block_masks masks{0, 0};
    for (unsigned i = 0; i < 64; ++i) {
        masks.word |= std::uint64_t{is_word_byte(p[i])} << i;
        masks.non_ascii |= std::uint64_t{static_cast<unsigned char>(p[i]) >= 0x80} << i;
    }
    return masks;
}

[[nodiscard]] inline block_masks classify_block(const char* p) noexcept {
#if QUILLTHORN_SSE2
    const __m128i case_bit = _mm_set1_epi8(0x20);
    const __m128i sign = _mm_set1_epi8(static_cast<char>(0x80));
    const __m128i a = _mm_set1_epi8('a');
    const __m128i zero = _mm_set1_epi8('0');
    const __m128i letter_limit = _mm_set1_epi8(static_cast<char>(26 - 128));
    const __m128i digit_limit = _mm_set1_epi8(static_cast<char>(10 - 128));
    const __m128i underscore = _mm_set1_epi8('_');
    const __m128i apostrophe = _mm_set1_epi8('\'');
    const __m128i question = _mm_set1_epi8('?');
    block_masks masks{0, 0};
    for (unsigned i = 0; i < 4; ++i) {
        const __m128i chunk = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 16 * i));
        // As in scan_word.
        const __m128i letters =
            _mm_cmplt_epi8(_mm_xor_si128(_mm_sub_epi8(_mm_or_si128(chunk, case_bit), a), sign), letter_limit);
        const __m128i digits = _mm_cmplt_epi8(_mm_xor_si128(_mm_sub_epi8(chunk, zero), sign), digit_limit);
        const __m128i others = _mm_or_si128(_mm_cmpeq_epi8(chunk, underscore),
                                            _mm_or_si128(_mm_cmpeq_epi8(chunk, apostrophe), _mm_cmpeq_epi8(chunk, question)));
        const auto high = static_cast<std::uint64_t>(_mm_movemask_epi8(chunk));
        const auto word = static_cast<std::uint64_t>(_mm_movemask_epi8(_mm_or_si128(letters, _mm_or_si128(digits, others))));
        masks.word |= (word | high) << (16 * i);
        masks.non_ascii |= high << (16 * i);
    }
    return masks;
#else
    return classify_block_plain(p);
#endif
}

}  // namespace quillthorn::detail
