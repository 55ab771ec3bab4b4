// The packed cache behind the engine's per-word memos.

#include <gtest/gtest.h>

#include <string>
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

// Views handed out stay valid while the table grows, and the arena refuses
// what it has no room for instead of moving.
TEST(WordCache, ViewsSurviveGrowthAndTheArenaNeverMoves) {
    word_cache cache(1 << 20);
    cache.insert("first", hash_bytes("first"), "value of the first", 0);
    const std::string_view first = cache.value_of(*cache.find("first", hash_bytes("first")));
    std::vector<std::string> keys;
    for (int i = 0; cache.fits("key" + std::to_string(i), "value"); ++i) {
        keys.push_back("key" + std::to_string(i));
        cache.insert(keys.back(), hash_bytes(keys.back()), "value", static_cast<std::uint32_t>(i));
    }
    EXPECT_GT(keys.size(), 50000u);
    EXPECT_TRUE(cache.filling_up());
    EXPECT_EQ(first, "value of the first");
    for (std::size_t i = 0; i < keys.size(); i += 997) {
        const word_cache::entry* found = cache.find(keys[i], hash_bytes(keys[i]));
        ASSERT_NE(found, nullptr) << keys[i];
        EXPECT_EQ(found->info, i);
    }
    EXPECT_FALSE(cache.fits("", "x"));
    EXPECT_FALSE(cache.fits("x", std::string(word_cache::longest + 1, 'x')));
}

}  // namespace
