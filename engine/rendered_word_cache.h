#pragma once
// The rendered-word cache (internal to the engine): the rendering of each
// distinct word, or group of words, that the stream has met, with what a key
// with a space could make of it, so that a word met again costs one lookup
// and one copy.

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string_view>
#include <type_traits>
#include <unordered_map>
#include <vector>

#include "engine/byte_vector.h"
#include "engine/bytes.h"
#include "engine/large_pages.h"
#include "engine/phrase_pass.h"
#include "engine/zeroed_memory.h"

namespace quillthorn::detail {

// The key of a lookup as the slots compare it: its bytes packed (up to 16),
// or its hash, and the hash that picks its first slot.
struct cache_key {
    std::uint64_t low;
    std::uint64_t high;
    std::uint64_t hash;
};

inline constexpr std::size_t longest_short_key = 16;

// The key packed for find and keep. Memory from the key up to readable_end
// may be read: where that is 16 bytes or more, a short key is packed in one
// or two loads.
[[nodiscard]] inline cache_key cache_key_of(std::string_view key, const char* readable_end) noexcept {
    const char* p = key.data();
    const std::size_t n = key.size();
    if (n > longest_short_key) {
        const std::uint64_t hash = bytes::hash(key);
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
    return {low, high, bytes::hash_packed(low, high)};
}

[[nodiscard]] inline cache_key cache_key_of(std::string_view key) noexcept {
    return cache_key_of(key, key.data() + key.size());
}

// A rendering as the stream uses it: its text, and how a key with a space
// could join it to its neighbours.
struct rendered_word {
    std::string_view text;
    bool padded;             // bytes::padded_copy_width bytes may be read from text.data(), however short the text
    const key_parts* parts;  // never null; all empty where it has none
    bool may_join_next;      // parts->ends.any(): a key may join it to the next word
};

// Open addressing over 32-byte slots. A word of up to 16 bytes and a
// rendering of up to 11 are kept in the slot itself, so that a hit reads one
// place in memory; longer ones go to an arena of fixed chunks beside the
// slots, which never moves. Words are non-empty and hold no NUL byte (a
// short word is kept zero-padded); words and renderings are at most 65535
// bytes. Bounded: when a rendering does not fit, the cache starts afresh.
// A pointer to an entry stays valid until the next keep().
//
// Example:
//   rendered_word_cache cache(1 << 20);
//   const cache_key key = cache_key_of("thank");
//   cache.keep("thank", key, "thank", parts);  // parts.ends has the space of "thank you"
//   cache.rendering_of(*cache.find("thank", key), "thank").may_join_next == true
class rendered_word_cache {
public:
    class entry {
    private:
        friend class rendered_word_cache;
        char key_[16];       // a short word, zero after it; a long word's hash and record
        char value_[11];     // a short rendering; a long one's record
        std::uint8_t form_;  // the short rendering's length, and the flags below
        std::uint32_t may_join_next_ : 1;
        std::uint32_t parts_ : 31;  // the index of its key parts; 0, the empty parts, for none
    };
    static_assert(sizeof(entry) == 32 && std::is_standard_layout_v<entry>);

    static constexpr std::size_t longest = 0xFFFF;

    // max_bytes bounds the slots and the arena together.
    explicit rendered_word_cache(std::size_t max_bytes) : max_bytes_(max_bytes) { clear(); }

    [[nodiscard]] const entry* find(std::string_view words, const cache_key& code) const noexcept {
        if (words.size() > longest_short_key) return find_long(words, code);
        for (std::size_t i = first_slot(code.hash);; i = (i + 1) & mask_) {
            const entry& e = slots_[i];
            const std::uint64_t low = bytes::load_le64(e.key_);
            if (low == code.low && bytes::load_le64(e.key_ + 8) == code.high && (e.form_ & long_key) == 0) return &e;
            if (low == 0) return nullptr;
        }
    }

    // Starts fetching from memory the slot where a find for code begins.
    void prefetch(const cache_key& code) const noexcept { detail::prefetch(&slots_[first_slot(code.hash)]); }

    // Whether keep() takes the rendering without starting afresh: a word the
    // cache can keep, sizes within bounds, and room.
    [[nodiscard]] bool fits(std::string_view words, const cache_key& code, std::string_view rendering) const noexcept {
        if (words.empty() || words.size() > longest || rendering.size() > longest) return false;
        if (holds_nul(words, code)) return false;
        const std::size_t slot_bytes = slot_count_ * sizeof(entry) * (needs_more_slots() ? 2 : 1);
        return slot_bytes + arena_bytes_ + std::max(chunk_size, record_size(words, rendering)) <= max_bytes_;
    }

    // Keeps the rendering of words, which the cache does not hold yet.
    void keep(std::string_view words, const cache_key& code, std::string_view rendering, const key_parts& parts) {
        if (!fits(words, code, rendering)) {
            clear();
            if (!fits(words, code, rendering)) return;
        }
        entry added{};
        added.may_join_next_ = parts.ends.any() ? 1 : 0;
        // Many words have the same parts (all that end with "is" and no
        // other part, say): each set is kept once. There are fewer sets than
        // slot bytes, so the index fits.
        if (parts.ends.any() || parts.starts.any()) {
            const auto [kept, is_new] = part_index_.try_emplace(parts, static_cast<std::uint32_t>(parts_.size()));
            if (is_new) parts_.push_back(parts);
            added.parts_ = kept->second & 0x7FFFFFFFu;
        }
        insert(words, code, rendering, added);
    }

    [[nodiscard]] static bool may_join_next(const entry& e) noexcept { return e.may_join_next_ != 0; }

    [[nodiscard]] const key_parts& parts_of(const entry& e) const noexcept { return parts_[e.parts_]; }

    // The entry found for words.
    [[nodiscard]] rendered_word rendering_of(const entry& e, std::string_view words) const noexcept {
        if (in_slot(e)) {
            const slot_value value = rendering_in_slot(e, words.size());
            return {std::string_view(value.bytes, value.length), true, &parts_of(e), may_join_next(e)};
        }
        return {value_of(e, words), false, &parts_of(e), may_join_next(e)};
    }

    // The common case, a short rendering of a short word, is copied from the
    // slot in one go: when in_slot(e), bytes::padded_copy_width bytes that
    // start with it, all within the entry. The bytes after it are the
    // entry's own.
    struct slot_value {
        const char* bytes;
        std::size_t length;
    };
    [[nodiscard]] static bool in_slot(const entry& e) noexcept { return (e.form_ & (long_key | value_in_arena)) == 0; }
    [[nodiscard]] static slot_value rendering_in_slot(const entry& e, std::size_t word_length) noexcept {
        const char* bytes = reinterpret_cast<const char*>(&e);
        static_assert(offsetof(entry, value_) + bytes::padded_copy_width == sizeof(entry) &&
                      offsetof(entry, key_) < offsetof(entry, value_) &&
                      sizeof(entry{}.key_) == bytes::padded_copy_width);
        // Which of the two, chosen without a branch: the hits of a text mix
        // both forms with no pattern. A rendering that is the word keeps no
        // short length.
        const std::size_t is_key = (e.form_ & value_is_key) / value_is_key;
        const std::size_t offset = offsetof(entry, value_) - is_key * (offsetof(entry, value_) - offsetof(entry, key_));
        return {bytes + offset, static_cast<std::size_t>(e.form_ & short_length) + is_key * word_length};
    }

private:
    static constexpr std::uint8_t short_length = 0x0F;
    static constexpr std::uint8_t long_key = 0x10;
    static constexpr std::uint8_t value_in_arena = 0x20;
    static constexpr std::uint8_t value_is_key = 0x40;
    static constexpr std::size_t chunk_size = std::size_t{1} << 16;

    // The first table: a large page where the system has them (it costs one
    // fault however many of its slots are used), unless the bound leaves no
    // room for the table to grow twice; else 1024 slots.
    [[nodiscard]] std::size_t first_slots() const noexcept {
        std::size_t count = std::max(large_page_size / sizeof(entry), std::size_t{1024});
        while (count > 1024 && count * sizeof(entry) * 4 > max_bytes_) count /= 2;
        return count;
    }

    // A hash's first slot is its top bits.
    [[nodiscard]] std::size_t first_slot(std::uint64_t hash) const noexcept {
        return static_cast<std::size_t>(hash >> shift_);
    }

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

    // Whether a word holds a NUL byte. A short word's packed bytes hold a
    // zero byte for each byte of padding: any more, and one is the word's own.
    static bool holds_nul(std::string_view words, const cache_key& code) noexcept {
        const std::size_t n = words.size();
        if (n > longest_short_key) return words.find('\0') != std::string_view::npos;
        return bytes::zero_bytes(code.low) + bytes::zero_bytes(code.high) + n > longest_short_key;
    }

    // words must be absent, and fits(words, code, rendering).
    void insert(std::string_view words, const cache_key& code, std::string_view rendering, entry added) {
        if (needs_more_slots()) grow();
        const bool same = rendering.size() == words.size() && (rendering.data() == words.data() || rendering == words);
        if (words.size() > longest_short_key) {
            bytes::store_le64(added.key_, code.low);
            store_pointer(added.key_ + 8, store_record(words, same ? std::string_view() : rendering));
            added.form_ = static_cast<std::uint8_t>(long_key | (same ? value_is_key : 0));
        } else {
            // The word as it was packed, zero-padded, as find compares it.
            bytes::store_le64(added.key_, code.low);
            bytes::store_le64(added.key_ + 8, code.high);
            if (same) {
                added.form_ = value_is_key;
            } else if (rendering.size() <= sizeof added.value_) {
                std::memcpy(added.value_, rendering.data(), rendering.size());
                added.form_ = static_cast<std::uint8_t>(rendering.size());
            } else {
                store_pointer(added.value_, store_record({}, rendering));
                added.form_ = value_in_arena;
            }
        }
        place(code.hash, added);
        ++count_;
    }

    // The rendering of an entry found for words, where it is not in the slot.
    [[nodiscard]] static std::string_view value_of(const entry& e, std::string_view words) noexcept {
        if ((e.form_ & value_is_key) != 0) return words;
        if ((e.form_ & long_key) != 0) return record_value(load_pointer(e.key_ + 8));
        return record_value(load_pointer(e.value_));
    }

    // A record in the arena: the word's length and the rendering's (two
    // bytes each), then the word's bytes and the rendering's.
    static std::size_t record_size(std::string_view words, std::string_view rendering) noexcept {
        return 4 + words.size() + rendering.size();
    }
    static std::string_view record_key(const entry& e) noexcept {
        const char* record = load_pointer(e.key_ + 8);
        return std::string_view(record + 4, load_u16(record));
    }
    // A long word's record holds no rendering when the rendering is the word.
    static std::string_view record_value(const char* record) noexcept {
        return std::string_view(record + 4 + load_u16(record), load_u16(record + 2));
    }

    const char* store_record(std::string_view words, std::string_view rendering) {
        const std::size_t size = record_size(words, rendering);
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
        const auto word_length = static_cast<std::uint16_t>(words.size());
        const auto rendering_length = static_cast<std::uint16_t>(rendering.size());
        std::memcpy(record, &word_length, 2);
        std::memcpy(record + 2, &rendering_length, 2);
        if (!words.empty()) std::memcpy(record + 4, words.data(), words.size());
        if (!rendering.empty()) std::memcpy(record + 4 + words.size(), rendering.data(), rendering.size());
        return record;
    }

    [[nodiscard]] bool needs_more_slots() const noexcept { return (count_ + 1) * 4 > slot_count_ * 3; }

    void place(std::uint64_t hash, const entry& e) noexcept {
        std::size_t i = first_slot(hash);
        while (bytes::load_le64(slots_[i].key_) != 0) i = (i + 1) & mask_;
        slots_[i] = e;
    }

    const entry* find_long(std::string_view words, const cache_key& code) const noexcept {
        for (std::size_t i = first_slot(code.hash);; i = (i + 1) & mask_) {
            const entry& e = slots_[i];
            const std::uint64_t low = bytes::load_le64(e.key_);
            if (low == 0) return nullptr;
            if (low == code.low && (e.form_ & long_key) != 0 && record_key(e) == words) return &e;
        }
    }

    static std::uint64_t hash_of(const entry& e) noexcept {
        if ((e.form_ & long_key) != 0) return bytes::hash(record_key(e));
        return bytes::hash_packed(bytes::load_le64(e.key_), bytes::load_le64(e.key_ + 8));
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

    // Empties the cache, down to its first slots.
    void clear() {
        use_slots(first_slots());
        count_ = 0;
        chunks_.clear();
        chunk_next_ = nullptr;
        chunk_left_ = 0;
        arena_bytes_ = 0;
        parts_.assign(1, key_parts{});
        part_index_.clear();
    }

    struct hash_parts {
        [[nodiscard]] std::size_t operator()(const key_parts& parts) const noexcept {
            return std::hash<key_part_set>()(parts.ends) * 31 + std::hash<key_part_set>()(parts.starts);
        }
    };
    struct same_parts {
        [[nodiscard]] bool operator()(const key_parts& a, const key_parts& b) const noexcept {
            return a.ends == b.ends && a.starts == b.starts;
        }
    };

    std::size_t max_bytes_;
    zeroed_memory slot_memory_;
    entry* slots_ = nullptr;
    std::size_t slot_count_ = 0;
    std::size_t mask_ = 0;
    unsigned shift_ = 0;
    std::size_t count_ = 0;
    std::vector<std::unique_ptr<char[]>> chunks_;
    char* chunk_next_ = nullptr;
    std::size_t chunk_left_ = 0;
    std::size_t arena_bytes_ = 0;
    std::vector<key_parts> parts_;  // each set once; [0] is empty
    std::unordered_map<key_parts, std::uint32_t, hash_parts, same_parts> part_index_;
};

}  // namespace quillthorn::detail
