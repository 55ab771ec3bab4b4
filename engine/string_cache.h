#pragma once
// A cache from short strings to short strings, for per-word results that a
// long text asks for again and again (internal to the engine).

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <string>
#include <string_view>
#include <vector>

#include "engine/byte_scan.h"

namespace quillthorn::detail {

namespace bytes {

// The last 1 to 8 bytes of text (n of them), read without a byte loop and
// without reading outside text: overlapping loads cover every byte once the
// length is known.
inline std::uint64_t tail_bits(const char* p, std::size_t n) noexcept {
    if (n >= 8) return load_le64(p + n - 8);
    if (n >= 4) return load_le32(p) | load_le32(p + n - 4) << 32;
    if (n == 0) return 0;
    return std::uint64_t{static_cast<unsigned char>(p[0])} | std::uint64_t{static_cast<unsigned char>(p[n / 2])} << 8 |
           std::uint64_t{static_cast<unsigned char>(p[n - 1])} << 16;
}

// The bytes of a text of at most eight bytes as one number, first byte
// lowest, zero above the text: the same number that masking load_le64 gives
// where eight bytes may be read.
inline std::uint64_t pack(const char* p, std::size_t n) noexcept {
    std::uint64_t v = 0;
    for (std::size_t i = 0; i < n; ++i) v |= std::uint64_t{static_cast<unsigned char>(p[i])} << (8 * i);
    return v;
}

inline std::uint64_t low_mask(std::size_t n) noexcept { return n >= 8 ? ~0ull : (std::uint64_t{1} << (8 * n)) - 1; }

// pack of a text of at most eight bytes; in one load when the memory up to
// readable_end may be read (nullptr: nothing past the text may).
inline std::uint64_t pack_fast(std::string_view text, const char* readable_end) noexcept {
    if (readable_end != nullptr && text.data() + 8 <= readable_end) return load_le64(text.data()) & low_mask(text.size());
    return pack(text.data(), text.size());
}

}  // namespace bytes

// hash_bytes of a text of n <= 8 bytes, given bytes::pack of it.
[[nodiscard]] inline std::uint64_t hash_packed(std::uint64_t packed, std::size_t n) noexcept {
    std::uint64_t h = (0x9E3779B97F4A7C15ull ^ n ^ packed) * 0x94D049BB133111EBull;
    return h ^ (h >> 31);
}

[[nodiscard]] inline std::uint64_t hash_bytes(std::string_view text) noexcept {
    if (text.size() <= 8) return hash_packed(bytes::pack(text.data(), text.size()), text.size());
    std::uint64_t h = 0x9E3779B97F4A7C15ull ^ text.size();
    const char* p = text.data();
    std::size_t n = text.size();
    for (; n > 8; p += 8, n -= 8) {
        h = (h ^ bytes::load_le64(p)) * 0xBF58476D1CE4E5B9ull;
        h ^= h >> 29;
    }
    h = (h ^ bytes::tail_bits(p, n)) * 0x94D049BB133111EBull;
    return h ^ (h >> 31);
}

// Packed for the processor's caches: 16-byte slots, open addressing, over one
// byte arena that holds each key followed by its value. The arena moves only
// in make_room(): entries stay valid until it clears the cache, and the views
// value_of gives until the next make_room(). Keys and values up to 65535 bytes; each entry carries 32 bits
// of the caller's own.
//
// Example:
//   word_cache cache(1 << 20);
//   const std::uint64_t hash = hash_bytes("you");
//   cache.insert("you", hash, "thou", 0);
//   cache.value_of(*cache.find("you", hash)) == "thou"
class word_cache {
public:
    struct entry {
        std::uint32_t tag;           // high half of the key's hash
        std::uint32_t offset;        // of the key in the arena
        std::uint16_t key_length;    // 0 marks a free slot
        std::uint16_t value_length;  // the value follows the key
        std::uint32_t info;          // the caller's
    };

    static constexpr std::size_t longest = 0xFFFF;

    // The arena starts small and doubles, in make_room(), up to max_capacity.
    explicit word_cache(std::size_t max_capacity)
        : max_capacity_(max_capacity), capacity_(std::min(max_capacity, initial_capacity)) {}

    // Whether an entry of these sizes can still be inserted.
    [[nodiscard]] bool fits(std::string_view key, std::string_view value) const noexcept {
        return !key.empty() && key.size() <= longest && value.size() <= longest &&
               used_ + key.size() + value.size() <= capacity_;
    }

    [[nodiscard]] const entry* find(std::string_view key, std::uint64_t hash) const noexcept {
        if (key.size() <= 8) return find_packed(bytes::pack(key.data(), key.size()), key.size(), hash);
        if (slots_.empty()) return nullptr;
        const auto tag = static_cast<std::uint32_t>(hash >> 32);
        for (std::size_t i = hash & mask_;; i = (i + 1) & mask_) {
            const entry& e = slots_[i];
            if (e.key_length == 0) return nullptr;
            if (e.tag == tag && e.key_length == key.size() && same_bytes(arena_.get() + e.offset, key)) return &e;
        }
    }

    // find for a key of n <= 8 bytes given as bytes::pack of it, and its hash.
    [[nodiscard]] const entry* find_packed(std::uint64_t packed, std::size_t n, std::uint64_t hash) const noexcept {
        if (slots_.empty() || n == 0) return nullptr;
        const auto tag = static_cast<std::uint32_t>(hash >> 32);
        const std::uint64_t mask = bytes::low_mask(n);
        for (std::size_t i = hash & mask_;; i = (i + 1) & mask_) {
            const entry& e = slots_[i];
            if (e.key_length == 0) return nullptr;
            // The arena has eight bytes of slack, so the load stays inside it.
            if (e.tag == tag && e.key_length == n && (bytes::load_le64(arena_.get() + e.offset) & mask) == packed) return &e;
        }
    }

    // key must be absent, and fits(key, value).
    entry insert(std::string_view key, std::uint64_t hash, std::string_view value, std::uint32_t info) {
        if ((count_ + 1) * 2 > slots_.size()) grow();
        if (!arena_) {
            // Zeroed, so every byte may be read; the pages are touched only as used.
            arena_.reset(static_cast<char*>(std::calloc(capacity_ + 8, 1)));
            if (!arena_) throw std::bad_alloc();
        }
        const entry added{static_cast<std::uint32_t>(hash >> 32), static_cast<std::uint32_t>(used_),
                          static_cast<std::uint16_t>(key.size()), static_cast<std::uint16_t>(value.size()), info};
        std::memcpy(arena_.get() + used_, key.data(), key.size());
        std::memcpy(arena_.get() + used_ + key.size(), value.data(), value.size());
        used_ += key.size() + value.size();
        place(hash, added);
        ++count_;
        return added;
    }

    [[nodiscard]] std::string_view value_of(const entry& e) const noexcept {
        return std::string_view(arena_.get() + e.offset + e.key_length, e.value_length);
    }

    // Makes room for more entries once the arena is half full: doubles it
    // while it may grow, and then starts afresh. Returns whether it cleared
    // the cache. Call it only when no view from value_of is in use.
    bool make_room() {
        if (used_ * 2 <= capacity_) return false;
        if (grow_arena()) return false;
        clear();
        return true;
    }

    // Doubles the arena if it may still grow; entries stay valid, views from
    // value_of do not. Returns whether it grew.
    bool grow_arena() {
        if (capacity_ >= max_capacity_) return false;
        const std::size_t grown = std::min(max_capacity_, capacity_ * 2);
        if (arena_) {
            char* moved = static_cast<char*>(std::realloc(arena_.get(), grown + 8));
            if (moved == nullptr) throw std::bad_alloc();
            (void)arena_.release();
            arena_.reset(moved);
            std::memset(moved + capacity_ + 8, 0, grown - capacity_);  // every byte readable, as calloc left them
        }
        capacity_ = grown;
        return true;
    }

    void clear() {
        slots_.clear();
        mask_ = count_ = 0;
        used_ = 0;
    }

private:
    // Keys are mostly short words: compare them without a library call.
    static bool same_bytes(const char* stored, std::string_view key) noexcept {
        const char* p = key.data();
        std::size_t n = key.size();
        for (; n > 8; p += 8, stored += 8, n -= 8)
            if (bytes::load_le64(p) != bytes::load_le64(stored)) return false;
        return bytes::tail_bits(p, n) == bytes::tail_bits(stored, n);
    }

    void place(std::uint64_t hash, const entry& e) noexcept {
        std::size_t i = hash & mask_;
        while (slots_[i].key_length != 0) i = (i + 1) & mask_;
        slots_[i] = e;
    }

    void grow() {
        std::vector<entry> old = std::move(slots_);
        slots_.assign(old.empty() ? 256 : old.size() * 2, entry{});
        mask_ = slots_.size() - 1;
        for (const entry& e : old)
            if (e.key_length != 0) place(hash_bytes(std::string_view(arena_.get() + e.offset, e.key_length)), e);
    }

    struct release {
        void operator()(char* p) const noexcept { std::free(p); }
    };

    static constexpr std::size_t initial_capacity = std::size_t{1} << 16;

    std::size_t max_capacity_;
    std::size_t capacity_;
    std::vector<entry> slots_;
    std::size_t mask_ = 0;
    std::size_t count_ = 0;
    std::unique_ptr<char, release> arena_;
    std::size_t used_ = 0;
};

}  // namespace quillthorn::detail
