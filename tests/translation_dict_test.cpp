// The table's invariants, and the rules our own values keep.

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>

#include "engine/translation_dict.h"

namespace {

using quillthorn::lookup_translation;
using quillthorn::translation_dict;

// The range is plain ASCII and independent of the locale, so an accented letter or a digit fails
// each of these three predicates.
bool is_lower(char c) { return c >= 'a' && c <= 'z'; }
bool is_upper(char c) { return c >= 'A' && c <= 'Z'; }
bool is_letter(char c) { return is_lower(c) || is_upper(c); }

// Non-empty, and every character passes.
template <typename Allowed>
bool made_of(std::string_view text, Allowed allowed) {
    // all_of is true on an empty range, so the emptiness check is what makes an empty key or value
    // fail.
    return !text.empty() && std::all_of(text.begin(), text.end(), allowed);
}

// The shapes rows come in.
bool is_table_text(std::string_view t) {
    // The question mark is allowed here but not in is_capitalised_text, since some phrase keys end
    // in one.
    return made_of(t, [](char c) { return is_letter(c) || c == ' ' || c == '\'' || c == '?'; });
}
bool is_small_word(std::string_view t) { return made_of(t, is_lower); }
// The size is checked before t[0] is read. "Maybe" passes; "I" is too short, and "MAYBE" fails on
// its second letter.
bool is_capitalised_word(std::string_view t) { return t.size() > 1 && is_upper(t[0]) && is_small_word(t.substr(1)); }
// Looser than is_capitalised_word: after the first capital, either case, spaces and apostrophes
// may follow, so "At times" passes.
bool is_capitalised_text(std::string_view t) {
    return !t.empty() && is_upper(t[0]) && made_of(t, [](char c) { return is_letter(c) || c == ' ' || c == '\''; });
}

// Row numbers here count from 1. A text that is no key gives 0, because the search returns -1 for
// it.
int row_of(std::string_view key) { return quillthorn::find_translation_row(key) + 1; }

TEST(TranslationDict, HasDistinctKeysOfEachKind) {
    std::set<std::string_view> keys;
    int word_rows = 0, capitalised_rows = 0, apostrophe_rows = 0, phrase_rows = 0, questions = 0, identity = 0;
    for (const auto& row : translation_dict) {
        keys.insert(row.key);
        ASSERT_TRUE(is_table_text(row.key)) << row.key;
        ASSERT_TRUE(is_table_text(row.value)) << row.value;
        // The branches run from the strictest shape to the loosest and each row is counted in the
        // first that fits, so the four row counts add up to the table: 197 + 15 + 45 + 42 = 299.
        if (is_small_word(row.key)) {
            ++word_rows;
            EXPECT_TRUE(is_small_word(row.value)) << row.key << " -> " << row.value;
        } else if (is_capitalised_word(row.key)) {
            ++capitalised_rows;
            // A capitalised key needs a capitalised value, though that may be several words.
            EXPECT_TRUE(is_capitalised_text(row.value)) << row.value;
        } else if (row.key.find('\'') != std::string_view::npos) {
            // A key with both an apostrophe and a space lands here, not among the phrases.
            ++apostrophe_rows;
        } else {
            ASSERT_NE(row.key.find(' '), std::string_view::npos) << row.key;
            ++phrase_rows;
            // Questions are a subset of the phrase rows, so they add nothing to the total.
            if (row.key.ends_with('?')) ++questions;
        }
        if (row.key == row.value) ++identity;
        // No key starts or ends with a space.
        EXPECT_NE(row.key.front(), ' ');
        EXPECT_NE(row.key.back(), ' ');
    }
    EXPECT_EQ(translation_dict.size(), 299u);
    // The set drops duplicates, so its size equals the row count only if no key occurs twice.
    EXPECT_EQ(keys.size(), 299u);
    EXPECT_EQ(word_rows, 197);
    EXPECT_EQ(capitalised_rows, 15);
    EXPECT_EQ(apostrophe_rows, 45);
    EXPECT_EQ(phrase_rows, 42);
    EXPECT_EQ(questions, 14);
    EXPECT_EQ(identity, 8);
    const int two_word_capitalised =
        static_cast<int>(std::count_if(translation_dict.begin(), translation_dict.end(), [](const auto& row) {
            return is_capitalised_word(row.key) && std::count(row.value.begin(), row.value.end(), ' ') == 1;
        }));
    EXPECT_EQ(two_word_capitalised, 4);
}

TEST(TranslationDict, LooksUpExactKeys) {
    EXPECT_EQ(lookup_translation("hello"), "hail");
    EXPECT_FALSE(lookup_translation("Hello"));
    EXPECT_EQ(lookup_translation("Maybe"), "Mayhap");
    EXPECT_EQ(lookup_translation("maybe"), "mayhap");
    EXPECT_FALSE(lookup_translation(""));
    EXPECT_FALSE(lookup_translation("hello "));
    for (std::size_t i = 0; i < translation_dict.size(); ++i) {
        EXPECT_EQ(quillthorn::find_translation_row(translation_dict[i].key), static_cast<int>(i));
        EXPECT_EQ(lookup_translation(translation_dict[i].key), translation_dict[i].value);
    }
}

// The lookup's shortcuts (the filter on length and end bytes, the index)
// against a scan of every row: each key, and texts a byte away from one.
TEST(TranslationDict, LookupAgreesWithAScanOfTheRows) {
    // The reference answer: the first row whose key equals the text, or -1.
    const auto scan = [](std::string_view text) {
        for (std::size_t i = 0; i < translation_dict.size(); ++i)
            if (translation_dict[i].key == text) return static_cast<int>(i);
        return -1;
    };
    std::set<std::string> texts = {"", "a", "z", "I", "?", "'", std::string(31, 'a'), std::string(40, 'y')};
    for (const auto& row : translation_dict) {
        const std::string key(row.key);
        texts.insert(key);
        // For a one-letter key this is the empty text, which must not be found either.
        texts.insert(key.substr(1));
        texts.insert(key.substr(0, key.size() - 1));
        // A changed text can be a key itself: "you" with r appended is "your", and "old" with c in
        // front is "cold". The expected row therefore comes from the scan and is not assumed to be
        // -1.
        for (char c = 'a'; c <= 'z'; ++c) {
            texts.insert(c + key.substr(1));
            texts.insert(key.substr(0, key.size() - 1) + c);
            texts.insert(key + c);
            texts.insert(c + key);
        }
        // Flipping bit 0x20 switches the case of an ASCII letter, so "maybe" becomes "Maybe",
        // which has a row of its own.
        texts.insert(std::string(1, static_cast<char>(key[0] ^ 0x20)) + key.substr(1));
    }
    for (const std::string& text : texts) ASSERT_EQ(quillthorn::find_translation_row(text), scan(text)) << text;
}

TEST(TranslationDict, KeepsTheRowOrderThatRenderingsDependOn) {
    const std::pair<const char*, const char*> earlier_later[] = {
        {"you", "your"}, {"you", "thank you"},     {"you", "young"},     {"man", "woman"},
        {"old", "cold"}, {"correct", "incorrect"}, {"right", "correct"}, {"wrong", "false"},
    };
    // Earlier rows reach the text first, even inside longer words: "old" is replaced within
    // "cold", which renders as "caged".
    for (const auto& [earlier, later] : earlier_later)
        EXPECT_LT(row_of(earlier), row_of(later)) << earlier << " " << later;
    // Adding, removing or moving a row shifts these numbers and those in given_rows below.
    EXPECT_EQ(row_of("you"), 1);
    EXPECT_EQ(row_of("Maybe"), 148);
    EXPECT_EQ(row_of("maybe"), 194);
    EXPECT_EQ(row_of("truth"), 299);
    // These two rows point at each other, so a value can itself be a key.
    EXPECT_EQ(lookup_translation("right"), "correct");
    EXPECT_EQ(lookup_translation("correct"), "right");
    EXPECT_EQ(lookup_translation("false"), "untrue");
}

// Rows whose values we chose ourselves: each differs from its key, starts no
// chain in the word pass, and holds no key of a later row, so the phrase pass
// never rewrites a value we chose.
TEST(TranslationDict, OurValuesStayOutOfThePassesWay) {
    // Numbers count from 1, as in row_of. These rows are exempt from the checks below.
    const std::set<int> given_rows = {1,   2,   3,   4,   5,   6,   7,   8,   11,  12,  13,  17,  27,  28,  33,  34,
                                      35,  38,  39,  54,  58,  59,  65,  69,  78,  113, 114, 115, 116, 117, 118, 119,
                                      120, 121, 124, 129, 130, 138, 148, 155, 158, 161, 162, 167, 168, 169, 170, 171,
                                      172, 173, 174, 175, 176, 177, 178, 179, 180, 181, 182, 183, 184, 185, 186, 187,
                                      188, 189, 190, 191, 193, 194, 208, 229, 230, 231, 262, 263, 297};
    // A number listed twice would be merged by the set and show up here as a smaller size.
    EXPECT_EQ(given_rows.size(), 77u);
    for (std::size_t i = 0; i < translation_dict.size(); ++i) {
        if (given_rows.count(static_cast<int>(i) + 1) != 0) continue;
        const auto& row = translation_dict[i];
        EXPECT_NE(row.key, row.value);
        if (is_small_word(row.key)) {
            EXPECT_FALSE(lookup_translation(row.value)) << row.value;
        }
        // Only later keys matter, as the rows before have already had their turn. The search looks
        // inside words too: a value "cold" would hold the key "old".
        for (std::size_t later = i + 1; later < translation_dict.size(); ++later)
            EXPECT_EQ(row.value.find(translation_dict[later].key), std::string_view::npos)
                << row.key << " -> " << row.value << " holds " << translation_dict[later].key;
    }
}

}  // namespace
