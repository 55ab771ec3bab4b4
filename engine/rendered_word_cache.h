#pragma once
// The rendered-word cache (internal to the engine): the rendering of each
// distinct word, or group of words, that the stream has met, with what a
// key with a space could make of it, so that a word met again costs one
// lookup and one copy.

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/phrase_pass.h"
#include "engine/word_cache.h"

namespace quillthorn::detail {

// A rendering as the stream uses it: its text, and how a key with a space
// could join it to its neighbours.
struct rendered_word {
    std::string_view text;
    bool padded;             // 16 bytes may be read from text.data(), however short the text
    const key_parts* parts;  // never null; all empty where it has none
    bool may_join_next;      // parts->ends.any(): a key may join it to the next word
};

// Bounded: when a rendering does not fit, the cache starts afresh. A pointer
// to an entry stays valid until the next keep().
//
// Example:
//   rendered_word_cache cache(1 << 20);
//   const cache_key key = cache_key_of("thank");
//   cache.keep("thank", key, "thank", parts);  // parts.ends has the space of "thank you"
//   cache.rendering_of(*cache.find("thank", key), "thank").may_join_next == true
class rendered_word_cache {
    // What the slot keeps beside the rendering.
    struct join_info {
        std::uint32_t may_join_next : 1;
        std::uint32_t parts : 31;  // the index of its key parts; 0, the empty parts, for none
    };
    using store = word_cache<join_info>;

public:
    using entry = store::entry;
    using slot_value = store::slot_value;

    explicit rendered_word_cache(std::size_t max_bytes) : words_(max_bytes) { clear_parts(); }

    [[nodiscard]] const entry* find(std::string_view words, const cache_key& key) const noexcept {
        return words_.find(words, key);
    }

    // Starts fetching from memory the slot where a find for key begins.
    void prefetch(const cache_key& key) const noexcept { words_.prefetch(key); }

    // Keeps the rendering of words, which the cache does not hold yet.
    void keep(std::string_view words, const cache_key& key, std::string_view rendering, const key_parts& parts) {
        if (!words_.fits(words, key, rendering)) {
            words_.clear();
            clear_parts();
            if (!words_.fits(words, key, rendering)) return;
        }
        join_info info{};
        info.may_join_next = parts.ends.any() ? 1 : 0;
        // Many words have the same parts (all that end with "is" and no
        // other part, say): each set is kept once. There are fewer sets than
        // slot bytes, so the index fits.
        if (parts.ends.any() || parts.starts.any()) {
            const auto [kept, added] = part_index_.try_emplace(parts, static_cast<std::uint32_t>(parts_.size()));
            if (added) parts_.push_back(parts);
            info.parts = kept->second & 0x7FFFFFFFu;
        }
        words_.insert(words, key, rendering, info);
    }

    [[nodiscard]] static bool may_join_next(const entry& e) noexcept { return e.info().may_join_next != 0; }

    [[nodiscard]] const key_parts& parts_of(const entry& e) const noexcept { return parts_[e.info().parts]; }

    // The entry found for words.
    [[nodiscard]] rendered_word rendering_of(const entry& e, std::string_view words) const noexcept {
        if (in_slot(e)) {
            const slot_value value = rendering_in_slot(e, words.size());
            return {std::string_view(value.bytes, value.length), true, &parts_of(e), may_join_next(e)};
        }
        return {store::value_of(e, words), false, &parts_of(e), may_join_next(e)};
    }

    // The common case, a short rendering of a short word, is copied from
    // the slot in one go: when in_slot(e), 16 bytes that start with it.
    [[nodiscard]] static bool in_slot(const entry& e) noexcept { return store::value_is_in_slot(e); }
    [[nodiscard]] static slot_value rendering_in_slot(const entry& e, std::size_t word_length) noexcept {
        return store::value_in_slot(e, word_length);
    }

private:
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

    void clear_parts() {
        parts_.assign(1, key_parts{});
        part_index_.clear();
    }

    store words_;
    std::vector<key_parts> parts_;  // each set once; [0] is empty
    std::unordered_map<key_parts, std::uint32_t, hash_parts, same_parts> part_index_;
};

}  // namespace quillthorn::detail
