// The optimised engine against its plain definition, on many generated texts
// made of table keys, values, their fragments and random characters; and the
// streaming form against the whole-text call over many cut points.

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "engine/phrase_pass.h"
#include "engine/reference.h"
#include "engine/translate.h"
#include "engine/translation_dict.h"

namespace {

using quillthorn::translation_dict;

class text_generator {
public:
    explicit text_generator(std::uint32_t seed) : random_(seed) {}

    // Text made only of piece characters (letters, space, apostrophe, '?').
    std::string piece(std::size_t parts) {
        std::string text;
        for (std::size_t i = 0; i < parts; ++i) {
            switch (pick(6)) {
                case 0: text += entry().key; break;
                case 1: text += entry().value; break;
                case 2: text += fragment(entry().key); break;
                case 3: text += fragment(entry().value); break;
                case 4: text += ' '; break;
                default: text += static_cast<char>(" ' ?aeiIstnoyYhuT"[pick(17)]); break;
            }
        }
        return text;
    }

    // Any text: pieces mixed with marks, digits, line breaks, other scripts,
    // combining marks and bytes that are not UTF-8.
    std::string text(std::size_t parts) {
        static const std::vector<std::string> extras = {
            ".",
            ",",
            "!",
            "?",
            ";",
            ":",
            "-",
            "\n",
            "\t",
            "2",
            "_",
            "\"",
            "(",
            ")",
            "\u00e9",
            "\u0301",
            "\u6f22",
            "\u00bd",
            "\u2019",
            "\u3000",
            "\u039f\u03a3",
            "\u0130",
            "\u00df",
            "\u01c5",
            "\xFF",
            "\u041f\u0440\u0438\u0432\u0435\u0442",
            "\u00e9t\u00e9",
            "M\u00fcller",
            "\u00ab",
            "\u2014",
            "\u3002",
            "  ",
            "\xE6\xBC",
            "\xC0\xAF",
            "\xED\xA0\x80",
            "\x80",
            std::string(1, '\0'),
        };
        std::string out;
        for (std::size_t i = 0; i < parts; ++i) {
            if (pick(3) == 0) {
                out += extras[pick(extras.size())];
            } else {
                out += piece(1 + pick(4));
            }
        }
        return out;
    }

    std::size_t pick(std::size_t n) { return std::uniform_int_distribution<std::size_t>(0, n - 1)(random_); }

private:
    const quillthorn::translation_entry& entry() { return translation_dict[pick(translation_dict.size())]; }

    std::string fragment(std::string_view s) {
        const std::size_t begin = pick(s.size());
        return std::string(s.substr(begin, 1 + pick(s.size() - begin)));
    }

    std::mt19937 random_;
};

// Whether a key that rewrites something occurs in text, the plain way.
bool holds_changing_key(std::string_view text) {
    return std::any_of(translation_dict.begin(), translation_dict.end(), [&](const quillthorn::translation_entry& row) {
        return row.key != row.value && text.find(row.key) != std::string_view::npos;
    });
}

// The fast phrase pass, and its shortcut for texts in which no key occurs:
// the shortcut gives parts exactly where no key occurs, and then the pass
// leaves the text as it is, with those parts.
TEST(Equivalence, FastPhrasePassMatchesTheRowByRowScan) {
    text_generator generate(1);
    int unchanged = 0;
    for (int i = 0; i < 20000; ++i) {
        const std::string piece = generate.piece(1 + generate.pick(12));
        const quillthorn::detail::phrased_text phrased = quillthorn::detail::apply_phrases_with_parts(piece);
        ASSERT_EQ(phrased.text, quillthorn::detail::phrase_pass_reference(piece)) << "piece: \"" << piece << '"';
        const auto shortcut = quillthorn::detail::key_parts_if_no_key(piece);
        ASSERT_EQ(shortcut.has_value(), !holds_changing_key(piece)) << "piece: \"" << piece << '"';
        if (!shortcut) continue;
        ++unchanged;
        ASSERT_EQ(phrased.text, piece);
        ASSERT_EQ(shortcut->ends, phrased.parts.ends) << "piece: \"" << piece << '"';
        ASSERT_EQ(shortcut->starts, phrased.parts.starts) << "piece: \"" << piece << '"';
    }
    EXPECT_GT(unchanged, 1000);
}

// The word pass's case rule against the plain definition, on words made
// from the table's keys and values and their fragments in every case pattern
// (so that keys lie inside them, at their ends, and in other cases), and on
// pieces with spaces, apostrophes and question marks.
TEST(Equivalence, EveryCasePatternMatchesThePlainDefinition) {
    text_generator generate(7);
    const auto check = [](const std::string& words) {
        ASSERT_EQ(quillthorn::translate_to_early_modern_english(words), quillthorn::detail::reference_translate(words))
            << "words: \"" << words << '"';
    };
    for (int i = 0; i < 20000; ++i) {
        std::string word = generate.piece(1 + generate.pick(3));
        if (i % 2 == 0) std::erase_if(word, [](char c) { return c == ' ' || c == '\'' || c == '?'; });
        word.resize(std::min<std::size_t>(word.size(), 1 + generate.pick(18)));
        if (word.empty()) continue;
        switch (generate.pick(5)) {
            case 0:
                std::transform(word.begin(), word.end(), word.begin(),
                               [](char c) { return static_cast<char>(c | 0x20); });
                break;
            case 1:
                std::transform(word.begin(), word.end(), word.begin(),
                               [](char c) { return static_cast<char>(c & ~0x20); });
                break;
            case 2: word[0] = static_cast<char>(word[0] & ~0x20); break;
            case 3: word[generate.pick(word.size())] ^= 0x20; break;
            default: break;
        }
        check(word);
    }
    for (const char* word : {"castle", "Castle", "CASTLE", "A", "thank", "cAstle", "CaStle", "hello", "Hello", "this",
                             "woman", "it's", "b2b", "caf\u00e9", "thank you", "zzzzzzzzzzzzzzzz", "zzzzzzzzzzzzzzzzz"})
        check(word);
}

// What lets the engine render each word on its own: where the key parts of
// two texts one space apart cannot join, the phrase pass over both is the two
// passes joined by the space.
TEST(Equivalence, TextsWhosePartsCannotJoinAreRewrittenApart) {
    using quillthorn::detail::apply_phrases_with_parts;
    text_generator generate(6);
    const auto text = [&] {
        std::string t = generate.piece(1 + generate.pick(4));
        while (!t.empty() && t.front() == ' ') t.erase(0, 1);
        while (!t.empty() && t.back() == ' ') t.pop_back();
        return t.empty() ? std::string("I") : t;
    };
    // Keys with a space, to cut at the space: most pairs then end and start
    // with its two parts, which keys may or may not join.
    std::vector<std::string_view> phrases;
    for (const auto& row : translation_dict)
        if (row.key.find(' ') != std::string_view::npos) phrases.push_back(row.key);
    int joined = 0;
    for (int i = 0; i < 20000; ++i) {
        std::string left = text();
        std::string right = text();
        if (generate.pick(4) != 0) {
            const std::string_view phrase = phrases[generate.pick(phrases.size())];
            std::size_t space = phrase.find(' ');
            while (generate.pick(2) == 0 && phrase.find(' ', space + 1) != std::string_view::npos)
                space = phrase.find(' ', space + 1);
            left += phrase.substr(0, space);
            right.insert(0, phrase.substr(space + 1));
        }
        const auto l = apply_phrases_with_parts(left);
        const auto r = apply_phrases_with_parts(right);
        if (quillthorn::detail::may_join(l.parts, r.parts)) {
            ++joined;
            continue;
        }
        ASSERT_EQ(quillthorn::detail::phrase_pass_reference(left + " " + right), l.text + " " + r.text)
            << "\"" << left << "\" + \"" << right << '"';
    }
    EXPECT_GT(joined, 1000);  // and keys do join many of the pairs made
}

// Phrases that cross word boundaries, where the engine must render words
// together.
TEST(Equivalence, PhrasesAcrossWords) {
    const char* pieces[] = {
        "I know",
        "xI know",
        "I knowledge",
        "I need help",
        "I don't know",
        "Where are we?",
        "How old are you?",
        "How are you? How are you doing?",
        "Good morning Good night",
        "Everything is fine",
        "Nothing is certain",
        "Do you want to go?",
        "I can't wait",
        "It doesn't matter",
        "I'm so tired",
        "Let's go",
        "Be careful",
        "Happy New Year",
        "See you later",
        "Take care Good luck",
        "I love this I hate this",
        // Apostrophes in words that hold no key, and contraction forms inside words.
        "o'clock rock'n'roll 'tis ne'er",
        "Don't xcan't can'tx can't' 'won't I'dI'd",
    };
    for (const char* piece : pieces) {
        EXPECT_EQ(quillthorn::translate_to_early_modern_english(piece), quillthorn::detail::reference_translate(piece))
            << piece;
    }
}

// Generated texts against the plain definition: many short ones, and texts
// of a few kilobytes, which the engine reads 64 bytes at a time, with every
// kind of character and words that keys join across the blocks.
TEST(Equivalence, RenderingMatchesTheFourPassDefinition) {
    const struct {
        std::uint32_t seed;
        int texts;
        std::size_t fewest_parts;
        std::size_t more_parts;  // up to this many more, at random
    } cases[] = {
        {2, 5000, 1, 20},
        {5, 300, 100, 400},
    };
    for (const auto& c : cases) {
        text_generator generate(c.seed);
        for (int i = 0; i < c.texts; ++i) {
            const std::string text = generate.text(c.fewest_parts + generate.pick(c.more_parts));
            ASSERT_EQ(quillthorn::translate_to_early_modern_english(text),
                      quillthorn::detail::reference_translate(text))
                << "seed " << c.seed << ", text: \"" << text << '"';
        }
    }
}

// The text is read 64 bytes at a time: words that run on over block edges,
// and texts that end anywhere in a block, whole and cut inside the word.
// What decides how a word is rendered (an ASCII letter, a character outside
// ASCII) may come only after the first block the word touches.
TEST(Equivalence, WordsAcrossBlockEdges) {
    const std::string_view lasts[] = {"a", "\u00e9", "1", "'", "I"};
    quillthorn::translation_stream stream;
    for (std::size_t offset = 0; offset < 70; offset += 3) {
        for (std::size_t length = 1; length < 150; ++length) {
            for (const std::string_view last : lasts) {
                const std::string text =
                    std::string(offset, ' ') + "I know " + std::string(length, '7') + std::string(last) + " you";
                const std::string whole = quillthorn::detail::reference_translate(text);
                ASSERT_EQ(quillthorn::translate_to_early_modern_english(text), whole) << "text: \"" << text << '"';
                for (const std::size_t cut : {offset + 9, offset + 7 + length}) {
                    std::string out;
                    stream.feed(std::string_view(text).substr(0, cut), out);
                    stream.feed(std::string_view(text).substr(cut), out);
                    stream.finish(out);
                    ASSERT_EQ(out, whole) << "text: \"" << text << "\" cut at " << cut;
                }
            }
        }
    }
}

TEST(Streaming, AnyCutsGiveTheWholeRendering) {
    text_generator generate(3);
    quillthorn::translation_stream stream;  // reused: each finish starts a new text
    for (int i = 0; i < 3000; ++i) {
        const std::string text = generate.text(1 + generate.pick(30));
        const std::string whole = quillthorn::translate_to_early_modern_english(text);
        std::string out;
        std::size_t pos = 0;
        while (pos < text.size()) {
            const std::size_t length = generate.pick(2) == 0 ? 1 + generate.pick(3) : 1 + generate.pick(40);
            stream.feed(std::string_view(text).substr(pos, length), out);
            pos += length;
        }
        stream.finish(out);
        ASSERT_EQ(out, whole) << "text: \"" << text << '"';
    }
}

// Words and spaces only, longer than the stream ever holds back: the stream
// renders it in prefixes cut at spaces no key can cross, including where keys
// with spaces join words ("I know", "How are you?").
TEST(Streaming, LongTextWithoutSeparators) {
    text_generator generate(4);
    std::string text;
    while (text.size() < 400'000) {
        std::string piece = generate.piece(1 + generate.pick(6));
        for (char& c : piece)
            if (c == '?') c = ' ';  // keep the question marks out: nothing but words and spaces
        text += piece;
        text += ' ';
    }
    const std::string whole = quillthorn::detail::reference_translate(text);
    ASSERT_EQ(quillthorn::translate_to_early_modern_english(text), whole);
    quillthorn::translation_stream stream;
    std::string out;
    for (std::size_t pos = 0; pos < text.size();) {
        const std::size_t length = 1 + generate.pick(100'000);
        stream.feed(std::string_view(text).substr(pos, length), out);
        pos += length;
    }
    stream.finish(out);
    EXPECT_EQ(out, whole);
}

TEST(Streaming, EveryCutPointOfOneText) {
    const std::string text =
        "Hello, my friend! How are you? I'd've known\xE6\xBC\xA2 you're I know\nthis is your house; "
        "don't worry, Don't worry. can't2 \xC0\xAF caf\u00e9 \u039f\u0394\u039f\u03a3!";
    const std::string whole = quillthorn::translate_to_early_modern_english(text);
    for (std::size_t cut = 0; cut <= text.size(); ++cut) {
        quillthorn::translation_stream stream;
        std::string out;
        stream.feed(std::string_view(text).substr(0, cut), out);
        stream.feed(std::string_view(text).substr(cut), out);
        stream.finish(out);
        ASSERT_EQ(out, whole) << "cut at " << cut;
    }
}

}  // namespace
