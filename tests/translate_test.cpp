// The rendering, case by case: the worked examples, the Unicode readings of
// the character classes and case rules, and bytes that are not UTF-8.

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "engine/case_pattern.h"
#include "engine/reference.h"
#include "engine/word_pass.h"
#include "engine/translate.h"
#include "engine/translation_dict.h"
#include "engine/unicode_text.h"
#include "engine/utf8.h"

namespace {

using quillthorn::translate_to_early_modern_english;

struct example {
    std::string_view input;
    std::string_view output;
};

void PrintTo(const example& e, std::ostream* os) { *os << '"' << e.input << '"'; }

class WorkedExample : public testing::TestWithParam<example> {};

TEST_P(WorkedExample, RendersExactly) {
    const example& e = GetParam();
    EXPECT_EQ(translate_to_early_modern_english(e.input), e.output);
    EXPECT_EQ(quillthorn::detail::reference_translate(e.input), e.output);
}

const example worked_examples[] = {
    example{"Hello, my friend! How are you?", "Hail, my fellow! How art thou?"},
    example{"this is your house", "thbe be thour dwelling"},
    example{"young", "thoung"},
    example{"Young", "Youthful"},
    example{"YOUNG", "YOUTHFUL"},
    example{"Woman", "Wogentleman"},
    example{"WOMAN", "LADY"},
    example{"cold", "caged"},
    example{"can't", "canst nayt"},
    example{"Can't", "Can t"},
    example{"don't worry", "do nayt worry"},
    example{"Don't worry", "Worry not"},
    example{"I'd've done it", "I would ve done it"},
    example{"they've gone", "they hast gone"},
    example{"They've gone", "They ve gone"},
    example{"that'll do", "that ll do"},
    example{"right", "correct"},
    example{"correct", "correct"},
    example{"wrong", "untrue"},
    example{"incorrect", "inright"},
    example{"sad", "griefful"},
    example{"I am sorry", "I am apology"},
    example{"Everything is fine", "All tsalutationsngs be fine"},
    example{"Good morning", "Beneficial morn"},
    example{"Maybe", "Mayhap"},
    example{"maybe", "mayhap"},
    example{"MAYBE", "MAYHAP"},
    example{"Sometimes", "At times"},
    example{"HeLLo", "hail"},
    example{"iPhone McDonald", "iphone mcdonald"},
    example{"hello2 world_x 42", "hail2 world_x 42"},
    example{"Wait... really?!", "Wait... really?!"},
    example{"x;y", "x; y"},
    example{"3.14", "3. 14"},
    example{"He said (hi) - twice", "He said salutations twice"},
    example{"Hello\nfriend", "Hail fellow"},
    example{"don\u2019t go", "don t go"},
    example{"cafe\u0301", "cafe"},
    example{"It's alright", "It be well"},
    example{"thank you", "thank thou"},
    example{"You're welcome", "Thou art welcome"},
    example{"   ", ""},
    example{"'''", ""},
    example{"---", ""},
    example{"", ""},
    // Marks at the edges and in runs.
    example{"?hello", "? hail"},
    example{"!!", "!!"},
    example{" , x", ", x"},
    // Contractions need a non-word character on both sides.
    // Otherwise the phrase pass expands them later, after the row for "no".
    example{"xcan't", "xcanst not"},
    example{"2can't", "2canst not"},
    example{"can't2", "canst not2"},
    example{"\u00e9can't", "\u00e9canst not"},
    example{"(can't)", "canst nayt"},
};
INSTANTIATE_TEST_SUITE_P(Examples, WorkedExample, testing::ValuesIn(worked_examples));

// The word pass's Unicode readings: which characters make words, and how case
// is restored.
const example unicode_examples[] = {
    example{"\u00b2 \u00bd \u216b \u0663 \u6f22", "\u00b2 \u00bd \u216b \u0663 \u6f22"},  // ² ½ Ⅻ ٣ 漢
    example{"x\u00b2y", "x\u00b2y"},                                  // a numeric character keeps the token unchanged
    example{"\u039f\u0394\u039f\u03a3", "\u039f\u0394\u039f\u03a3"},  // ΟΔΟΣ: upper-cased, comes back upper
    example{"\u039f\u03b4\u03bf\u03a3", "\u03bf\u03b4\u03bf\u03c2"},  // ΟδοΣ: neither title nor upper; final sigma
    example{"o\u0394o\u03a3", "o\u03b4o\u03c2"},                      // neither title nor upper: lowered, Final_Sigma
    example{"\u00dfig", "\u00dfig"},                                  // ßig: lower case, unchanged
    example{"\u0130stanbul", "I\u0307stanbul"},  // İ lowers to i + U+0307, then titles back to I + U+0307
    example{"\u01c6emal", "\u01c6emal"},         // ǆemal stays lower
    example{"\u01c5emal", "\u01c5emal"},         // ǅ is title case: a title-cased word
    example{"\u01c4EMAL", "\u01c4EMAL"},         // Ǆ upper
    example{"\u00aa", "\u00aa"},                 // ª counts as lower case
    example{"DAR\u212a", "MURKY"},               // the Kelvin sign lowers to k: found in the table
    example{"\u212aNOWLEDGE", "LEARNING"},
    example{"HELLO\u00aa", "hello\u00aa"},  // ª is lower case: not upper-cased, and no row
    example{"\u00c9COLE \u00c9cole", "\u00c9COLE \u00c9cole"},
    example{"\u6f22Hello", "\u6f22hello"},         // title-cased (H follows an uncased letter); 漢 titles to itself
    example{"\u3002hello\u3000you", "hail thou"},  // ideographic full stop and space separate
};
INSTANTIATE_TEST_SUITE_P(Unicode, WorkedExample, testing::ValuesIn(unicode_examples));

// The case rule's three patterns, fed a byte or a character at a time.
TEST(CasePattern, TellsTitleUpperAndOtherWords) {
    using quillthorn::detail::word_case;
    const struct {
        std::string_view word;
        word_case pattern;
    } cases[] = {
        {"Hello", word_case::title},
        {"I", word_case::title},
        {"HELLO", word_case::upper},
        {"HeLLo", word_case::other},
        {"hello", word_case::other},
        {"hELLO", word_case::other},
        {"", word_case::other},
        {"42", word_case::other},
        {"R2D2", word_case::title},  // each capital follows an uncased character
        {"A2b", word_case::other},
        {"\u01c5emal", word_case::title},  // ǅ is title case
        {"\u01c4EMAL", word_case::upper},
        {"\u6f22Hello", word_case::title},  // H follows an uncased letter
        {"\u00aa", word_case::other},
        {"HELLO\u00aa", word_case::other},  // ª is lower case
        {"\u039f\u0394\u039f\u03a3", word_case::upper},
        {"\u039f\u03b4\u03bf\u03a3", word_case::other},
    };
    for (const auto& c : cases) {
        quillthorn::detail::case_pattern by_char;
        bool ascii = true;
        for (std::size_t pos = 0; pos < c.word.size();) {
            const quillthorn::unicode::decoded_char d = quillthorn::unicode::decode_utf8(c.word, pos);
            by_char.add_char(quillthorn::unicode::char_flags(d.code_point));
            ascii = ascii && d.code_point < 0x80;
            pos += d.length;
        }
        EXPECT_EQ(by_char.kind(), c.pattern) << c.word;
        if (!ascii) continue;
        quillthorn::detail::case_pattern by_byte;
        for (const char b : c.word) by_byte.add_byte(b);
        EXPECT_EQ(by_byte.kind(), c.pattern) << c.word;
    }
}

TEST(TranslateWord, RestoresCasePatterns) {
    using quillthorn::detail::translate_word;
    EXPECT_EQ(translate_word("I"), "I");
    EXPECT_EQ(translate_word("A"), "A");
    EXPECT_EQ(translate_word("HOUSE"), "DWELLING");
    EXPECT_EQ(translate_word("House"), "Dwelling");
    EXPECT_EQ(translate_word("hOUSE"), "dwelling");
    // Title case of the first letter is the full mapping: ß gives "Ss".
    EXPECT_EQ(translate_word("\u00dfa"), "\u00dfa");
    EXPECT_EQ(quillthorn::unicode::capitalize("\u00dfIG"), "Ssig");
    EXPECT_EQ(quillthorn::unicode::capitalize("\u01c6EMAL"), "\u01c5emal");
    EXPECT_EQ(quillthorn::unicode::capitalize("\u03a3\u03a3"), "\u03a3\u03c2");
    EXPECT_EQ(quillthorn::unicode::to_lower("\u039f\u0394\u039f\u03a3"), "\u03bf\u03b4\u03bf\u03c2");
}

// The shortcut for words of ASCII letters against the general form, on each
// key in each case pattern and a few words that are none; anything but ASCII
// letters is left to the general form, with nothing written.
TEST(TranslateWord, AsciiShortcutAgreesWithTheGeneralForm) {
    using quillthorn::detail::append_ascii_word;
    using quillthorn::detail::translate_word;
    std::vector<std::string> words = {"xyzzy", "Xyzzy", "XYZZY", "McDonald", "a", "Q", std::string(64, 'b')};
    for (const auto& row : quillthorn::translation_dict) {
        std::string word(row.key);
        if (word.find_first_of(" '?") != std::string::npos) continue;
        words.push_back(word);
        for (char& c : word) c = static_cast<char>(c >= 'a' && c <= 'z' ? c - 32 : c);
        words.push_back(word);
        for (std::size_t i = 1; i < word.size(); ++i) word[i] = static_cast<char>(word[i] + 32);
        words.push_back(word);
        word[word.size() - 1] = static_cast<char>(word.back() - 32);
        words.push_back(word);
    }
    for (const std::string& word : words) {
        std::string out = "x";
        ASSERT_TRUE(append_ascii_word(word, out)) << word;
        EXPECT_EQ(out, "x" + translate_word(word)) << word;
    }
    for (const std::string_view word : {"", "it's", "you2", "caf\u00e9", "why?", "a_b"}) {
        std::string out = "x";
        EXPECT_FALSE(append_ascii_word(word, out)) << word;
        EXPECT_EQ(out, "x") << word;
    }
    std::string out;
    EXPECT_FALSE(append_ascii_word(std::string(65, 'b'), out));

    // A word in no row that the case rule gives its own case back is given
    // back as the text itself; one whose case pattern is lost is lowered.
    using quillthorn::detail::render_tokens;
    for (const std::string_view word : {"xyzzy", "Xyzzy", "XYZZY", "a", "Q"})
        EXPECT_EQ(render_tokens(word, out).data(), word.data()) << word;
    EXPECT_EQ(render_tokens("xYzzy", out), "xyzzy");
    EXPECT_EQ(render_tokens("McDonald", out), "mcdonald");
    EXPECT_EQ(render_tokens("Hello", out), "Hail");
}

TEST(Unicode, WordCharacters) {
    using quillthorn::unicode::is_word_char;
    for (char32_t c :
         {U'a', U'Z', U'0', U'_', U'\u00b2', U'\u00bd', U'\u216b', U'\u0663', U'\u6f22', U'\u00aa', U'\u02b0'})
        EXPECT_TRUE(is_word_char(c)) << static_cast<unsigned>(c);
    for (char32_t c :
         {U' ', U'\'', U'-', U'\u0301', U'\u2019', U'\u203f', U'\u3000', U'\u00a0', quillthorn::unicode::invalid_char})
        EXPECT_FALSE(is_word_char(c)) << static_cast<unsigned>(c);
}

// Ill-formed UTF-8 of every kind: each maximal ill-formed subsequence is one
// character that is dropped; the output is always well-formed.
TEST(InvalidUtf8, IsDroppedLikeASymbol) {
    const struct {
        std::string_view input;
        std::string_view output;
    } cases[] = {
        {"hello\xFFworld", "hail world"},      // never a UTF-8 byte
        {"hello\xC0\xAFworld", "hail world"},  // overlong slash
        {"you\xED\xA0\x80you", "thou thou"},   // encoded surrogate
        {"you\xE6\xBC", "thou"},               // truncated at the end
        {"\xE6\xBCyou", "thou"},               // truncated before ASCII
        {"you\xF4\x90\x80\x80", "thou"},       // past U+10FFFF
        {"\x80\x80you\xBF", "thou"},           // stray continuation bytes
        {"can't\xFF", "canst nayt"},           // not a word character: the contraction is whole
        {"\xFF"
         "can't",
         "canst nayt"},
        {std::string_view("a\0b", 3), "a b"},  // NUL is a symbol like any other
    };
    for (const auto& c : cases) {
        const std::string out = translate_to_early_modern_english(c.input);
        EXPECT_EQ(out, c.output);
        EXPECT_EQ(quillthorn::detail::reference_translate(c.input), c.output);
        EXPECT_EQ(quillthorn::find_invalid_utf8(out), std::string_view::npos);
    }
}

// The fast search for ill-formed UTF-8 against decoding character by
// character, on bytes of every kind with many outside ASCII.
TEST(InvalidUtf8, IsFoundWhereDecodingFirstFails) {
    std::mt19937 random(9);
    const std::vector<std::string> pieces = {"a",        " ",    "\u00e9",       "\u6f22",           "\U0001F600",
                                             "\xC3",     "\x80", "\xED\xA0\x80", "\xF4\x90\x80\x80", "\xE6\xBC",
                                             "\xC0\xAF", "\xFF"};
    for (int round = 0; round < 5000; ++round) {
        std::string text;
        const std::size_t parts = random() % 40;
        for (std::size_t i = 0; i < parts; ++i) {
            // Mostly well-formed, so that the first bad byte may come late.
            const std::size_t kind = random() % 40 == 0 ? random() % pieces.size() : random() % 5;
            text += pieces[kind];
        }
        std::size_t expected = std::string_view::npos;
        for (std::size_t pos = 0; pos < text.size();) {
            const quillthorn::unicode::decoded_char d = quillthorn::unicode::decode_utf8(text, pos);
            if (d.code_point == quillthorn::unicode::invalid_char) {
                expected = pos;
                break;
            }
            pos += d.length;
        }
        ASSERT_EQ(quillthorn::find_invalid_utf8(text), expected) << "round " << round;
    }
}

// A reader of chunks waits for the rest of a character cut by the chunk's
// end, and for nothing else.
TEST(InvalidUtf8, IncompleteTailIsOnlyACutCharacter) {
    const struct {
        std::string_view text;
        std::size_t pos;
        bool incomplete;
    } cases[] = {
        {"ab\xC3", 2, true},         // two-byte character, first byte
        {"ab\xE6\xBC", 2, true},     // three-byte character, two bytes
        {"\xF0\x9F\x98", 0, true},   // four-byte character, three bytes
        {"ab\xFF", 2, false},        // never a UTF-8 byte
        {"ab\xE6x", 2, false},       // broken before the end
        {"\xE6\xBC\xA2", 0, false},  // whole
        {"\xED\xA0", 0, false},      // a surrogate can never be completed
        {"\xF4\x90", 0, false},      // nor anything past U+10FFFF
        {"\xC0", 0, false},          // nor an overlong form
        {"ab", 1, false},            // ASCII
        {"ab", 2, false},            // at the end
    };
    for (const auto& c : cases)
        EXPECT_EQ(quillthorn::is_incomplete_tail(c.text, c.pos), c.incomplete) << testing::PrintToString(c.text);
}

TEST(Translate, OutputIsOneLine) {
    const std::string out = translate_to_early_modern_english("one\ntwo\r\nthree\tfour\u2028five");
    EXPECT_EQ(out, "one two three four five");
}

TEST(Translate, IsRepeatable) {
    const std::string text = "Hello, my friend! How are you? I know, I know.";
    EXPECT_EQ(translate_to_early_modern_english(text), translate_to_early_modern_english(text));
}

}  // namespace
