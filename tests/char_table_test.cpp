// The engine's own character data against ICU, for every code point: the
// flag table, the inline UTF-8 decoder, and the shortcut that keeps words of
// other scripts away from ICU's case mapping.

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "engine/word_pass.h"
#include "engine/unicode_text.h"

namespace {

namespace unicode = quillthorn::unicode;
using unicode::char_flags;

std::string utf8(char32_t c) {
    std::string s;
    unicode::append_utf8(c, s);
    return s;
}

// Both ends are inside the range. UTF-8 has no encoding for these code points, so both loops below
// test for them before they call utf8().
bool is_surrogate(char32_t c) { return c >= 0xD800 && c <= 0xDFFF; }

TEST(CharTable, AgreesWithIcuForEveryCodePoint) {
    namespace flag = unicode::char_flag;
    int wrong = 0;
    // Stops after ten bad code points, so that a broken table does not print a failure for each of
    // over a million. ADD_FAILURE has failed the test by then, so the count needs no check of its
    // own.
    for (char32_t c = 0; c <= 0x10FFFF && wrong < 10; ++c) {
        const std::uint8_t flags = char_flags(c);
        const auto has = [&](std::uint8_t bit) { return (flags & bit) != 0; };
        // Compared with ==, so a flag set where ICU says no fails just as a missing one does.
        // Surrogates are held to this part too.
        bool ok = has(flag::word) == unicode::is_word_char(c) && has(flag::letter) == unicode::is_letter(c) &&
                  has(flag::upper) == unicode::is_upper(c) && has(flag::lower) == unicode::is_lower(c) &&
                  has(flag::title) == unicode::is_title(c);
        if (!is_surrogate(c)) {
            const std::string text = utf8(c);
            const std::string lowered = unicode::to_lower(text);
            // The title and upper forms are made from the lowered text, not from the character
            // itself. "A" lowers to "a", which gives "A" back both ways: stable_title and
            // stable_upper, not stable_lower. The Kelvin sign U+212A lowers to "k", which comes
            // back as a plain "K", so it has none of the three.
            ok = ok && has(flag::stable_lower) == (lowered == text) &&
                 has(flag::stable_title) == (unicode::capitalize(lowered) == text) &&
                 has(flag::stable_upper) == (unicode::to_upper(lowered) == text);
        }
        if (!ok) {
            ++wrong;
            ADD_FAILURE() << "U+" << std::hex << static_cast<unsigned>(c) << ": flags " << static_cast<unsigned>(flags);
        }
    }
    EXPECT_EQ(char_flags(unicode::invalid_char), 0);
}

// Every sequence of up to three bytes, and four-byte sequences built from
// the bytes where the rules change, whole and cut short.
TEST(DecodeUtf8Fast, AgreesWithTheMaximalSubpartDecoder) {
    // The length counts as much as the code point: a decoder that steps too far or too short reads
    // the next character from the wrong byte.
    const auto check = [](std::string_view text) {
        const unicode::decoded_char fast = unicode::decode_utf8_fast(text, 0);
        const unicode::decoded_char plain = unicode::decode_utf8(text, 0);
        return fast.code_point == plain.code_point && fast.length == plain.length;
    };
    int wrong = 0;
    for (unsigned b0 = 0; b0 < 256; ++b0) {
        const char lead = static_cast<char>(b0);
        // The && makes ++wrong run on a mismatch alone. The first nine are printed; the loops go
        // on and count the rest.
        if (!check(std::string_view(&lead, 1)) && ++wrong < 10) ADD_FAILURE() << std::hex << b0;
        if (b0 < 0x80) continue;
        for (unsigned b1 = 0; b1 < 256; ++b1) {
            for (unsigned b2 = 0; b2 < 256; ++b2) {
                const char bytes[3] = {lead, static_cast<char>(b1), static_cast<char>(b2)};
                // The two-byte text does not depend on b2, so it is checked once for each pair,
                // when b2 is 0.
                if ((!check(std::string_view(bytes, 3)) || (b2 == 0 && !check(std::string_view(bytes, 2)))) &&
                    ++wrong < 10)
                    ADD_FAILURE() << std::hex << b0 << ' ' << b1 << ' ' << b2;
            }
        }
    }
    // After F0 the second byte must be 90 to BF, and after F4 80 to 8F, so F0 8F and F4 90 are
    // ill-formed though both second bytes are continuation bytes.
    const unsigned edges[] = {0x00, 0x7F, 0x80, 0x8F, 0x90, 0x9F, 0xA0, 0xBF, 0xC0, 0xFF};
    for (unsigned b0 = 0xF0; b0 < 0x100; ++b0)
        for (unsigned b1 : edges)
            for (unsigned b2 : edges)
                for (unsigned b3 : edges) {
                    const char bytes[4] = {static_cast<char>(b0), static_cast<char>(b1), static_cast<char>(b2),
                                           static_cast<char>(b3)};
                    // A cut sequence such as F0 90 80 must give the same answer from both
                    // decoders, with the view ending where the next byte would be.
                    for (std::size_t n = 1; n <= 4; ++n)
                        if (!check(std::string_view(bytes, n)) && ++wrong < 10)
                            ADD_FAILURE() << std::hex << b0 << ' ' << b1 << ' ' << b2 << ' ' << b3 << " cut to " << n;
                }
    EXPECT_EQ(wrong, 0);
}

bool shape_says_unchanged(std::string_view word) {
    quillthorn::detail::word_shape shape;
    for (std::size_t pos = 0; pos < word.size();) {
        const unicode::decoded_char d = unicode::decode_utf8(word, pos);
        shape.add(char_flags(d.code_point));
        pos += d.length;
    }
    return shape.renders_as_itself(word.size());
}

// The word pass on one token: words of letters only are translated, other
// tokens kept.
std::string word_pass(std::string_view token) {
    // One character that is not a letter is enough to keep the token whole, so the words built
    // below with "1" come back as they are.
    for (std::size_t pos = 0; pos < token.size();) {
        const unicode::decoded_char d = unicode::decode_utf8(token, pos);
        if (!unicode::is_letter(d.code_point)) return std::string(token);
        pos += d.length;
    }
    return quillthorn::detail::translate_word(token);
}

// Where the shape says a word comes back unchanged, the word pass must agree:
// every letter outside ASCII alone and beside letters of each case.
TEST(WordShape, NeverClaimsAWordTheWordPassChanges) {
    // The sigmas are here because the small form of a capital sigma depends on whether it ends the
    // word; U+01C5 is a titlecase letter, neither capital nor small.
    const std::vector<std::string> neighbours = {"", "a", "A", "\u00e9", "\u00c9", "\u01c5", "\u03c3", "\u03a3", "1"};
    int wrong = 0;
    for (char32_t c = 0x80; c <= 0x10FFFF && wrong < 10; ++c) {
        if (is_surrogate(c) || !unicode::is_letter(c)) continue;
        const std::string letter = utf8(c);
        for (const std::string& n : neighbours) {
            for (const std::string& word : {letter + n, n + letter, letter + letter + n}) {
                // Checked one way: a shape that says no to a word the pass would keep is no error
                // here.
                if (shape_says_unchanged(word) && word_pass(word) != word && ++wrong < 10)
                    ADD_FAILURE() << "U+" << std::hex << static_cast<unsigned>(c) << " in \"" << word << '"';
            }
        }
    }
    EXPECT_EQ(wrong, 0);
}

// The other side of the test above, which a shape that says no to every word would pass.
TEST(WordShape, KnowsTheCommonWordsOfOtherScripts) {
    for (std::string_view word : {"M\u00fcller", "M\u00dcLLER", "m\u00fcller", "\u041f\u0440\u0438\u0432\u0435\u0442",
                                  "\u041f\u0420\u0418\u0412\u0415\u0422", "\u043c\u0438\u0440", "\u6f22\u5b57",
                                  "\u039f\u03b4\u03cc\u03c2", "\u039f\u0394\u039f\u03a3", "2004\u5e74", "x\u00b2"})
        EXPECT_TRUE(shape_says_unchanged(word)) << word;
    // Words the word pass changes, or that the table of words decides.
    for (std::string_view word : {"He\u006c\u004co\u00f6", "\u0130x", "\u212aNOWLEDGE", "hello", "Hello",
                                  "\u039f\u03b4\u03bf\u03a3", "\u01c4emal", "\u01c4"})
        EXPECT_FALSE(shape_says_unchanged(word)) << word;
}

}  // namespace
