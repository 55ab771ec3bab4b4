#pragma once
// A cache from short strings to short strings, for per-word results that a
// long text asks for again and again (internal to the engine): the store
// behind the rendered-word cache (engine/rendered_word_cache.h).

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string_view>
#include <type_traits>
#include <vector>

#include "engine/byte_scan.h"
#include "engine/zeroed_memory.h"

namespace quillthorn::detail {

namespace bytes {

inline std::uint64_t low_mask(std::size_t n) noexcept { return n >= 8 ? ~0ull : (std::uint64_t{1} << (8 * n)) - 1; }

// The bytes of a text of at most eight bytes as one number, first byte
// lowest, zero above the text, read without a byte loop and without reading
// outside the text: overlapping loads cover every byte once the length is
// known.
inline std::uint64_t pack(const char* p, std::size_t n) noexcept {
    if (n >= 8) return load_le64(p);
    if (n >= 4) return load_le32(p) | load_le32(p + n - 4) << (8 * (n - 4));
    if (n == 0) return 0;
    return std::uint64_t{static_cast<unsigned char>(p[0])} | std::uint64_t{static_cast<unsigned char>(p[n / 2])} << (8 * (n / 2)) |
           std::uint64_t{static_cast<unsigned char>(p[n - 1])} << (8 * (n - 1));
}

}  // namespace bytes

// hash_bytes of a text of n <= 16 bytes given as its packed halves
// (bytes::pack of the first eight, and of the rest). Multiplying leaves the
// high bits well mixed, and those are the ones the cache uses.
[[nodiscard]] inline std::uint64_t hash_packed(std::uint64_t low, std::uint64_t high) noexcept {
    return low * 0x9E3779B97F4A7C15ull ^ high * 0xC2B2AE3D27D4EB4Full;
}

[[nodiscard]] inline std::uint64_t hash_bytes(std::string_view text) noexcept {
    const char* p = text.data();
    const std::size_t n = text.size();
    if (n <= 16) {
        const std::size_t first = std::min<std::size_t>(n, 8);
        return hash_packed(bytes::pack(p, first), bytes::pack(p + first, n - first));
    }
    std::uint64_t h = 0x9E3779B97F4A7C15ull ^ n;
    for (std::size_t i = 0; i + 8 < n; i += 8) {
        h = (h ^ bytes::load_le64(p + i)) * 0xBF58476D1CE4E5B9ull;
        h ^= h >> 29;
    }
    h = (h ^ bytes::load_le64(p + n - 8)) * 0x94D049BB133111EBull;
    return h ^ (h >> 31);
}

// The key of a lookup as the slots compare it: its bytes packed (up to 16),
// or its hash, and the hash that picks its first slot.
struct cache_key {
    std::uint64_t low;
    std::uint64_t high;
    std::uint64_t hash;
};

inline constexpr std::size_t longest_short_key = 16;

// The key packed for find and insert. Memory from the key up to
// readable_end may be read: where that is 16 bytes or more, a short key is
// packed in one or two loads.
[[nodiscard]] inline cache_key cache_key_of(std::string_view key, const char* readable_end) noexcept {
    const char* p = key.data();
    const std::size_t n = key.size();
    if (n > longest_short_key) {
        const std::uint64_t hash = hash_bytes(key);
        return {hash | 1, 0, hash};  // never 0, the mark of a free slot
    }
    std::uint64_t low, high;
    if (readable_end - p >= 16) {
        low = bytes::load_le64(p) & bytes::low_mask(n);
        high = n > 8 ? bytes::load_le64(p + 8) & bytes::low_mask(n - 8) : 0;
    } else {
        const std::size_t first = std::min<std::size_t>(n, 8);
        low = bytes::pack(p, first);
        high = bytes::pack(p + first, n - first);
    }
    return {low, high, hash_packed(low, high)};
}

[[nodiscard]] inline cache_key cache_key_of(std::string_view key) noexcept {
    return cache_key_of(key, key.data() + key.size());
}

// Open addressing over 32-byte slots. A key of up to 16 bytes and a value of
// up to 11 are kept in the slot itself, so that a hit reads one place in
// memory; longer ones go to an arena of fixed chunks beside the slots. Keys
// are non-empty and hold no NUL byte (a short key is kept zero-padded); keys
// and values are at most 65535 bytes; each entry carries four bytes of the
// caller's own, an Info (trivially copyable).
//
// Entries are handed out as copies and pointers: a pointer stays valid until
// the next insert or clear(), a copy until clear() (the arena never moves).
// A value kept in the slot is read from the entry, or, when it equals the
// key, from the key the caller passes.
//
// Example:
//   word_cache<std::uint32_t> cache(1 << 20);
//   const cache_key you = cache_key_of("you");
//   cache.insert("you", you, "thou", 0);
//   cache.value_of(*cache.find("you", you), "you") == "thou"
template <typename Info>
class word_cache {
    static_assert(sizeof(Info) == 4 && std::is_trivially_copyable_v<Info>);

public:
    class entry {
    public:
        [[nodiscard]] const Info& info() const noexcept { return info_; }

    private:
        friend class word_cache;
        char key_[16];         // a short key, zero after it; a long key's hash and record
        char value_[11];       // a short value; a long one's record
        std::uint8_t form_;    // the short value's length, and the flags below
        Info info_;
    };
    static_assert(sizeof(entry) == 32 && std::is_standard_layout_v<entry>);

    static constexpr std::size_t longest = 0xFFFF;

    // max_bytes bounds the slots and the arena together.
    explicit word_cache(std::size_t max_bytes) : max_bytes_(max_bytes) { clear(); }

    [[nodiscard]] const entry* find(std::string_view key, const cache_key& code) const noexcept {
        if (key.size() > longest_short_key) return find_long(key, code);
        for (std::size_t i = code.hash >> shift_;; i = (i + 1) & mask_) {
            const entry& e = slots_[i];
            const std::uint64_t low = bytes::load_le64(e.key_);
            if (low == code.low && bytes::load_le64(e.key_ + 8) == code.high && (e.form_ & long_key) == 0) return &e;
            if (low == 0) return nullptr;
        }
    }

    // Starts fetching the slot where a find for code begins.
    void prefetch(const cache_key& code) const noexcept {
        detail::prefetch(&slots_[code.hash >> shift_]);
    }

    // Whether the entry may be inserted before clear(): a key the cache can
    // keep, sizes within bounds, and room.
    [[nodiscard]] bool fits(std::string_view key, const cache_key& code, std::string_view value) const noexcept {
        if (key.empty() || key.size() > longest || value.size() > longest) return false;
        if (holds_nul(key, code)) return false;  // a short key is kept zero-padded
        const std::size_t slot_bytes = slot_count_ * sizeof(entry) * (needs_more_slots() ? 2 : 1);
        return slot_bytes + arena_bytes_ + std::max(chunk_size, record_size(key, value)) <= max_bytes_;
    }

    [[nodiscard]] bool fits(std::string_view key, std::string_view value) const noexcept {
        return fits(key, cache_key_of(key), value);
    }

    // key must be absent, and fits(key, code, value).
    entry insert(std::string_view key, const cache_key& code, std::string_view value, const Info& info) {
        if (needs_more_slots()) grow();
        entry added{};
        added.info_ = info;
        const bool same = value.size() == key.size() && (value.data() == key.data() || value == key);
        if (key.size() > longest_short_key) {
            bytes::store_le64(added.key_, code.low);
            store_pointer(added.key_ + 8, store_record(key, same ? std::string_view() : value));
            added.form_ = static_cast<std::uint8_t>(long_key | (same ? value_is_key : 0));
        } else {
            // The key as it was packed, zero-padded, as find compares it.
            bytes::store_le64(added.key_, code.low);
            bytes::store_le64(added.key_ + 8, code.high);
            if (same) {
                added.form_ = value_is_key;
            } else if (value.size() <= sizeof added.value_) {
                std::memcpy(added.value_, value.data(), value.size());
                added.form_ = static_cast<std::uint8_t>(value.size());
            } else {
                store_pointer(added.value_, store_record({}, value));
                added.form_ = value_in_arena;
            }
        }
        place(code.hash, added);
        ++count_;
        return added;
    }

    // The value of an entry found for key.
    [[nodiscard]] static std::string_view value_of(const entry& e, std::string_view key) noexcept {
        if ((e.form_ & value_is_key) != 0) return key;
        if ((e.form_ & long_key) != 0) return record_value(load_pointer(e.key_ + 8));
        if ((e.form_ & value_in_arena) != 0) return record_value(load_pointer(e.value_));
        return std::string_view(e.value_, e.form_ & short_length);
    }

    // A value kept in its slot, as 16 bytes to copy whole: they start with
    // the value; the bytes after it are the entry's own.
    struct slot_value {
        const char* bytes;
        std::size_t length;
    };

    // Whether value_in_slot may be asked for the entry: a short key, with a
    // value that is the key or is short.
    [[nodiscard]] static bool value_is_in_slot(const entry& e) noexcept {
        return (e.form_ & (long_key | value_in_arena)) == 0;
    }

    // The value of an entry found for a key of key_length bytes, whose value
    // is in its slot. The 16 bytes lie within the entry, read as bytes.
    [[nodiscard]] static slot_value value_in_slot(const entry& e, std::size_t key_length) noexcept {
        const char* bytes = reinterpret_cast<const char*>(&e);
        static_assert(offsetof(entry, value_) + 16 == sizeof(entry) && offsetof(entry, key_) < offsetof(entry, value_));
        // Which of the two, chosen without a branch: the hits of a text
        // mix both forms with no pattern. A value that is the key keeps no
        // short length.
        const std::size_t is_key = (e.form_ & value_is_key) / value_is_key;
        const std::size_t offset = offsetof(entry, value_) - is_key * (offsetof(entry, value_) - offsetof(entry, key_));
        return {bytes + offset, static_cast<std::size_t>(e.form_ & short_length) + is_key * key_length};
    }

    [[nodiscard]] std::size_t size() const noexcept { return count_; }

    // Empties the cache, down to its first slots.
    void clear() {
        use_slots(first_slots());
        count_ = 0;
        chunks_.clear();
        chunk_next_ = nullptr;
        chunk_left_ = 0;
        arena_bytes_ = 0;
    }

private:
    static constexpr std::uint8_t short_length = 0x0F;
    static constexpr std::uint8_t long_key = 0x10;
    static constexpr std::uint8_t value_in_arena = 0x20;
    static constexpr std::uint8_t value_is_key = 0x40;
    // The first table: a large page where the system has them (it costs one
    // fault however many of its slots are used), unless the bound leaves no
    // room for the table to grow twice; else 1024 slots.
    [[nodiscard]] std::size_t first_slots() const noexcept {
        std::size_t count = std::max(large_page_size / sizeof(entry), std::size_t{1024});
        while (count > 1024 && count * sizeof(entry) * 4 > max_bytes_) count /= 2;
        return count;
    }
    static constexpr std::size_t chunk_size = std::size_t{1} << 16;

    static void store_pointer(char* p, const char* pointer) noexcept { std::memcpy(p, &pointer, sizeof pointer); }
    static const char* load_pointer(const char* p) noexcept {
        const char* pointer;
        std::memcpy(&pointer, p, sizeof pointer);
        return pointer;
    }
    static std::size_t load_u16(const char* p) noexcept {
        std::uint16_t v;
        std::memcpy(&v, p, 2);
        return v;
    }

    // Whether a key holds a NUL byte. A short key's packed bytes hold a zero
    // byte for each byte of padding: any more, and one is the key's own.
    static bool holds_nul(std::string_view key, const cache_key& code) noexcept {
        const std::size_t n = key.size();
        if (n > longest_short_key) return key.find('\0') != std::string_view::npos;
        return bytes::zero_bytes(code.low) + bytes::zero_bytes(code.high) + n > longest_short_key;
    }

    // A record in the arena: the key's length and the value's (two bytes
    // each), then the key's bytes and the value's.
    static std::size_t record_size(std::string_view key, std::string_view value) noexcept {
        return 4 + key.size() + value.size();
    }
    static std::string_view record_key(const entry& e) noexcept {
        const char* record = load_pointer(e.key_ + 8);
        return std::string_view(record + 4, load_u16(record));
    }
    // A long key's record holds no value when the value is the key.
    static std::string_view record_value(const char* record) noexcept {
        return std::string_view(record + 4 + load_u16(record), load_u16(record + 2));
    }

    const char* store_record(std::string_view key, std::string_view value) {
        const std::size_t size = record_size(key, value);
        char* record;
        if (size > chunk_size / 4) {
            // A large record gets a block of its own; the chunk in use goes on.
            chunks_.emplace_back(new char[size]);
            arena_bytes_ += size;
            record = chunks_.back().get();
        } else {
            if (size > chunk_left_) {
                chunks_.emplace_back(new char[chunk_size]);
                arena_bytes_ += chunk_size;
                chunk_next_ = chunks_.back().get();
                chunk_left_ = chunk_size;
            }
            record = chunk_next_;
            chunk_next_ += size;
            chunk_left_ -= size;
        }
        const auto key_length = static_cast<std::uint16_t>(key.size());
        const auto value_length = static_cast<std::uint16_t>(value.size());
        std::memcpy(record, &key_length, 2);
        std::memcpy(record + 2, &value_length, 2);
        if (!key.empty()) std::memcpy(record + 4, key.data(), key.size());
        if (!value.empty()) std::memcpy(record + 4 + key.size(), value.data(), value.size());
        return record;
    }

    [[nodiscard]] bool needs_more_slots() const noexcept { return (count_ + 1) * 4 > slot_count_ * 3; }

    void place(std::uint64_t hash, const entry& e) noexcept {
        std::size_t i = hash >> shift_;
        while (bytes::load_le64(slots_[i].key_) != 0) i = (i + 1) & mask_;
        slots_[i] = e;
    }

    const entry* find_long(std::string_view key, const cache_key& code) const noexcept {
        for (std::size_t i = code.hash >> shift_;; i = (i + 1) & mask_) {
            const entry& e = slots_[i];
            const std::uint64_t low = bytes::load_le64(e.key_);
            if (low == 0) return nullptr;
            if (low == code.low && (e.form_ & long_key) != 0 && record_key(e) == key) return &e;
        }
    }

    static std::uint64_t hash_of(const entry& e) noexcept {
        if ((e.form_ & long_key) != 0) return hash_bytes(record_key(e));
        return hash_packed(bytes::load_le64(e.key_), bytes::load_le64(e.key_ + 8));
    }

    // Fresh slots, all empty (zeroed memory holds implicitly created
    // entries).
    void use_slots(std::size_t count) {
        slot_memory_ = zeroed_memory(count * sizeof(entry));
        slots_ = static_cast<entry*>(slot_memory_.data());
        slot_count_ = count;
        mask_ = count - 1;
        shift_ = 64 - static_cast<unsigned>(std::countr_zero(count));
    }

    void grow() {
        const zeroed_memory old_memory = std::move(slot_memory_);
        const entry* const old = slots_;
        const std::size_t old_count = slot_count_;
        use_slots(old_count * 2);
        for (std::size_t i = 0; i < old_count; ++i)
            if (bytes::load_le64(old[i].key_) != 0) place(hash_of(old[i]), old[i]);
    }

    std::size_t max_bytes_;
    zeroed_memory slot_memory_;
    entry* slots_ = nullptr;
    std::size_t slot_count_ = 0;
    std::size_t mask_ = 0;
    unsigned shift_ = 0;  // a hash's first slot is its top bits
    std::size_t count_ = 0;
    std::vector<std::unique_ptr<char[]>> chunks_;
    char* chunk_next_ = nullptr;
    std::size_t chunk_left_ = 0;
    std::size_t arena_bytes_ = 0;
};

}  // namespace quillthorn::detail
