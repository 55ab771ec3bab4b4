// The packed cache behind the engine's per-word memos.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include "engine/string_cache.h"

namespace {

using quillthorn::detail::hash_bytes;
using quillthorn::detail::word_cache;

TEST(WordCache, FindsWhatWasInsertedAndNothingElse) {
    word_cache cache(1 << 16);
    EXPECT_EQ(cache.find("you", hash_bytes("you")), nullptr);
    const word_cache::entry you = cache.insert("you", hash_bytes("you"), "thou", 7);
    cache.insert("young", hash_bytes("young"), "thoung", 0);
    cache.insert("a much longer word than eight", hash_bytes("a much longer word than eight"), "", 1);
    const word_cache::entry* found = cache.find("you", hash_bytes("you"));
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(cache.value_of(*found), "thou");
    EXPECT_EQ(found->info, 7u);
    EXPECT_EQ(cache.value_of(you), "thou");
    EXPECT_EQ(cache.value_of(*cache.find("young", hash_bytes("young"))), "thoung");
    EXPECT_EQ(cache.value_of(*cache.find("a much longer word than eight", hash_bytes("a much longer word than eight"))), "");
    EXPECT_EQ(cache.find("yo", hash_bytes("yo")), nullptr);
    EXPECT_EQ(cache.find("a much longer word than eighT", hash_bytes("a much longer word than eighT")), nullptr);
    cache.clear();
    EXPECT_EQ(cache.find("you", hash_bytes("you")), nullptr);
}

// Short keys are packed into one number, either byte by byte or with one
// load from the text around them; both must give the same number, and the
// stored key must compare equal to it, on either byte order.
TEST(WordCache, FindsShortKeysPackedEitherWay) {
    namespace bytes = quillthorn::detail::bytes;
    word_cache cache(1 << 16);
    const std::string text = "a yo you your young youngest youngster";
    std::vector<std::string_view> words;
    for (std::size_t pos = 0; pos < text.size();) {
        const std::size_t end = std::min(text.find(' ', pos), text.size());
        words.push_back(std::string_view(text).substr(pos, end - pos));
        pos = end + 1;
    }
    for (std::string_view word : words) cache.insert(word, hash_bytes(word), std::string(word) + "!", 0);
    for (std::string_view word : words) {
        if (word.size() > 8) continue;
        const std::uint64_t packed = bytes::pack_fast(word, text.data() + text.size());
        EXPECT_EQ(packed, bytes::pack(word.data(), word.size())) << word;
        const word_cache::entry* found =
            cache.find_packed(packed, word.size(), quillthorn::detail::hash_packed(packed, word.size()));
        ASSERT_NE(found, nullptr) << word;
        EXPECT_EQ(cache.value_of(*found), std::string(word) + "!");
    }
}

// The arena fills, grows in make_room() up to its limit, keeping every entry,
// and then starts afresh; it refuses what it has no room for instead of
// moving while views may be in use.
TEST(WordCache, GrowsBetweenUsesThenStartsAfresh) {
    word_cache cache(1 << 20);
    std::vector<std::string> keys;
    bool cleared = false;
    for (int i = 0; !cleared; ++i) {
        std::string key = "key" + std::to_string(i);
        if (!cache.fits(key, "value")) {
            cleared = cache.make_room();
            if (cleared) break;
            ASSERT_TRUE(cache.fits(key, "value")) << "make_room made no room at " << i;
        }
        const word_cache::entry added = cache.insert(key, hash_bytes(key), "value", static_cast<std::uint32_t>(i));
        EXPECT_EQ(cache.value_of(added), "value");
        keys.push_back(std::move(key));
    }
    EXPECT_GT(keys.size(), 50000u);
    EXPECT_EQ(cache.find(keys.front(), hash_bytes(keys.front())), nullptr);
    EXPECT_FALSE(cache.fits("", "x"));
    EXPECT_FALSE(cache.fits("x", std::string(word_cache::longest + 1, 'x')));
}

TEST(WordCache, KeepsEveryEntryWhileItGrows) {
    word_cache cache(1 << 20);
    std::vector<std::string> keys;
    for (int i = 0; i < 20000; ++i) {
        keys.push_back("word" + std::to_string(i) + (i % 3 == 0 ? " and a longer tail" : ""));
        if (!cache.fits(keys.back(), "v" + std::to_string(i))) {
            ASSERT_FALSE(cache.make_room());
        }
        cache.insert(keys.back(), hash_bytes(keys.back()), "v" + std::to_string(i), static_cast<std::uint32_t>(i));
    }
    for (std::size_t i = 0; i < keys.size(); ++i) {
        const word_cache::entry* found = cache.find(keys[i], hash_bytes(keys[i]));
        ASSERT_NE(found, nullptr) << keys[i];
        EXPECT_EQ(cache.value_of(*found), "v" + std::to_string(i));
        EXPECT_EQ(found->info, i);
    }
}

}  // namespace
