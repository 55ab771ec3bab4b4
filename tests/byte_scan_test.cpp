// The many-bytes-at-a-time scanners against a byte-by-byte loop, in their
// plain form and in the form this build uses (SSE2 where the target has it).
// The plain forms must be right on either byte order: the fixed cases are
// the ones a big-endian machine gets wrong when a chunk's first byte is
// taken to be its lowest.

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "engine/byte_scan.h"
#include "engine/string_cache.h"
#include "engine/unicode_text.h"

namespace {

using namespace quillthorn::detail;

std::size_t word_end_by_bytes(std::string_view text, std::size_t pos) {
    while (pos < text.size() && text[pos] != ' ') ++pos;
    return pos;
}

std::size_t ascii_end_by_bytes(std::string_view text, std::size_t pos) {
    while (pos < text.size() && static_cast<unsigned char>(text[pos]) < 0x80) ++pos;
    return pos;
}

std::size_t word_run_end_by_bytes(std::string_view text, std::size_t pos) {
    while (pos < text.size() && is_word_byte(text[pos])) ++pos;
    return pos;
}

std::size_t piece_end_by_bytes(std::string_view text, std::size_t pos) {
    while (pos < text.size() && is_piece_byte(text[pos])) ++pos;
    return pos;
}

TEST(ByteScan, ChunksTakeTheirFirstByteLowest) {
    EXPECT_EQ(bytes::load_le64("ab cdefg") & 0xFFFF, std::uint64_t{'a'} | std::uint64_t{'b'} << 8);
    EXPECT_EQ(bytes::load_le64("ab cdefg") >> 56, std::uint64_t{'g'});
    EXPECT_EQ(bytes::load_le32("abcd"), std::uint64_t{'a'} | 'b' << 8 | 'c' << 16 | std::uint64_t{'d'} << 24);
}

TEST(ByteScan, WordEndFindsTheFirstSpace) {
    const struct {
        std::string_view text;
        std::size_t pos;
        std::size_t end;
    } cases[] = {
        {"ab cdefgh", 0, 2},  // eight bytes in one chunk, a space early in it
        {"ab cdefgh", 3, 9},
        {"abcdefg h", 0, 7},
        {"abcdefgh", 0, 8},
        {"a b c d e f", 0, 1},
        {"ab !defgh", 0, 2},   // the byte after the space differs from it in one bit
        {"abcd  efgh", 0, 4},  // two spaces in a row
        {" abcdefgh", 0, 0},
        {"abcdefghijklmnopqrstu vw", 0, 21},  // past one sixteen-byte block
        {"abcdefghijklmnopqrstuvwxyzabcdefghijkl m", 0, 38},
        {"", 0, 0},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(word_end(c.text, c.pos), c.end) << '"' << c.text << "\" from " << c.pos;
        EXPECT_EQ(word_end_plain(c.text, c.pos), c.end) << '"' << c.text << "\" from " << c.pos;
    }
}

TEST(ByteScan, WordRunsEndAtTheFirstSeparator) {
    EXPECT_EQ(scan_word("don't go", 0), 5u);
    EXPECT_EQ(scan_word_plain("don't go", 0), 5u);
    EXPECT_EQ(scan_word("M\xC3\xBCller, ja", 0), 7u);  // bytes outside ASCII belong to words
    EXPECT_EQ(scan_word("x_1?y'z.", 0), 7u);
    const std::string block = "ab, 7c" + std::string(58, '-');
    for (const byte_masks& masks : {classify_64(block.data()), classify_64_plain(block.data())}) {
        EXPECT_EQ(masks.word, 0b110011u);
        EXPECT_EQ(masks.piece, 0b101011u);
        EXPECT_EQ(masks.mark, 0b100u);
    }
}

TEST(ByteScan, PieceEndStopsAtTheFirstOtherByte) {
    EXPECT_EQ(piece_end("I know, 3", 0), 6u);
    EXPECT_EQ(piece_end_plain("I know, 3", 0), 6u);
    const std::string long_piece = std::string(37, 'x') + "@Z[";
    EXPECT_EQ(piece_end(long_piece, 0), 37u);
    EXPECT_EQ(piece_end_plain(long_piece, 0), 37u);
}

// Every length up to several chunks, every start, bytes of every value with
// the characters the scanners look for made common.
TEST(ByteScan, AgreeWithAByteLoopEverywhere) {
    std::mt19937 random(11);
    const std::string_view common = " '?azAZ09_@[`{/:.,!;";
    for (int round = 0; round < 3000; ++round) {
        std::string text(random() % 150, '\0');
        for (char& c : text) {
            c = random() % 2 == 0 ? common[random() % common.size()] : static_cast<char>(random() % 256);
        }
        for (std::size_t pos = 0; pos <= text.size(); ++pos) {
            const std::size_t word = word_end_by_bytes(text, pos);
            const std::size_t piece = piece_end_by_bytes(text, pos);
            ASSERT_EQ(word_end(text, pos), word) << "round " << round << " from " << pos;
            ASSERT_EQ(word_end_plain(text, pos), word) << "round " << round << " from " << pos;
            ASSERT_EQ(piece_end(text, pos), piece) << "round " << round << " from " << pos;
            ASSERT_EQ(piece_end_plain(text, pos), piece) << "round " << round << " from " << pos;
            const std::size_t run = word_run_end_by_bytes(text, pos);
            ASSERT_EQ(scan_word(text, pos), run) << "round " << round << " from " << pos;
            ASSERT_EQ(scan_word_plain(text, pos), run) << "round " << round << " from " << pos;
            if (pos + 64 <= text.size()) {
                byte_masks expected{0, 0, 0, 0};
                for (unsigned i = 0; i < 64; ++i) {
                    const char c = text[pos + i];
                    expected.word |= std::uint64_t{is_word_byte(c)} << i;
                    expected.piece |= std::uint64_t{is_piece_byte(c)} << i;
                    expected.non_ascii |= std::uint64_t{static_cast<unsigned char>(c) >= 0x80} << i;
                    expected.mark |= std::uint64_t{c == '.' || c == ',' || c == '!' || c == ';'} << i;
                }
                for (const byte_masks& masks : {classify_64(text.data() + pos), classify_64_plain(text.data() + pos)}) {
                    ASSERT_EQ(masks.word, expected.word) << "round " << round << " from " << pos;
                    ASSERT_EQ(masks.piece, expected.piece) << "round " << round << " from " << pos;
                    ASSERT_EQ(masks.non_ascii, expected.non_ascii) << "round " << round << " from " << pos;
                    ASSERT_EQ(masks.mark, expected.mark) << "round " << round << " from " << pos;
                }
            }
            const std::size_t ascii = ascii_end_by_bytes(text, pos);
            ASSERT_EQ(ascii_end(text, pos), ascii) << "round " << round << " from " << pos;
            ASSERT_EQ(ascii_end_plain(text, pos), ascii) << "round " << round << " from " << pos;
        }
    }
}

// How far the text is taken as valid UTF-8 without decoding: always to a
// character boundary, never past an ill-formed byte, and past long runs of
// well-formed characters outside ASCII.
TEST(ByteScan, SkipsOnlyWellFormedUtf8) {
    std::mt19937 random(13);
    const std::vector<std::string> pieces = {"a", " ", "\u00e9", "\u0436", "\u6f22", "\u0800", "\ud55c", "\U0001F600",
                                             "\U00100000", "\xC3", "\x80", "\xED\xA0\x80", "\xF4\x90\x80\x80",
                                             "\xE6\xBC", "\xC0\xAF", "\xFF", "\xF5\x80\x80\x80"};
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
