// The rendered-word cache that the stream keeps its renderings in, and the
// memory it lives in.

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "engine/large_pages.h"
#include "engine/rendered_word_cache.h"
#include "engine/zeroed_memory.h"

namespace {

using quillthorn::detail::cache_key;
using quillthorn::detail::cache_key_of;
using quillthorn::detail::key_parts;
using quillthorn::detail::rendered_word_cache;

const rendered_word_cache::entry* find(const rendered_word_cache& cache, std::string_view word) {
    return cache.find(word, cache_key_of(word));
}

std::string_view rendering(const rendered_word_cache& cache, std::string_view word) {
    const rendered_word_cache::entry* e = find(cache, word);
    return e == nullptr ? std::string_view("(absent)") : cache.rendering_of(*e, word).text;
}

void keep(rendered_word_cache& cache, std::string_view word, std::string_view rendering, const key_parts& parts = {}) {
    cache.keep(word, cache_key_of(word), rendering, parts);
}

// Words and renderings on either side of what a slot holds itself: 16 bytes
// of word, 11 of rendering. A rendering comes back with its key parts,
// whether from the slot (a padded copy that starts with it) or from the
// arena.
TEST(RenderedWordCache, FindsWhatWasKeptAndNothingElse) {
    key_parts thank;
    thank.ends.set(3);  // say, the space of "thank you"
    key_parts you;
    you.starts.set(3);
    const struct {
        std::string word;
        std::string rendering;
        key_parts parts;
    } rows[] = {
        {"you", "thou", you},
        {"thank", "thank", thank},  // the rendering is the word
        {"young", "thoung", {}},
        {"sixteen bytes ok", "sixteen bytes ok", {}},              // the longest short word, kept as its own rendering
        {"sixteen bytes!!!", "a value past eleven bytes", thank},  // in the arena
        {"seventeen bytes!!", "short", {}},                        // the shortest long word
        {"a much longer key than sixteen", "", {}},
        {"a much longer key than sixteen, again", "a much longer key than sixteen, again", you},
        {"elevenbytes", "elevenbytes", {}},
        {"twelve bytes", "abcdefghijk", {}},        // an eleven-byte rendering
        {"everything", "all tsalutationsngs", {}},  // past what a slot holds
    };
    rendered_word_cache cache(1 << 20);
    EXPECT_EQ(find(cache, "you"), nullptr);
    for (const auto& row : rows) keep(cache, row.word, row.rendering, row.parts);
    for (const auto& row : rows) {
        const rendered_word_cache::entry* e = find(cache, row.word);
        ASSERT_NE(e, nullptr) << row.word;
        const quillthorn::detail::rendered_word rendered = cache.rendering_of(*e, row.word);
        EXPECT_EQ(rendered.text, row.rendering);
        EXPECT_EQ(rendered.parts->ends, row.parts.ends) << row.word;
        EXPECT_EQ(rendered.parts->starts, row.parts.starts) << row.word;
        EXPECT_EQ(rendered.may_join_next, row.parts.ends.any()) << row.word;
        EXPECT_EQ(rendered_word_cache::may_join_next(*e), row.parts.ends.any()) << row.word;
        EXPECT_EQ(rendered.padded, rendered_word_cache::in_slot(*e)) << row.word;
        if (rendered_word_cache::in_slot(*e)) {
            const auto slot = rendered_word_cache::rendering_in_slot(*e, row.word.size());
            EXPECT_EQ(std::string_view(slot.bytes, slot.length), row.rendering);
        }
    }
    EXPECT_TRUE(rendered_word_cache::in_slot(*find(cache, "you")));
    EXPECT_FALSE(rendered_word_cache::in_slot(*find(cache, "everything")));
    for (std::string_view absent :
         {"yo!", "y", "youn", "sixteen bytes o", "seventeen bytes!?", "a much longer key than sixteeN"})
        EXPECT_EQ(find(cache, absent), nullptr) << absent;
}

// A short word is packed either from its own bytes or with whole loads from
// the text around it; both must find the same entry, on either byte order.
TEST(RenderedWordCache, FindsShortWordsPackedEitherWay) {
    rendered_word_cache cache(1 << 20);
    const std::string text = "a yo you your young youngest youngsters sixteen-letters";
    std::vector<std::string_view> words;
    for (std::size_t pos = 0; pos < text.size();) {
        const std::size_t end = std::min(text.find(' ', pos), text.size());
        words.push_back(std::string_view(text).substr(pos, end - pos));
        pos = end + 1;
    }
    for (std::string_view word : words) keep(cache, word, std::string(word) + "!");
    for (std::string_view word : words) {
        const cache_key loaded = cache_key_of(word, text.data() + text.size());
        const cache_key packed = cache_key_of(word);
        EXPECT_EQ(loaded.low, packed.low) << word;
        EXPECT_EQ(loaded.high, packed.high) << word;
        EXPECT_EQ(loaded.hash, packed.hash) << word;
        const rendered_word_cache::entry* found = cache.find(word, loaded);
        ASSERT_NE(found, nullptr) << word;
        EXPECT_EQ(cache.rendering_of(*found, word).text, std::string(word) + "!");
    }
}

// The cache grows while it may, keeping every entry and every rendering in
// the arena where it was; once a rendering no longer fits, it starts afresh
// with it, and never gives a wrong rendering.
TEST(RenderedWordCache, GrowsToItsBoundThenStartsAfresh) {
    rendered_word_cache cache(1 << 20);
    key_parts thank;
    thank.ends.set(3);
    const auto rendering_of = [](int i) {
        return "r" + std::to_string(i) + (i % 5 == 0 ? " that goes to the arena" : "");
    };
    const auto word_of = [](int i) { return "word" + std::to_string(i) + (i % 3 == 0 ? " and a longer tail" : ""); };
    const std::string long_word = "a key longer than sixteen bytes";
    keep(cache, long_word, "a value longer than eleven");
    const std::string_view arena_value = rendering(cache, long_word);
    int kept = 0;
    while (find(cache, long_word) != nullptr) {
        ASSERT_EQ(arena_value, "a value longer than eleven");  // where it was, through every growth
        keep(cache, word_of(kept), rendering_of(kept), kept % 2 == 0 ? thank : key_parts{});
        ++kept;
    }
    EXPECT_GT(kept, 10000);
    EXPECT_EQ(rendering(cache, word_of(kept - 1)), rendering_of(kept - 1));  // the one that did not fit
    for (int i = 0; i + 1 < kept; ++i) ASSERT_EQ(find(cache, word_of(i)), nullptr) << word_of(i);

    // Up to the bound, every entry is there.
    rendered_word_cache full(1 << 20);
    keep(full, long_word, "a value longer than eleven");
    for (int i = 0; i + 1 < kept; ++i) keep(full, word_of(i), rendering_of(i), i % 2 == 0 ? thank : key_parts{});
    EXPECT_EQ(rendering(full, long_word), "a value longer than eleven");
    for (int i = 0; i + 1 < kept; ++i) {
        ASSERT_EQ(rendering(full, word_of(i)), rendering_of(i)) << word_of(i);
        ASSERT_EQ(full.rendering_of(*find(full, word_of(i)), word_of(i)).may_join_next, i % 2 == 0) << word_of(i);
    }

    rendered_word_cache small(1 << 17);
    for (int i = 0; i < 50000; ++i) keep(small, word_of(i), rendering_of(i), i % 2 == 0 ? thank : key_parts{});
    int found = 0;
    for (int i = 0; i < 50000; ++i) {
        const rendered_word_cache::entry* e = find(small, word_of(i));
        if (e == nullptr) continue;
        ++found;
        ASSERT_EQ(small.rendering_of(*e, word_of(i)).text, rendering_of(i));
        ASSERT_EQ(small.rendering_of(*e, word_of(i)).may_join_next, i % 2 == 0) << word_of(i);
    }
    EXPECT_GT(found, 0);
    EXPECT_LT(found, 50000);
    EXPECT_NE(find(small, word_of(49999)), nullptr);  // the last one kept is there
}

// What the cache cannot keep: the empty word, a rendering past its bound,
// and a word with a NUL byte (short words are kept zero-padded), at any
// place and length, beside bytes of 0x80 and up, which a word-at-a-time
// test could take for zero.
TEST(RenderedWordCache, KeepsNoWordItCannotTellApart) {
    rendered_word_cache cache(1 << 20);
    const auto fits = [&](std::string_view word, std::string_view rendering) {
        return cache.fits(word, cache_key_of(word), rendering);
    };
    EXPECT_TRUE(fits("x", "y"));
    EXPECT_FALSE(fits("", "x"));
    EXPECT_FALSE(fits("x", std::string(rendered_word_cache::longest + 1, 'x')));
    EXPECT_FALSE(fits(std::string_view("x\0", 2), "y"));
    for (std::size_t length = 1; length <= 20; ++length) {
        std::string word(length, '\x80');
        EXPECT_TRUE(fits(word, "y")) << length;
        for (std::size_t at = 0; at < length; ++at) {
            word[at] = '\0';
            EXPECT_FALSE(fits(word, "y")) << length << ' ' << at;
            word[at] = at % 2 == 0 ? '\x01' : '\xFF';
            EXPECT_TRUE(fits(word, "y")) << length << ' ' << at;
        }
    }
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
