#pragma once
// Sixteen bytes at a time (internal to the engine): a small wrapper over
// SSE2, so that a scanner states each test on bytes once, in the alphabet's
// terms (engine/alphabet.h), and reads like the plain form beside it.
//
// It is compiled where the target has SSE2 (GCC and Clang define __SSE2__;
// MSVC defines _M_X64, or _M_IX86_FP of 2 on 32-bit x86), unless
// QUILLTHORN_NO_SIMD is defined: the tests build the engine a second time
// that way, so that the plain forms run on every machine. QUILLTHORN_SSE2
// tells which.
//
// Example: byte_vector::load("ab, 7c----------").is(',').mask() == 0b100.

#include <cstdint>

#if !defined(QUILLTHORN_NO_SIMD) && (defined(__SSE2__) || defined(_M_X64) || (defined(_M_IX86_FP) && _M_IX86_FP >= 2))
#define QUILLTHORN_SSE2 1
#include <emmintrin.h>
#else
#define QUILLTHORN_SSE2 0
#endif

namespace quillthorn::detail {

#if QUILLTHORN_SSE2

// Sixteen bytes, lane i holding byte i. A test gives a vector whose lane i
// has its top bit set where the test holds for byte i (its other bits mean
// nothing); tests are joined with | and &, and mask() gathers the top bits.
class byte_vector {
public:
    [[nodiscard]] static byte_vector load(const char* p) noexcept {
        return byte_vector(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p)));
    }

    // The byte is c.
    [[nodiscard]] byte_vector is(unsigned char c) const noexcept {
        return byte_vector(_mm_cmpeq_epi8(v_, _mm_set1_epi8(static_cast<char>(c))));
    }

    // The byte lies from first to last. Adding 128 - first moves the range
    // to start at -128, where one signed compare finds its end.
    [[nodiscard]] byte_vector in(unsigned char first, unsigned char last) const noexcept {
        const __m128i moved = _mm_add_epi8(v_, _mm_set1_epi8(static_cast<char>(128 - first)));
        return byte_vector(_mm_cmplt_epi8(moved, _mm_set1_epi8(static_cast<char>(last - first + 1 - 128))));
    }

    // The byte belongs to a character outside ASCII: its own top bit.
    [[nodiscard]] byte_vector outside_ascii() const noexcept { return *this; }

    // The bytes with the given bits set.
    [[nodiscard]] byte_vector operator|(unsigned char bits) const noexcept {
        return byte_vector(_mm_or_si128(v_, _mm_set1_epi8(static_cast<char>(bits))));
    }

    [[nodiscard]] byte_vector operator|(byte_vector other) const noexcept {
        return byte_vector(_mm_or_si128(v_, other.v_));
    }
    [[nodiscard]] byte_vector operator&(byte_vector other) const noexcept {
        return byte_vector(_mm_and_si128(v_, other.v_));
    }

    // Bit i set where lane i's top bit is.
    [[nodiscard]] std::uint32_t mask() const noexcept { return static_cast<std::uint32_t>(_mm_movemask_epi8(v_)); }

private:
    explicit byte_vector(__m128i v) noexcept : v_(v) {}
    __m128i v_;
};

// A hint to bring the memory at p into the processor's caches ahead of use.
inline void prefetch(const void* p) noexcept { _mm_prefetch(static_cast<const char*>(p), _MM_HINT_T0); }

#else

// Nothing, where the target offers no portable way.
inline void prefetch(const void*) noexcept {}

#endif

}  // namespace quillthorn::detail
