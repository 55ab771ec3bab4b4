#pragma once
// A cache from short strings to values, for per-word results that a long
// text asks for again and again (internal to the engine).

#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace quillthorn::detail {

[[nodiscard]] inline std::uint64_t hash_bytes(std::string_view text) noexcept {
    std::uint64_t h = 0x9E3779B97F4A7C15ull ^ text.size();
    const char* p = text.data();
    std::size_t n = text.size();
    for (; n >= 8; p += 8, n -= 8) {
        std::uint64_t chunk;
        std::memcpy(&chunk, p, 8);
        h = (h ^ chunk) * 0xBF58476D1CE4E5B9ull;
        h ^= h >> 29;
    }
    std::uint64_t tail = 0;
    for (std::size_t i = 0; i < n; ++i) tail |= std::uint64_t{static_cast<unsigned char>(p[i])} << (8 * i);
    h = (h ^ tail) * 0x94D049BB133111EBull;
    return h ^ (h >> 31);
}

// Open addressing over a table of hashes and entry pointers; entries live in
// fixed-size blocks, so a reference to a value stays valid until clear().
// Lookups never allocate.
//
// Example:
//   string_cache<int> cache;
//   cache.insert("thou", 1);
//   *cache.find("thou") == 1; cache.find("thee") == nullptr
template <typename Value>
class string_cache {
public:
    [[nodiscard]] Value* find(std::string_view key) noexcept { return find(key, hash_bytes(key)); }

    // The same, with hash == hash_bytes(key) computed beforehand.
    [[nodiscard]] Value* find(std::string_view key, std::uint64_t hash) noexcept {
        if (slots_.empty()) return nullptr;
        for (std::size_t i = hash & mask_;; i = (i + 1) & mask_) {
            const slot& s = slots_[i];
            if (s.entry == nullptr) return nullptr;
            if (s.hash == hash && same_bytes(s.entry->key, key)) return &s.entry->value;
        }
    }

    // Starts loading the memory that find(key, hash) will read first, so
    // that the lookups of several keys overlap their cache misses.
    void prefetch(std::uint64_t hash) const noexcept {
        if (!slots_.empty()) __builtin_prefetch(&slots_[hash & mask_]);
    }

    // key must not be present yet.
    Value& insert(std::string_view key, Value value) {
        if ((size_ + 1) * 2 > slots_.size()) grow();
        if (size_ % block_size == 0) blocks_.push_back(std::make_unique<item[]>(block_size));
        item& added = blocks_.back()[size_ % block_size];
        added.key.assign(key);
        added.value = std::move(value);
        ++size_;
        place(hash_bytes(key), &added);
        return added.value;
    }

    [[nodiscard]] std::size_t size() const noexcept { return size_; }

    void clear() {
        blocks_.clear();
        slots_.clear();
        mask_ = 0;
        size_ = 0;
    }

private:
    // Keys are mostly short words: compare them without a library call.
    static bool same_bytes(std::string_view a, std::string_view b) noexcept {
        if (a.size() != b.size()) return false;
        for (std::size_t i = 0; i < a.size(); ++i)
            if (a[i] != b[i]) return false;
        return true;
    }

    struct item {
        std::string key;
        Value value;
    };
    struct slot {
        std::uint64_t hash;
        item* entry;  // nullptr when free
    };
    static constexpr std::size_t block_size = 1024;

    void place(std::uint64_t hash, item* entry) noexcept {
        std::size_t i = hash & mask_;
        while (slots_[i].entry != nullptr) i = (i + 1) & mask_;
        slots_[i] = {hash, entry};
    }

    void grow() {
        const std::size_t size = slots_.empty() ? 1024 : slots_.size() * 2;
        slots_.assign(size, slot{0, nullptr});
        mask_ = size - 1;
        for (std::size_t i = 0; i < size_; ++i) {
            item& entry = blocks_[i / block_size][i % block_size];
            place(hash_bytes(entry.key), &entry);
        }
    }

    std::vector<slot> slots_;
    std::size_t mask_ = 0;
    std::size_t size_ = 0;
    std::vector<std::unique_ptr<item[]>> blocks_;
};

}  // namespace quillthorn::detail
