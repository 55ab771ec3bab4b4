// The packed cache of strings, and the rendered-word cache that the stream
// keeps its renderings in.

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "engine/rendered_word_cache.h"
#include "engine/word_cache.h"
#include "engine/zeroed_memory.h"

namespace {

using quillthorn::detail::cache_key;
using quillthorn::detail::cache_key_of;
using word_cache = quillthorn::detail::word_cache<std::uint32_t>;

const word_cache::entry* find(const word_cache& cache, std::string_view key) {
    return cache.find(key, cache_key_of(key));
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
    for (const auto& row : rows) added.push_back(cache.insert(row.key, cache_key_of(row.key), row.value, info++));
    for (std::size_t i = 0; i < std::size(rows); ++i) {
        const word_cache::entry* found = find(cache, rows[i].key);
        ASSERT_NE(found, nullptr) << rows[i].key;
        EXPECT_EQ(word_cache::value_of(*found, rows[i].key), rows[i].value);
        EXPECT_EQ(found->info(), i + 1);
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
    for (std::string_view word : words) cache.insert(word, cache_key_of(word), std::string(word) + "!", 0);
    for (std::string_view word : words) {
        const cache_key loaded = cache_key_of(word, text.data() + text.size());
        const cache_key packed = cache_key_of(word);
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
        cache.insert(key, cache_key_of(key), value, static_cast<std::uint32_t>(i));
        keys.push_back(std::move(key));
    }
    EXPECT_GT(keys.size(), 10000u);
    EXPECT_EQ(cache.size(), keys.size());
    for (std::size_t i = 0; i < keys.size(); ++i) {
        const word_cache::entry* found = find(cache, keys[i]);
        ASSERT_NE(found, nullptr) << keys[i];
        EXPECT_EQ(word_cache::value_of(*found, keys[i]),
                  "value" + std::to_string(i) + (i % 5 == 0 ? " that goes to the arena" : ""));
        EXPECT_EQ(found->info(), i);
    }
    EXPECT_FALSE(cache.fits("", "x"));
    EXPECT_FALSE(cache.fits("x", std::string(word_cache::longest + 1, 'x')));
    cache.clear();
    EXPECT_EQ(find(cache, keys.front()), nullptr);
    EXPECT_TRUE(cache.fits("x", "y"));
    EXPECT_FALSE(cache.fits(std::string_view("x\0", 2), "y"));  // keys are kept zero-padded
    // A NUL anywhere in a key of any length, and the bytes of 0x80 and up
    // beside it, which a word-at-a-time test could take for zero.
    for (std::size_t length = 1; length <= 20; ++length) {
        std::string key(length, '\x80');
        EXPECT_TRUE(cache.fits(key, "y")) << length;
        for (std::size_t at = 0; at < length; ++at) {
            key[at] = '\0';
            EXPECT_FALSE(cache.fits(key, "y")) << length << ' ' << at;
            key[at] = at % 2 == 0 ? '\x01' : '\xFF';
            EXPECT_TRUE(cache.fits(key, "y")) << length << ' ' << at;
        }
    }
}

// Entries handed out stay usable, their views too, while the slots grow and
// move: values in the arena never move.
TEST(WordCache, EntriesOutliveGrowth) {
    word_cache cache(1 << 22);
    const std::string long_key = "a key longer than sixteen bytes";
    const word_cache::entry in_slot = cache.insert("you", cache_key_of("you"), "thou", 0);
    const word_cache::entry in_arena =
        cache.insert(long_key, cache_key_of(long_key), "a value longer than eleven", 0);
    const std::string_view arena_value = word_cache::value_of(in_arena, long_key);
    for (int i = 0; i < 20000; ++i) {
        const std::string key = "k" + std::to_string(i);
        cache.insert(key, cache_key_of(key), "v", 0);
    }
    EXPECT_EQ(word_cache::value_of(in_slot, "you"), "thou");
    EXPECT_EQ(arena_value, "a value longer than eleven");
    EXPECT_EQ(word_cache::value_of(*cache.find(long_key, cache_key_of(long_key)), long_key),
              "a value longer than eleven");
}

// A rendering comes back with its key parts, whether from the slot (16
// bytes that start with it) or from the arena; a full cache starts afresh
// and never gives a wrong rendering.
TEST(RenderedWordCache, KeepsRenderingsWithTheirKeyParts) {
    using quillthorn::detail::key_parts;
    using quillthorn::detail::rendered_word_cache;
    key_parts thank;
    thank.ends.set(3);  // say, the space of "thank you"
    key_parts you;
    you.starts.set(3);
    const struct {
        std::string word;
        std::string rendering;
        key_parts parts;
    } rows[] = {
        {"thank", "thank", thank},                  // the rendering is the word
        {"you", "thou", you},
        {"sad", "griefful", {}},
        {"everything", "all tsalutationsngs", {}},  // past what a slot holds
        {"a word longer than sixteen", "x", {}},
    };
    rendered_word_cache cache(1 << 20);
    for (const auto& row : rows) cache.keep(row.word, cache_key_of(row.word), row.rendering, row.parts);
    for (const auto& row : rows) {
        const rendered_word_cache::entry* e = cache.find(row.word, cache_key_of(row.word));
        ASSERT_NE(e, nullptr) << row.word;
        const quillthorn::detail::rendered_word rendered = cache.rendering_of(*e, row.word);
        EXPECT_EQ(rendered.text, row.rendering);
        EXPECT_EQ(rendered.parts->ends, row.parts.ends) << row.word;
        EXPECT_EQ(rendered.parts->starts, row.parts.starts) << row.word;
        EXPECT_EQ(rendered.may_join_next, row.parts.ends.any()) << row.word;
        EXPECT_EQ(rendered_word_cache::may_join_next(*e), row.parts.ends.any()) << row.word;
        if (rendered_word_cache::in_slot(*e)) {
            const auto slot = rendered_word_cache::rendering_in_slot(*e, row.word.size());
            EXPECT_EQ(std::string_view(slot.bytes, slot.length), row.rendering);
        }
    }
    EXPECT_TRUE(rendered_word_cache::in_slot(*cache.find("you", cache_key_of("you"))));
    EXPECT_FALSE(rendered_word_cache::in_slot(*cache.find("everything", cache_key_of("everything"))));

    rendered_word_cache small(1 << 17);
    for (int i = 0; i < 50000; ++i) {
        const std::string word = "w" + std::to_string(i);
        small.keep(word, cache_key_of(word), "r" + std::to_string(i) + (i % 7 == 0 ? " of some length" : ""),
                   i % 2 == 0 ? thank : key_parts{});
    }
    int found = 0;
    for (int i = 0; i < 50000; ++i) {
        const std::string word = "w" + std::to_string(i);
        const rendered_word_cache::entry* e = small.find(word, cache_key_of(word));
        if (e == nullptr) continue;
        ++found;
        ASSERT_EQ(small.rendering_of(*e, word).text, "r" + std::to_string(i) + (i % 7 == 0 ? " of some length" : ""));
        ASSERT_EQ(small.rendering_of(*e, word).may_join_next, i % 2 == 0) << word;
    }
    EXPECT_GT(found, 0);
    EXPECT_LT(found, 50000);
    EXPECT_NE(small.find("w49999", cache_key_of("w49999")), nullptr);  // the last one kept is there
}

// Small blocks and blocks of large pages alike start zeroed, keep what is
// written, and move without copying.
TEST(ZeroedMemory, StartsZeroedAndMoves) {
    using quillthorn::detail::zeroed_memory;
    for (const std::size_t bytes : {std::size_t{64}, std::size_t{3} << 20}) {
        zeroed_memory block(bytes);
        auto* const bytes_of = static_cast<unsigned char*>(block.data());
        for (std::size_t i = 0; i < bytes; i += 4093) ASSERT_EQ(bytes_of[i], 0) << bytes << " bytes, at " << i;
        ASSERT_EQ(bytes_of[bytes - 1], 0);
        bytes_of[0] = 1;
        bytes_of[bytes - 1] = 2;
        zeroed_memory moved(std::move(block));
        EXPECT_EQ(block.data(), nullptr);
        EXPECT_EQ(moved.data(), bytes_of);
        zeroed_memory assigned;
        assigned = std::move(moved);
        EXPECT_EQ(static_cast<unsigned char*>(assigned.data())[bytes - 1], 2);
    }
}

// The large-page hint changes no byte, inside the range or around it, and
// takes ranges of any size and alignment.
TEST(ZeroedMemory, LargePageHintKeepsEveryByte) {
    using quillthorn::detail::advise_large_pages;
    std::string buffer(std::size_t{7} << 20, '\0');
    for (std::size_t i = 0; i < buffer.size(); ++i) buffer[i] = static_cast<char>(i * 131 % 251);
    const std::string before = buffer;
    advise_large_pages(buffer.data() + 1, buffer.size() - 3);  // unaligned at both ends
    advise_large_pages(buffer.data() + 4096, 4096);            // within one large page
    advise_large_pages(buffer.data(), 0);
    EXPECT_EQ(buffer, before);
    buffer.assign(buffer.size(), 'x');  // still writable throughout
    EXPECT_EQ(buffer.find_first_not_of('x'), std::string::npos);
}

}  // namespace
