#pragma once
// Bytes as numbers (internal to the engine): loading and storing them in a
// fixed order, packing a short text into one number, counting zero bytes,
// hashing, and the width of the padded copies that move short texts.
//
// Every form here is right on any byte order: the first byte of a chunk is
// always its lowest, so std::countr_zero finds the earliest byte everywhere.

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

namespace quillthorn::detail::bytes {

// Short texts (a word, a rendering kept in a cache slot) are moved as whole
// blocks of this many bytes, read from where at least that many are readable
// and written where as many are free: one load and one store, whatever the
// text's length, with the text at the start of the block.
inline constexpr std::size_t padded_copy_width = 16;

// The sizeof(Word) bytes at p as one number, the first byte lowest.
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

// The reverse of load_le64: v's eight bytes at p, the lowest first.
inline void store_le64(char* p, std::uint64_t v) noexcept {
    if constexpr (std::endian::native == std::endian::little) {
        std::memcpy(p, &v, sizeof v);
    } else {
        for (std::size_t i = 0; i < sizeof v; ++i) p[i] = static_cast<char>(v >> (8 * i));
    }
}

// How many of the eight bytes of v are zero, without a branch: each zero
// byte leaves its top bit set below, and the multiplication adds them up.
[[nodiscard]] constexpr std::size_t zero_bytes(std::uint64_t v) noexcept {
    constexpr std::uint64_t low7 = 0x7F7F7F7F7F7F7F7Full;
    const std::uint64_t tops = ~(((v & low7) + low7) | v | low7);
    return static_cast<std::size_t>(((tops >> 7) * 0x0101010101010101ull) >> 56);
}

// The low n bytes of a number set (all eight from n = 8 on).
[[nodiscard]] constexpr std::uint64_t low_mask(std::size_t n) noexcept {
    return n >= 8 ? ~0ull : (std::uint64_t{1} << (8 * n)) - 1;
}

// The bytes of a text of at most eight bytes as one number, first byte
// lowest, zero above the text, read without a byte loop and without reading
// outside the text: overlapping loads cover every byte once the length is
// known.
// Example: pack("you", 3) == 'y' | 'o' << 8 | 'u' << 16.
[[nodiscard]] inline std::uint64_t pack(const char* p, std::size_t n) noexcept {
    if (n >= 8) return load_le64(p);
    if (n >= 4) return load_le32(p) | load_le32(p + n - 4) << (8 * (n - 4));
    if (n == 0) return 0;
    return std::uint64_t{static_cast<unsigned char>(p[0])} |
           std::uint64_t{static_cast<unsigned char>(p[n / 2])} << (8 * (n / 2)) |
           std::uint64_t{static_cast<unsigned char>(p[n - 1])} << (8 * (n - 1));
}

// hash of a text of n <= 16 bytes given as its packed halves (pack of the
// first eight, and of the rest). Multiplying leaves the high bits well mixed,
// and those are the ones a hash table should use.
[[nodiscard]] constexpr std::uint64_t hash_packed(std::uint64_t low, std::uint64_t high) noexcept {
    return low * 0x9E3779B97F4A7C15ull ^ high * 0xC2B2AE3D27D4EB4Full;
}

// A hash of any text, its high bits well mixed.
[[nodiscard]] inline std::uint64_t hash(std::string_view text) noexcept {
    const char* p = text.data();
    const std::size_t n = text.size();
    if (n <= 16) {
        const std::size_t first = std::min<std::size_t>(n, 8);
        return hash_packed(pack(p, first), pack(p + first, n - first));
    }
    std::uint64_t h = 0x9E3779B97F4A7C15ull ^ n;
    for (std::size_t i = 0; i + 8 < n; i += 8) {
        h = (h ^ load_le64(p + i)) * 0xBF58476D1CE4E5B9ull;
        h ^= h >> 29;
    }
    h = (h ^ load_le64(p + n - 8)) * 0x94D049BB133111EBull;
    return h ^ (h >> 31);
}

}  // namespace quillthorn::detail::bytes
