// The packed cache behind the engine's per-word renderings and the phrase
// memo.

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "engine/string_cache.h"

namespace {

using quillthorn::detail::word_cache;

const word_cache::entry* find(const word_cache& cache, std::string_view key) {
    return cache.find(key, word_cache::code_of(key));
}

// Keys and values on either side of what a slot holds itself: 16 bytes of
// key, 11 of value.
TEST(WordCache, FindsWhatWasInsertedAndNothingElse) {
    const struct {
        std::string key;
        std::string value;
    } rows[] = {
        {"you", "thou"},
        {"young", "thoung"},
        {"yo", "yo"},                                              // value equal to the key
        {"sixteen bytes ok", "sixteen bytes ok"},                  // the longest short key, kept as its own value
        {"sixteen bytes!!!", "a value past eleven bytes"},        // in the arena
        {"seventeen bytes!!", "short"},                            // the shortest long key
        {"a much longer key than sixteen", ""},
        {"a much longer key than sixteen, again", "a much longer key than sixteen, again"},
        {"elevenbytes", "elevenbytes"},
        {"twelve bytes", "abcdefghijk"},                           // an eleven-byte value
    };
    word_cache cache(1 << 20);
    EXPECT_EQ(find(cache, "you"), nullptr);
    std::vector<word_cache::entry> added;
    std::uint32_t info = 1;
    for (const auto& row : rows) added.push_back(cache.insert(row.key, word_cache::code_of(row.key), row.value, info++));
    for (std::size_t i = 0; i < std::size(rows); ++i) {
        const word_cache::entry* found = find(cache, rows[i].key);
        ASSERT_NE(found, nullptr) << rows[i].key;
        EXPECT_EQ(word_cache::value_of(*found, rows[i].key), rows[i].value);
        EXPECT_EQ(found->info, i + 1);
        EXPECT_EQ(word_cache::value_of(added[i], rows[i].key), rows[i].value) << "the copy handed out";
    }
    for (std::string_view absent : {"yo!", "y", "youn", "sixteen bytes o", "seventeen bytes!?", "a much longer key than sixteeN"})
        EXPECT_EQ(find(cache, absent), nullptr) << absent;
    cache.clear();
    EXPECT_EQ(find(cache, "you"), nullptr);
}

// A short key is packed either from its own bytes or with whole loads from
// the text around it; both must find the same entry, on either byte order.
TEST(WordCache, FindsShortKeysPackedEitherWay) {
    word_cache cache(1 << 16);
    const std::string text = "a yo you your young youngest youngsters sixteen-letters";
    std::vector<std::string_view> words;
    for (std::size_t pos = 0; pos < text.size();) {
        const std::size_t end = std::min(text.find(' ', pos), text.size());
        words.push_back(std::string_view(text).substr(pos, end - pos));
        pos = end + 1;
    }
    for (std::string_view word : words) cache.insert(word, word_cache::code_of(word), std::string(word) + "!", 0);
    for (std::string_view word : words) {
        const word_cache::key_code loaded = word_cache::code_of(word, text.data() + text.size());
        const word_cache::key_code packed = word_cache::code_of(word);
        EXPECT_EQ(loaded.low, packed.low) << word;
        EXPECT_EQ(loaded.high, packed.high) << word;
        EXPECT_EQ(loaded.hash, packed.hash) << word;
        const word_cache::entry* found = cache.find(word, loaded);
        ASSERT_NE(found, nullptr) << word;
        EXPECT_EQ(word_cache::value_of(*found, word), std::string(word) + "!");
    }
}

// The cache grows while it may, keeping every entry, and refuses what would
// take it past its bound; clear() starts it afresh.
TEST(WordCache, GrowsToItsBoundKeepingEveryEntry) {
    word_cache cache(1 << 20);
    std::vector<std::string> keys;
    for (int i = 0;; ++i) {
        std::string key = "word" + std::to_string(i) + (i % 3 == 0 ? " and a longer tail" : "");
        const std::string value = "value" + std::to_string(i) + (i % 5 == 0 ? " that goes to the arena" : "");
        if (!cache.fits(key, value)) break;
        cache.insert(key, word_cache::code_of(key), value, static_cast<std::uint32_t>(i));
        keys.push_back(std::move(key));
    }
    EXPECT_GT(keys.size(), 10000u);
    EXPECT_EQ(cache.size(), keys.size());
    for (std::size_t i = 0; i < keys.size(); ++i) {
        const word_cache::entry* found = find(cache, keys[i]);
        ASSERT_NE(found, nullptr) << keys[i];
        EXPECT_EQ(word_cache::value_of(*found, keys[i]),
                  "value" + std::to_string(i) + (i % 5 == 0 ? " that goes to the arena" : ""));
        EXPECT_EQ(found->info, i);
    }
    EXPECT_FALSE(cache.fits("", "x"));
    EXPECT_FALSE(cache.fits("x", std::string(word_cache::longest + 1, 'x')));
    cache.clear();
    EXPECT_EQ(find(cache, keys.front()), nullptr);
    EXPECT_TRUE(cache.fits("x", "y"));
    EXPECT_FALSE(cache.fits(std::string_view("x\0", 2), "y"));  // keys are kept zero-padded
}

// Entries handed out stay usable, their views too, while the slots grow and
// move: values in the arena never move.
TEST(WordCache, EntriesOutliveGrowth) {
    word_cache cache(1 << 22);
    const std::string long_key = "a key longer than sixteen bytes";
    const word_cache::entry in_slot = cache.insert("you", word_cache::code_of("you"), "thou", 0);
    const word_cache::entry in_arena =
        cache.insert(long_key, word_cache::code_of(long_key), "a value longer than eleven", 0);
    const std::string_view arena_value = word_cache::value_of(in_arena, long_key);
    for (int i = 0; i < 20000; ++i) {
        const std::string key = "k" + std::to_string(i);
        cache.insert(key, word_cache::code_of(key), "v", 0);
    }
    EXPECT_EQ(word_cache::value_of(in_slot, "you"), "thou");
    EXPECT_EQ(arena_value, "a value longer than eleven");
    EXPECT_EQ(word_cache::value_of(*cache.find(long_key, word_cache::code_of(long_key)), long_key),
              "a value longer than eleven");
}

}  // namespace
