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

// The sizeof(Word) bytes at p as one number, the first byte lowest,
// whatever the machine's byte order: the first byte of a chunk is always its
// lowest, so std::countr_zero finds the earliest byte everywhere.
// Example: load_le<std::uint64_t>("ab cdefg") & 0xFF == 'a'.
template <typename Word>
[[nodiscard]] inline Word load_le(const char* p) noexcept {
    Word v = 0;
    if constexpr (std::endian::native == std::endian::little) {
        std::memcpy(&v, p, sizeof v);
    } else {
        // Compilers turn this into one byte-reversing load.
        for (std::size_t i = 0; i < sizeof v; ++i) v |= Word{static_cast<unsigned char>(p[i])} << (8 * i);
    }
    return v;
}

// Eight and four bytes at p, the first byte lowest.
[[nodiscard]] inline std::uint64_t load_le64(const char* p) noexcept { return load_le<std::uint64_t>(p); }
[[nodiscard]] inline std::uint64_t load_le32(const char* p) noexcept { return load_le<std::uint32_t>(p); }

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

// The end of the run of ASCII bytes that starts at pos in text.
// Example: ascii_end("abc\xC3\xA9", 0) == 3.
[[nodiscard]] inline std::size_t ascii_end_plain(std::string_view text, std::size_t pos) noexcept {
    constexpr std::uint64_t high = 0x8080808080808080ull;
    for (; pos + 8 <= text.size(); pos += 8) {
        const std::uint64_t found = bytes::load_le64(text.data() + pos) & high;
        if (found != 0) return pos + static_cast<std::size_t>(std::countr_zero(found)) / 8;
    }
    while (pos < text.size() && static_cast<unsigned char>(text[pos]) < 0x80) ++pos;
    return pos;
}

[[nodiscard]] inline std::size_t ascii_end(std::string_view text, std::size_t pos) noexcept {
#if QUILLTHORN_SSE2
    for (; pos + 16 <= text.size(); pos += 16) {
        const __m128i chunk = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text.data() + pos));
        const auto mask = static_cast<unsigned>(_mm_movemask_epi8(chunk));
        if (mask != 0) return pos + static_cast<std::size_t>(std::countr_zero(mask));
    }
#endif
    return ascii_end_plain(text, pos);
}

// A character boundary at or after pos (itself a boundary) such that the
// bytes from pos to it are well-formed UTF-8: how far the text can be taken
// as valid without decoding it character by character. The plain form takes
// runs of ASCII; the SSE2 form also runs of characters from U+0080 up,
// stopping short of any byte it does not vouch for (E0, ED, F0 and F4 lead
// characters whose second byte has a narrower range, and anything
// ill-formed), for a decoder to look at.
// Example: skip_valid_utf8("ab\xFF", 0) == 2.
[[nodiscard]] inline std::size_t skip_valid_utf8_plain(std::string_view text, std::size_t pos) noexcept {
    return ascii_end_plain(text, pos);
}

[[nodiscard]] inline std::size_t skip_valid_utf8(std::string_view text, std::size_t pos) noexcept {
#if QUILLTHORN_SSE2
    const __m128i sign = _mm_set1_epi8(static_cast<char>(0x80));
    // Bytes in [low, high], as a mask of 16 bits.
    const auto in_range = [&](__m128i chunk, int first, int last) {
        const __m128i offset = _mm_xor_si128(_mm_sub_epi8(chunk, _mm_set1_epi8(static_cast<char>(first))), sign);
        return static_cast<std::uint32_t>(
            _mm_movemask_epi8(_mm_cmplt_epi8(offset, _mm_set1_epi8(static_cast<char>(last - first + 1 - 128)))));
    };
    std::size_t boundary = pos;
    std::uint32_t carry = 0;  // continuation bytes owed by a character begun in the last chunk
    for (; pos + 16 <= text.size(); pos += 16) {
        const __m128i chunk = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text.data() + pos));
        const auto high = static_cast<std::uint32_t>(_mm_movemask_epi8(chunk));
        if (high == 0 && carry == 0) {
            boundary = pos + 16;
            continue;
        }
        const std::uint32_t continuation = in_range(chunk, 0x80, 0xBF);
        const std::uint32_t lead2 = in_range(chunk, 0xC2, 0xDF);
        const std::uint32_t lead3 = in_range(chunk, 0xE0, 0xEF);
        const std::uint32_t lead4 = in_range(chunk, 0xF0, 0xF4);
        const auto narrow = static_cast<std::uint32_t>(_mm_movemask_epi8(
            _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(chunk, _mm_set1_epi8(static_cast<char>(0xE0))),
                                      _mm_cmpeq_epi8(chunk, _mm_set1_epi8(static_cast<char>(0xED)))),
                         _mm_or_si128(_mm_cmpeq_epi8(chunk, _mm_set1_epi8(static_cast<char>(0xF0))),
                                      _mm_cmpeq_epi8(chunk, _mm_set1_epi8(static_cast<char>(0xF4)))))));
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

// The marks that survive tokenising and are not word bytes: . , ! ;
[[nodiscard]] constexpr bool is_separator_mark(char c) noexcept { return c == '.' || c == ',' || c == '!' || c == ';'; }

// Bit masks of 16 or 64 bytes: bit i stands for byte i.
struct byte_masks {
    std::uint64_t word;       // is_word_byte
    std::uint64_t piece;      // is_piece_byte
    std::uint64_t non_ascii;  // bytes outside ASCII
    std::uint64_t mark;       // is_separator_mark
};

#if QUILLTHORN_SSE2
inline byte_masks classify_16(__m128i chunk) noexcept {
    const __m128i sign = _mm_set1_epi8(static_cast<char>(0x80));
    // Ranges by a signed compare of the offset from the range's start,
    // shifted by 128: a letter's lower-case form lies in 'a'..'z'.
    const __m128i letters = _mm_cmplt_epi8(
        _mm_xor_si128(_mm_sub_epi8(_mm_or_si128(chunk, _mm_set1_epi8(0x20)), _mm_set1_epi8('a')), sign),
        _mm_set1_epi8(static_cast<char>(26 - 128)));
    const __m128i digits = _mm_cmplt_epi8(_mm_xor_si128(_mm_sub_epi8(chunk, _mm_set1_epi8('0')), sign),
                                          _mm_set1_epi8(static_cast<char>(10 - 128)));
    const __m128i piece = _mm_or_si128(
        letters, _mm_or_si128(_mm_cmpeq_epi8(chunk, _mm_set1_epi8(' ')),
                              _mm_or_si128(_mm_cmpeq_epi8(chunk, _mm_set1_epi8('\'')), _mm_cmpeq_epi8(chunk, _mm_set1_epi8('?')))));
    const __m128i other_word = _mm_or_si128(digits, _mm_cmpeq_epi8(chunk, _mm_set1_epi8('_')));
    const auto non_ascii = static_cast<unsigned>(_mm_movemask_epi8(chunk));
    const auto piece_bits = static_cast<unsigned>(_mm_movemask_epi8(piece));
    const auto space_bits = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(chunk, _mm_set1_epi8(' '))));
    const auto other_bits = static_cast<unsigned>(_mm_movemask_epi8(other_word));
    const __m128i marks = _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(chunk, _mm_set1_epi8('.')), _mm_cmpeq_epi8(chunk, _mm_set1_epi8(','))),
                                       _mm_or_si128(_mm_cmpeq_epi8(chunk, _mm_set1_epi8('!')), _mm_cmpeq_epi8(chunk, _mm_set1_epi8(';'))));
    const auto mark_bits = static_cast<unsigned>(_mm_movemask_epi8(marks));
    return {(piece_bits & ~space_bits) | other_bits | non_ascii, piece_bits, non_ascii, mark_bits};
}
#endif

// The end of the run of word bytes that starts at pos in text.
// Example: scan_word("don't go", 0) == 5; scan_word("M\xC3\xBCller, ja", 0) == 7.
[[nodiscard]] inline std::size_t scan_word_plain(std::string_view text, std::size_t pos) noexcept {
    while (pos < text.size() && is_word_byte(text[pos])) ++pos;
    return pos;
}

[[nodiscard]] inline std::size_t scan_word(std::string_view text, std::size_t pos) noexcept {
#if QUILLTHORN_SSE2
    for (; pos + 16 <= text.size(); pos += 16) {
        const auto word = static_cast<unsigned>(
            classify_16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(text.data() + pos))).word);
        if (word != 0xFFFF) return pos + static_cast<std::size_t>(std::countr_zero(~word & 0xFFFFu));
    }
#endif
    return scan_word_plain(text, pos);
}

// The masks of the 64 bytes at p.
// Example: for a block that starts "ab, 7c", word has bits 0, 1, 4 and 5
// set, piece bits 0, 1, 3 and 5, mark bit 2.
[[nodiscard]] inline byte_masks classify_64_plain(const char* p) noexcept {
    byte_masks masks{0, 0, 0, 0};
    for (unsigned i = 0; i < 64; ++i) {
        masks.word |= std::uint64_t{is_word_byte(p[i])} << i;
        masks.piece |= std::uint64_t{is_piece_byte(p[i])} << i;
        masks.non_ascii |= std::uint64_t{static_cast<unsigned char>(p[i]) >= 0x80} << i;
        masks.mark |= std::uint64_t{is_separator_mark(p[i])} << i;
    }
    return masks;
}

[[nodiscard]] inline byte_masks classify_64(const char* p) noexcept {
#if QUILLTHORN_SSE2
    byte_masks masks{0, 0, 0, 0};
    for (unsigned i = 0; i < 4; ++i) {
        const byte_masks part = classify_16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 16 * i)));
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
