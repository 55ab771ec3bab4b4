// quillthorn-translate fed what no one should feed it: huge and degenerate
// texts, NUL and control bytes, every kind of ill-formed UTF-8, standard
// streams that are closed, full or gone. Whatever comes in, the filter either
// prints the exact rendering and exits 0, or prints one clear message and
// exits 1, with the rendering of everything before the fault.

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "filter_process.h"

namespace {

using filter_process::repeat;
using filter_process::result;
using filter_process::run;
using filter_process::run_options;
using filter_process::temp_dir;

constexpr std::size_t mib = std::size_t{1} << 20;

result run_stdin(const std::string& input, std::vector<std::string> args = {}) {
    run_options options;
    options.args = std::move(args);
    options.input = input;
    return run(options);
}

std::string message(std::string_view name, std::string_view text) {
    return "quillthorn-translate: " + std::string(name) + ": " + std::string(text) + "\n";
}

// Compares a file, block by block, with `unit` repeated `times` times and
// joined by `separator`, then `end`; returns where they first differ, or "".
std::string compare_with_repetition(const std::string& path, std::string_view unit, std::string_view separator,
                                    std::size_t times, std::string_view end) {
    std::ifstream file(path, std::ios::binary);
    std::string block;
    std::size_t offset = 0;
    auto expect = [&](std::string_view want) -> bool {
        block.resize(want.size());
        file.read(block.data(), static_cast<std::streamsize>(want.size()));
        if (static_cast<std::size_t>(file.gcount()) != want.size() || block != want) return false;
        offset += want.size();
        return true;
    };
    for (std::size_t i = 0; i < times; ++i) {
        if (!expect(unit) || (i + 1 < times && !expect(separator)))
            return "differs at or after byte " + std::to_string(offset) + " (repetition " + std::to_string(i) + ")";
    }
    if (!expect(end)) return "wrong ending at byte " + std::to_string(offset);
    if (file.peek() != std::ifstream::traits_type::eof()) return "more output after byte " + std::to_string(offset);
    return "";
}

// ---------------------------------------------------------------------------
// Degenerate texts that are not errors: each gets its exact rendering.

struct rendering_case {
    const char* name;
    std::string input;
    std::string expected;  // standard output, line break included
    std::vector<std::string> args = {};
};

void PrintTo(const rendering_case& c, std::ostream* os) { *os << c.name; }

class Degenerate : public testing::TestWithParam<rendering_case> {};

TEST_P(Degenerate, RendersExactly) {
    const rendering_case& c = GetParam();
    const result r = run_stdin(c.input, c.args);
    EXPECT_EQ(r.signal, 0);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.out, c.expected);
}

using namespace std::string_literals;
using namespace std::string_view_literals;

INSTANTIATE_TEST_SUITE_P(
    Texts, Degenerate,
    testing::Values(rendering_case{"only_marks", ".,!?;", ".,!?;\n"},
                    rendering_case{"marks_apart", " ; . , ! ? ", ";.,!?\n"},
                    rendering_case{"only_symbols", "'-\"()[]{}:@#~*/\\<>|`^", "\n"},
                    rendering_case{"only_white_space", " \t\r\n\v\f\u00a0\u2028\u3000\n", "\n"},
                    rendering_case{"nul_bytes_between_words", "you\0are\0\0hello"s, "thou art hail\n"},
                    rendering_case{"only_nul_bytes", "\0\0\0\0"s, "\n"},
                    rendering_case{"control_characters",
                                   "you\x01"
                                   "are\x1b[0m\x7fhello",
                                   "thou art 0m hail\n"},
                    rendering_case{"byte_order_mark_and_carriage_return", "\xEF\xBB\xBFHello\rfriend", "Hail fellow\n"},
                    // Well-formed at the edges of each encoding length: U+0080, U+07FF,
                    // U+0800, U+D7FF, U+E000, U+FFFD, U+10000, U+10FFFF, U+FFFE. Letters
                    // (U+0800, U+10000) are words; controls, signs, private use and
                    // noncharacters are dropped like any symbol, and none of them is an error.
                    rendering_case{"encoding_boundaries",
                                   "a\xC2\x80"
                                   "b \xDF\xBF"
                                   "c \xE0\xA0\x80 \xED\x9F\xBF \xEE\x80\x80 \xEF\xBF\xBD "
                                   "\xF0\x90\x80\x80 \xF4\x8F\xBF\xBF \xEF\xBF\xBE",
                                   "a b c \xE0\xA0\x80 \xF0\x90\x80\x80\n"},
                    // The full lower-case mapping of U+0130 is two characters, so the word's
                    // rendering is longer than the word; it must stay in its place.
                    rendering_case{"case_mapping_that_lengthens_a_word", "\xC4\xB0x y \xC4\xB0STANBUL",
                                   "I\xCC\x87x y I\xCC\x87STANBUL\n"},
                    rendering_case{"one_mib_of_one_letter", std::string(mib, 'a'), std::string(mib, 'a') + "\n"},
                    rendering_case{"one_mib_of_apostrophes", std::string(mib, '\''), "\n"},
                    rendering_case{"one_mib_of_question_marks", std::string(mib, '?'), std::string(mib, '?') + "\n"},
                    rendering_case{"one_mib_of_nul_bytes", std::string(mib, '\0'), "\n"},
                    rendering_case{"lines_mode_nul_and_crlf", "a\0b\r\nc"s, "a b\nc\n", {"--lines"}},
                    rendering_case{
                        "lines_mode_only_line_breaks", std::string(mib, '\n'), std::string(mib, '\n'), {"--lines"}}));

TEST(Hostile, EmptyFileGivesAnEmptyLine) {
    run_options options;
    options.args = {"/dev/null"};
    const result r = run(options);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, "\n");
    EXPECT_EQ(r.err, "");
}

// A three-byte character repeated: every read, whatever its size, ends
// inside a character.
TEST(Hostile, CharactersCutByEveryReadAreKeptWhole) {
    temp_dir dir;
    const std::string word = repeat("\xE6\xBC\xA2", mib / 3 + 1);
    const std::string path = dir.file("han.txt", word + " friend");
    run_options options;
    options.args = {path};
    const result r = run(options);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.err, "");
    EXPECT_TRUE(r.out == word + " fellow\n") << "output of " << r.out.size() << " bytes";
}

// ---------------------------------------------------------------------------
// A single line of 100 MiB: the whole rendering, in bounded memory.

TEST(Hostile, HundredMibLine) {
    const struct {
        const char* name;
        std::string_view sentence;   // repeated to make the line
        std::string_view rendering;  // of each repetition, joined by spaces
    } cases[] = {
        {"prose", "Hello, my friend! How are you? I can't wait; don't worry. ",
         "Hail, my fellow! How art thou? I canst nayt wait; do nayt worry."},
        // Words without a single mark or digit: no point where the rewrite
        // may cut the text early, so this is the hardest case for the stream.
        {"without_marks", "you are my friend and this is your house ", "thou art my fellow and thbe be thour dwelling"},
    };
    for (const auto& c : cases) {
        temp_dir dir;
        const std::size_t times = 100 * mib / c.sentence.size() + 1;
        run_options options;
        options.args = {dir.repeated_file("line.txt", c.sentence, times)};
        options.stdout_path = dir.path() + "/out.txt";
        const result r = run(options);
        EXPECT_EQ(r.signal, 0) << c.name;
        EXPECT_EQ(r.status, 0) << c.name;
        EXPECT_EQ(r.err, "") << c.name;
        EXPECT_EQ(compare_with_repetition(options.stdout_path, c.rendering, " ", times, "\n"), "") << c.name;
        // A streaming filter: memory must not grow with the text. (With
        // AddressSanitizer the allocator keeps freed blocks for a while, and
        // the figure means nothing.)
#if !defined(__SANITIZE_ADDRESS__)
        EXPECT_LT(r.max_rss_kib, 256 * 1024) << c.name << ": peak resident memory in KiB for a 100 MiB line";
#endif
    }
}

// Memory that runs out: a word without end, which the stream must hold whole,
// under a limit of 128 MiB of address space. The filter says so in one line
// and exits with status 1, killed by no signal.
TEST(Hostile, OutOfMemoryIsOneLine) {
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "AddressSanitizer reserves far more address space than the limit";
#endif
    run_options options;
    options.address_space_limit = 128 * mib;
    options.input = std::string(256 * mib, 'a');
    for (const std::vector<std::string>& args : {std::vector<std::string>{}, {"--lines"}}) {
        options.args = args;
        const result r = run(options);
        EXPECT_EQ(r.signal, 0);
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.err, "quillthorn-translate: out of memory\n");
    }
}

// ---------------------------------------------------------------------------
// Ill-formed UTF-8 of every kind: one message with the offset of the first
// bad byte, status 1, and the rendering of the text before it.

struct invalid_case {
    const char* name;
    std::string input;
    std::size_t offset;
    std::string expected;  // standard output
};

void PrintTo(const invalid_case& c, std::ostream* os) { *os << c.name; }

class InvalidUtf8 : public testing::TestWithParam<invalid_case> {};

TEST_P(InvalidUtf8, IsReportedOnceWithItsOffset) {
    const invalid_case& c = GetParam();
    const result r = run_stdin(c.input);
    EXPECT_EQ(r.signal, 0);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, message("standard input", "invalid UTF-8 at byte offset " + std::to_string(c.offset)));
    EXPECT_EQ(r.out, c.expected);
}

// The text before each bad sequence is "Hello friend " (13 bytes).
invalid_case after_greeting(const char* name, std::string bad, std::size_t extra_offset = 0) {
    return {name, "Hello friend " + bad + " you are", 13 + extra_offset, "Hail fellow\n"};
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, InvalidUtf8,
    testing::Values(
        after_greeting("overlong_2_byte_nul", "\xC0\x80"), after_greeting("overlong_2_byte_c1", "\xC1\xBF"),
        after_greeting("overlong_3_byte", "\xE0\x80\xAF"), after_greeting("overlong_3_byte_highest", "\xE0\x9F\xBF"),
        after_greeting("overlong_4_byte", "\xF0\x80\x80\xAF"),
        after_greeting("overlong_4_byte_highest", "\xF0\x8F\xBF\xBF"), after_greeting("surrogate_high", "\xED\xA0\x80"),
        after_greeting("surrogate_low", "\xED\xBF\xBF"),
        after_greeting("surrogate_pair_encoded_apart", "\xED\xA0\xBD\xED\xB8\x80"),
        after_greeting("past_10ffff", "\xF4\x90\x80\x80"), after_greeting("lead_f5", "\xF5\x80\x80\x80"),
        after_greeting("lead_f7", "\xF7\xBF\xBF\xBF"), after_greeting("five_byte_form", "\xF8\x88\x80\x80\x80"),
        after_greeting("six_byte_form", "\xFC\x84\x80\x80\x80\x80"), after_greeting("byte_fe", "\xFE"),
        after_greeting("byte_ff", "\xFF"), after_greeting("stray_continuation", "\x80"),
        after_greeting("truncated_2_byte", "\xC3"), after_greeting("truncated_3_byte", "\xE6\xBC"),
        after_greeting("truncated_4_byte", "\xF0\x9F\x98"), after_greeting("lead_after_lead", "\xC3\xC3\xA9"),
        invalid_case{"continuation_after_a_whole_character", "Hello friend \xC3\xA9\xBF you", 15,
                     "Hail fellow \xC3\xA9\n"},
        invalid_case{"truncated_4_byte_at_end", "Hello friend \xF0\x9F\x98", 13, "Hail fellow\n"},
        invalid_case{"first_byte",
                     "\xFF"
                     "friend",
                     0, "\n"},
        invalid_case{"inside_a_word", "friend\x80ly", 6, "fellow\n"},
        invalid_case{"right_after_a_contraction", "can't\xFF", 5, "canst nayt\n"}));

// ---------------------------------------------------------------------------
// Ill-formed UTF-16: a surrogate out of its pair, or a unit cut by the end.
// One message with the offset of the first bad unit's first byte (the byte
// order mark counts), status 1, and the rendering of the text before it; in
// either byte order, read at once or a byte at a time.

struct invalid_utf16_case {
    const char* name;
    std::u16string text;
    std::string_view tail;  // bytes after the units: a unit cut short
    std::size_t offset;
    std::string expected;  // standard output
};

void PrintTo(const invalid_utf16_case& c, std::ostream* os) { *os << c.name; }

class InvalidUtf16 : public testing::TestWithParam<invalid_utf16_case> {};

TEST_P(InvalidUtf16, IsReportedOnceWithItsOffset) {
    const invalid_utf16_case& c = GetParam();
    for (const bool big_endian : {false, true}) {
        run_options options;
        options.input = filter_process::utf16_bytes(c.text, big_endian) + std::string(c.tail);
        for (const std::size_t piece : {std::size_t{0}, std::size_t{1}}) {
            if (piece != 0 && options.input.size() > 1000) continue;
            options.input_piece = piece;
            const result r = run(options);
            const std::string where =
                std::string(big_endian ? "big-endian" : "little-endian") + (piece ? ", bytewise" : "");
            EXPECT_EQ(r.signal, 0) << where;
            EXPECT_EQ(r.status, 1) << where;
            EXPECT_EQ(r.err, message("standard input", "invalid UTF-16 at byte offset " + std::to_string(c.offset)))
                << where;
            EXPECT_TRUE(r.out == c.expected) << where << ": " << r.out.substr(0, 200);
        }
    }
}

// "Hello friend " is 13 units: with the mark, 28 bytes.
invalid_utf16_case after_greeting16(const char* name, std::u16string bad, std::string_view tail = {}) {
    return {name, u"Hello friend " + bad, tail, 28, "Hail fellow\n"};
}

INSTANTIATE_TEST_SUITE_P(Kinds, InvalidUtf16,
                         testing::Values(after_greeting16("low_surrogate_alone", u"\xDC00 you"),
                                         after_greeting16("last_low_surrogate_alone", u"\xDFFF you"),
                                         after_greeting16("high_surrogate_then_letter",
                                                          u"\xD83D"
                                                          u"x you"),
                                         after_greeting16("high_surrogate_then_high_pair", u"\xD83D\xD83D\xDE00 you"),
                                         after_greeting16("high_surrogate_at_the_end", u"\xDBFF"),
                                         after_greeting16("odd_byte_at_the_end", u"", "x"),
                                         after_greeting16("high_surrogate_and_odd_byte_at_the_end", u"\xD83D", "\x00"),
                                         invalid_utf16_case{"first_unit",
                                                            u"\xDC00"
                                                            u"friend",
                                                            {},
                                                            2,
                                                            "\n"},
                                         invalid_utf16_case{"only_a_mark_and_a_byte", u"", "\xDC", 2, "\n"},
                                         invalid_utf16_case{"inside_a_word", u"friend\xDE00ly", {}, 14, "fellow\n"},
                                         invalid_utf16_case{"pair_broken_by_the_first_read",
                                                            std::u16string(16382, u'a') + u"\xD83D"
                                                                                          u"x friend",
                                                            {},
                                                            32766,
                                                            std::string(16382, 'a') + "\n"}));

TEST(Hostile, InvalidUtf16InAFileNamesItInEitherMode) {
    temp_dir dir;
    const std::string path = dir.file("bad.txt", filter_process::utf16_bytes(u"one\r\ntwo \xDC00 three\r\nfour", true));
    for (const bool by_lines : {false, true}) {
        run_options options;
        options.args = {path};
        if (by_lines) options.args.insert(options.args.begin(), "--lines");
        const result r = run(options);
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.err, message(path, "invalid UTF-16 at byte offset 20"));
        EXPECT_EQ(r.out, by_lines ? "one\ntwo\n" : "one two\n");
    }
}

TEST(Hostile, InvalidUtf8AcrossTheFirstMebibyteOfAFile) {
    // The bad sequence starts at the last byte before 1 MiB: any read size
    // that is a power of two splits it, so the filter must wait for the next
    // read before it can tell.
    temp_dir dir;
    const std::string letters(mib - 1, 'a');
    const std::string path = dir.file("cut.txt", letters +
                                                     "\xE6\xBC"
                                                     "x friend");
    run_options options;
    options.args = {path};
    const result r = run(options);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, message(path, "invalid UTF-8 at byte offset " + std::to_string(mib - 1)));
    EXPECT_TRUE(r.out == letters + "\n") << "output of " << r.out.size() << " bytes";
}

TEST(Hostile, InvalidUtf8InTheSecondFileCountsFromThatFile) {
    temp_dir dir;
    const std::string first = dir.file("first.txt", "Hello ");
    const std::string second = dir.file("second.txt", "friend \xED\xA0\x80 you");
    run_options options;
    options.args = {first, second};
    const result r = run(options);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, message(second, "invalid UTF-8 at byte offset 7"));
    EXPECT_EQ(r.out, "Hail fellow\n");
}

// Files are read as one text: a character may begin in one file and end in
// the next, even past an empty one. One that the next bytes break, or that
// the last file leaves cut, is reported at its first byte, in the file where
// it began.
TEST(Hostile, CharacterCutBetweenFiles) {
    const struct {
        const char* name;
        std::vector<std::string_view> parts;
        std::string_view bad_part;  // where the fault is reported, if any
        std::size_t offset;
        std::string_view out;
        std::string_view form = "UTF-8";  // of the file at fault
    } cases[] = {
        {"completed", {"Hello \xE6\xBC", "\xA2 friend"}, {}, 0, "Hail \xE6\xBC\xA2 fellow\n"},
        {"past_an_empty_file", {"Hello \xF0", "", "\xA0\x80", "\x80 friend"}, {}, 0, "Hail \xF0\xA0\x80\x80 fellow\n"},
        {"broken_by_the_next", {"Hello \xE6\xBC", "x friend"}, "0", 6, "Hail\n"},
        {"broken_after_an_empty_file", {"you \xC3", "", "you"}, "0", 4, "thou\n"},
        {"cut_by_the_last", {"friend", " \xF0\x9F", "\x98"}, "1", 1, "fellow\n"},
        // A file that starts with a UTF-16 byte order mark is UTF-16 from
        // its first character: it neither completes a UTF-8 character nor
        // leaves one of its own to the next file.
        {"utf8_broken_by_a_utf16_file",
         {"Hello \xE6\xBC",
          "\xFF\xFE"
          "f\0"sv},
         "0",
         6,
         "Hail\n"},
        {"word_from_utf16_into_utf8", {"Hello ", "\xFE\xFF\0f\0r"sv, "iend"}, {}, 0, "Hail fellow\n"},
        {"utf16_cut_by_its_end", {"\xFF\xFEh\0i"sv, "\0"sv}, "0", 4, "h\n", "UTF-16"},
    };
    for (const auto& c : cases) {
        temp_dir dir;
        run_options options;
        for (std::size_t i = 0; i < c.parts.size(); ++i)
            options.args.push_back(dir.file(std::to_string(i), c.parts[i]));
        const result r = run(options);
        EXPECT_EQ(r.out, c.out) << c.name;
        if (c.bad_part.empty()) {
            EXPECT_EQ(r.status, 0) << c.name;
            EXPECT_EQ(r.err, "") << c.name;
        } else {
            EXPECT_EQ(r.status, 1) << c.name;
            EXPECT_EQ(r.err, message(dir.path() + "/" + std::string(c.bad_part),
                                     "invalid " + std::string(c.form) + " at byte offset " + std::to_string(c.offset)))
                << c.name;
        }
    }
}

// ---------------------------------------------------------------------------
// Standard streams that are not what a filter expects.

TEST(Hostile, DirectoryAsStandardInput) {
    temp_dir dir;
    run_options options;
    options.stdin_path = dir.path();
    const result r = run(options);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, message("standard input", "Is a directory"));
    EXPECT_EQ(r.out, "\n");
}

TEST(Hostile, ClosedStandardInput) {
    run_options options;
    options.stdin_closed = true;
    const result r = run(options);
    EXPECT_EQ(r.signal, 0);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, message("standard input", "Bad file descriptor"));
}

TEST(Hostile, ClosedStandardOutput) {
    run_options options;
    options.stdout_closed = true;
    options.input = repeat("Hello, my friend! ", 100000);
    const result r = run(options);
    EXPECT_EQ(r.signal, 0);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "quillthorn-translate: write error: Bad file descriptor\n");  // once
}

TEST(Hostile, FullDiskIsReportedOnce) {
    if (::access("/dev/full", W_OK) != 0) GTEST_SKIP() << "no /dev/full";
    temp_dir dir;
    run_options options;
    options.args = {dir.repeated_file("in.txt", "Hello, my friend! How are you?\n", 200000)};
    options.stdout_path = "/dev/full";
    const result r = run(options);
    EXPECT_EQ(r.signal, 0);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "quillthorn-translate: write error: No space left on device\n");

    // A fault in the input is told first, then the failure to write the
    // text before it.
    options.args = {dir.file("bad.txt", "Hello \xFF friend")};
    const result both = run(options);
    EXPECT_EQ(both.status, 1);
    EXPECT_EQ(both.err, message(options.args[0], "invalid UTF-8 at byte offset 6") +
                            "quillthorn-translate: write error: No space left on device\n");
}

// A reader that is gone: the filter ends at once, with status 1, killed by
// no signal and printing nothing, however much input is left.
TEST(Hostile, ReaderGoneBeforeTheFirstWrite) {
    temp_dir dir;
    run_options options;
    options.args = {dir.repeated_file("in.txt", "Hello, my friend! How are you? ", 1000000)};
    options.stdout_reader_gone = true;
    const result r = run(options);
    EXPECT_EQ(r.signal, 0);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "");
}

TEST(Hostile, ReaderLeavesInTheMiddleOfOneHugeLine) {
    temp_dir dir;
    run_options options;
    options.args = {dir.repeated_file("in.txt", "Hello, my friend! How are you? ", 1000000)};
    options.stdout_read_limit = 10;
    const result r = run(options);
    EXPECT_EQ(r.signal, 0);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "");
    EXPECT_TRUE(r.out.starts_with("Hail, my f"));
}

}  // namespace
