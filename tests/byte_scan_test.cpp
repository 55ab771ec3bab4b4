// The alphabet and the scanners that read many bytes at a time. The classes
// and the plain scanners are checked against fixed answers; the plain
// scanners are then the oracle of the forms this build runs (sixteen bytes
// at a time where the target has SSE2). The plain forms must be right on
// either byte order: several cases are ones that a big-endian machine gets
// wrong when a chunk's first byte is taken to be its lowest.

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "engine/alphabet.h"
#include "engine/byte_scan.h"
#include "engine/unicode_text.h"

namespace {

using namespace quillthorn::detail;
namespace alphabet = quillthorn::alphabet;

// Each class, written out as its members.
struct listed_class {
    const char* name;
    bool (*holds)(char);
    std::string members;
};

std::string bytes_from(unsigned first, unsigned last) {
    std::string out;
    for (unsigned b = first; b <= last; ++b) out += static_cast<char>(b);
    return out;
}

std::vector<listed_class> listed_classes() {
    const std::string letters = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
    const std::string word_chars = letters + "0123456789_";
    return {
        {"ASCII letter", alphabet::is_ascii_letter, letters},
        {"ASCII capital", alphabet::is_ascii_capital, letters.substr(0, 26)},
        {"ASCII small letter", alphabet::is_ascii_small, letters.substr(26)},
        {"ASCII word character", alphabet::is_ascii_word_char, word_chars},
        {"piece byte", alphabet::is_piece_byte, letters + " '?"},
        {"word byte", alphabet::is_word_byte, word_chars + "'?" + bytes_from(0x80, 0xFF)},
        {"separator mark", alphabet::is_separator_mark, ".,!;"},
        {"mark", alphabet::is_mark, ".,!?;"},
    };
}

TEST(Alphabet, EachClassHoldsExactlyItsMembers) {
    for (const listed_class& c : listed_classes()) {
        for (unsigned b = 0; b < 256; ++b) {
            const char byte = static_cast<char>(b);
            EXPECT_EQ(c.holds(byte), c.members.find(byte) != std::string::npos) << c.name << ", byte " << b;
        }
    }
    EXPECT_EQ(std::string(alphabet::piece_bytes.begin(), alphabet::piece_bytes.end()),
              " '?ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz");
    // A letter's other case, and every other byte as it is.
    const std::string letters = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
    for (unsigned b = 0; b < 256; ++b) {
        const char byte = static_cast<char>(b);
        const std::size_t at = letters.find(byte);
        EXPECT_EQ(alphabet::ascii_lower(byte), at == std::string::npos ? byte : letters[26 + at % 26]) << b;
        EXPECT_EQ(alphabet::ascii_upper(byte), at == std::string::npos ? byte : letters[at % 26]) << b;
    }
}

#if QUILLTHORN_SSE2
// The same classes sixteen bytes at a time, over every byte value.
TEST(Alphabet, VectorFormsAgreeWithTheOneByteForms) {
    for (unsigned first = 0; first < 256; first += 16) {
        const std::string block = bytes_from(first, first + 15);
        const byte_vector b = byte_vector::load(block.data());
        const struct {
            std::uint32_t mask;
            bool (*holds)(char);
        } classes[] = {
            {alphabet::ascii_letter(b).mask(), alphabet::is_ascii_letter},
            {alphabet::ascii_capital(b).mask(), alphabet::is_ascii_capital},
            {alphabet::ascii_small(b).mask(), alphabet::is_ascii_small},
            {alphabet::ascii_word_char(b).mask(), alphabet::is_ascii_word_char},
            {alphabet::piece_byte(b).mask(), alphabet::is_piece_byte},
            {alphabet::word_byte(b).mask(), alphabet::is_word_byte},
            {alphabet::separator_mark(b).mask(), alphabet::is_separator_mark},
            {alphabet::mark(b).mask(), alphabet::is_mark},
        };
        for (std::size_t c = 0; c < std::size(classes); ++c)
            for (unsigned i = 0; i < 16; ++i)
                EXPECT_EQ((classes[c].mask >> i & 1) != 0, classes[c].holds(block[i]))
                    << "class " << c << ", byte " << first + i;
    }
}
#endif

TEST(ByteScan, ChunksTakeTheirFirstByteLowest) {
    EXPECT_EQ(bytes::load_le64("ab cdefg") & 0xFFFF, std::uint64_t{'a'} | std::uint64_t{'b'} << 8);
    EXPECT_EQ(bytes::load_le64("ab cdefg") >> 56, std::uint64_t{'g'});
    EXPECT_EQ(bytes::load_le32("abcd"), std::uint64_t{'a'} | 'b' << 8 | 'c' << 16 | std::uint64_t{'d'} << 24);
    char stored[9] = {};
    bytes::store_le64(stored, bytes::load_le64("ab cdefg"));
    EXPECT_STREQ(stored, "ab cdefg");
}

// Zero bytes counted a word at a time, beside the bytes most like zero to
// such a test: 0x01, 0x80 and 0xFF.
TEST(ByteScan, ZeroBytesAreCountedExactly) {
    for (const unsigned other : {0x01u, 0x80u, 0xFFu, 0x7Fu}) {
        for (unsigned zeros = 0; zeros < 256; ++zeros) {
            std::uint64_t v = 0;
            for (int i = 0; i < 8; ++i) v |= std::uint64_t{(zeros >> i & 1) != 0 ? 0u : other} << (8 * i);
            EXPECT_EQ(bytes::zero_bytes(v), static_cast<std::size_t>(std::popcount(zeros))) << std::hex << v;
        }
    }
}

struct scan_case {
    std::string text;
    std::size_t pos;
    std::size_t end;
};

TEST(ByteScan, PlainUtf8SkipTakesRunsOfAscii) {
    const scan_case cases[] = {
        {"ab\xFF", 0, 2},   {"abcdefg\x80xyz", 0, 7},  // the first byte outside ASCII, eight bytes into the text
        {"abcdefgh", 3, 8}, {"\xC3\xA9", 0, 0},       {"", 0, 0},
    };
    for (const scan_case& c : cases) EXPECT_EQ(skip_valid_utf8_plain(c.text, c.pos), c.end) << '"' << c.text << '"';
}

TEST(ByteScan, PlainBlockMasks) {
    // "ab, 7c" at the start, "x\xC3\xA9!;" at the end, hyphens between.
    std::string block = "ab, 7c" + std::string(58, '-');
    block.replace(59, 5, "x\xC3\xA9!;");
    const byte_masks masks = classify_64_plain(block.data());
    const std::uint64_t top = std::uint64_t{1} << 59;
    EXPECT_EQ(masks.word, 0b110011u | top | top << 1 | top << 2);
    EXPECT_EQ(masks.piece, 0b101011u | top);
    EXPECT_EQ(masks.non_ascii, top << 1 | top << 2);
    EXPECT_EQ(masks.mark, 0b100u | top << 3 | top << 4);
}

// The plain forms as the oracle: texts of every length up to several
// chunks, from every start, of bytes of every value with the bytes the
// scanners look for made common.
TEST(ByteScan, VectorFormsAgreeWithThePlainOnes) {
    std::mt19937 random(11);
    const std::string_view common = " '?azAZ09_@[`{/:.,!;\x80\xC3\xA9";
    for (int round = 0; round < 3000; ++round) {
        std::string text(random() % 150, '\0');
        for (char& c : text)
            c = random() % 2 == 0 ? common[random() % common.size()] : static_cast<char>(random() % 256);
        for (std::size_t pos = 0; pos <= text.size(); ++pos) {
            if (pos + 64 > text.size()) continue;
            const byte_masks plain = classify_64_plain(text.data() + pos);
            const byte_masks masks = classify_64(text.data() + pos);
            ASSERT_EQ(masks.word, plain.word) << "round " << round << " from " << pos;
            ASSERT_EQ(masks.piece, plain.piece) << "round " << round << " from " << pos;
            ASSERT_EQ(masks.non_ascii, plain.non_ascii) << "round " << round << " from " << pos;
            ASSERT_EQ(masks.mark, plain.mark) << "round " << round << " from " << pos;
        }
    }
}

// How far the text is taken as valid UTF-8 without decoding: always to a
// character boundary, never past an ill-formed byte, and past long runs of
// well-formed characters outside ASCII.
TEST(ByteScan, SkipsOnlyWellFormedUtf8) {
    std::mt19937 random(13);
    const std::vector<std::string> pieces = {"a",
                                             " ",
                                             "\u00e9",
                                             "\u0436",
                                             "\u6f22",
                                             "\u0800",
                                             "\ud55c",
                                             "\U0001F600",
                                             "\U00100000",
                                             "\xC3",
                                             "\x80",
                                             "\xED\xA0\x80",
                                             "\xF4\x90\x80\x80",
                                             "\xE6\xBC",
                                             "\xC0\xAF",
                                             "\xFF",
                                             "\xF5\x80\x80\x80"};
    for (int round = 0; round < 20000; ++round) {
        std::string text;
        const std::size_t parts = random() % 40;
        for (std::size_t i = 0; i < parts; ++i) {
            text += pieces[random() % 20 == 0 ? random() % pieces.size() : random() % 5];
        }
        for (const auto skip : {skip_valid_utf8, skip_valid_utf8_plain}) {
            const std::size_t end = skip(text, 0);
            ASSERT_LE(end, text.size());
            std::size_t pos = 0;
            while (pos < end) {
                const quillthorn::unicode::decoded_char d = quillthorn::unicode::decode_utf8(text, pos);
                ASSERT_NE(d.code_point, quillthorn::unicode::invalid_char) << "round " << round << " at " << pos;
                pos += d.length;
            }
            ASSERT_EQ(pos, end) << "round " << round << ": not at a character boundary";
        }
    }
    std::string cyrillic;
    for (int i = 0; i < 100; ++i) cyrillic += "\u0436";
    EXPECT_GE(skip_valid_utf8(cyrillic + "\xFF", 0), QUILLTHORN_SSE2 ? 184u : 0u);
    EXPECT_EQ(skip_valid_utf8(cyrillic + "\xFF", 0) % 2, 0u);
}

}  // namespace
