// quillthorn-translate run as a user runs it: its modes, messages and exit
// statuses.

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "engine/translate.h"
#include "filter_process.h"
#include "quillthorn_version.h"

namespace {

using filter_process::result;
using filter_process::temp_dir;

// Runs the filter with args, writing input to its standard input.
result run_filter(std::vector<std::string> args, const std::string& input = {}) {
    filter_process::run_options options;
    options.args = std::move(args);
    options.input = input;
    return filter_process::run(options);
}

TEST(Cli, TranslatesStandardInputAsOneText) {
    const result r = run_filter({}, "Hello, my friend!\nHow are you?\n");
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, "Hail, my fellow! How art thou?\n");
    EXPECT_EQ(r.err, "");
}

TEST(Cli, EmptyInputPrintsAnEmptyLine) {
    const result r = run_filter({}, "");
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, "\n");
}

TEST(Cli, ReadsFilesInTurnAsOneText) {
    temp_dir dir;
    const std::string a = dir.file("a.txt", "Hello, my fri");
    const std::string b = dir.file("b.txt", "nd! How are you?");
    const result r = run_filter({a, "-", b}, "e");  // a word across three inputs
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, "Hail, my fellow! How art thou?\n");
}

TEST(Cli, LinesModeTranslatesEachLineOnItsOwn) {
    const result r = run_filter({"--lines"}, "Hello, my friend!\n\n  \nyoung\r\nlast without end");
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, "Hail, my fellow!\n\n\nthoung\nlast without end\n");
    EXPECT_EQ(run_filter({"--lines"}, "").out, "");
    EXPECT_EQ(run_filter({"--lines"}, "a\n").out, "a\n");
}

TEST(Cli, TablePrintsEveryRowInOrder) {
    const result r = run_filter({"--table"});
    EXPECT_EQ(r.status, 0);
    ASSERT_TRUE(r.out.starts_with("you\tthou\nyour\tthy\nare\tart\n"));
    EXPECT_TRUE(r.out.ends_with("sorrow\tgrief\nstrength\tvigour\ntruth\tverity\n"));
    EXPECT_EQ(std::count(r.out.begin(), r.out.end(), '\n'), 299);
    EXPECT_NE(r.out.find("\nHow are you?\tHow farest thou?\n"), std::string::npos);
}

TEST(Cli, HelpAndVersion) {
    // "/?" as on Windows; the first such option wins, whatever follows.
    const result help = run_filter({"--help"});
    EXPECT_EQ(help.status, 0);
    EXPECT_TRUE(help.out.starts_with("Usage: quillthorn-translate"));
    EXPECT_NE(help.out.find("--version"), std::string::npos);
    EXPECT_NE(help.out.find("UTF-16"), std::string::npos);
    EXPECT_TRUE(help.out.ends_with("1 when a file\ncannot be read or is not well-formed, 2 for a usage error.\n"))
        << help.out;
    EXPECT_EQ(help.err, "");
    for (const std::vector<std::string>& args : {std::vector<std::string>{"/?"}, {"--lines", "/?", "no-such-file"}}) {
        const result other = run_filter(args);
        EXPECT_EQ(other.status, 0) << args[0];
        EXPECT_EQ(other.out, help.out) << args[0];
    }
    // GNU style: program (package) version, then the copyright and the
    // licence; the first such option wins, whatever follows.
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"--version"}, {"--lines", "--version", "no-such-file"}}) {
        const result version = run_filter(args);
        EXPECT_EQ(version.status, 0);
        EXPECT_EQ(version.out, "quillthorn-translate (Quillthorn) " QUILLTHORN_VERSION
                               "\n"
                               "Copyright (C) 2026 Velmorrow Productions, Oskavel LLC.\n"
                               "License MIT: <https://spdx.org/licenses/MIT.html>.\n"
                               "This is free software: you are free to change and redistribute it.\n"
                               "There is NO WARRANTY, to the extent permitted by law.\n");
        EXPECT_EQ(version.err, "");
    }
}

TEST(Cli, UsageErrorsSayWhatIsWrongAndWhereToLook) {
    const std::string try_help = "Try 'quillthorn-translate --help' for more information.\n";
    const struct {
        std::vector<std::string> args;
        std::string message;
    } cases[] = {
        {{"--frobnicate"}, "quillthorn-translate: unknown option '--frobnicate'\n"},
        {{"-x", "--help"}, "quillthorn-translate: unknown option '-x'\n"},
        {{"--table", "x"}, "quillthorn-translate: --table takes no other option and no file\n"},
        {{"--lines", "--table"}, "quillthorn-translate: --table takes no other option and no file\n"},
    };
    for (const auto& c : cases) {
        const result r = run_filter(c.args, "Hello");
        EXPECT_EQ(r.status, 2) << c.args[0];
        EXPECT_EQ(r.out, "") << c.args[0];
        EXPECT_EQ(r.err, c.message + try_help) << c.args[0];
    }
    // After "--", a name that looks like an option is a file.
    for (const std::string name : {"--lines", "/?"}) {
        const result dashed = run_filter({"--", name});
        EXPECT_EQ(dashed.status, 1) << name;
        EXPECT_EQ(dashed.out, "\n") << name;
        EXPECT_TRUE(dashed.err.starts_with("quillthorn-translate: " + name + ": ")) << dashed.err;
    }
    EXPECT_NE(run_filter({"--", "--lines"}).err.find("--lines: No such file or directory"), std::string::npos);
}

TEST(Cli, InvalidUtf8NamesFileAndOffsetAndRendersNothingFromThere) {
    temp_dir dir;
    const std::string bad = dir.file("bad.txt", "Hello friend \xC0\xAF you are");
    const result r = run_filter({bad});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "quillthorn-translate: " + bad + ": invalid UTF-8 at byte offset 13\n");
    EXPECT_EQ(r.out, "Hail fellow\n");

    const result truncated = run_filter({}, "you \xE6\xBC");  // cut off at the end
    EXPECT_EQ(truncated.status, 1);
    EXPECT_EQ(truncated.err, "quillthorn-translate: standard input: invalid UTF-8 at byte offset 4\n");
    EXPECT_EQ(truncated.out, "thou\n");

    const result lines = run_filter({"--lines"}, "one\ntwo \xFF three\nfour\n");
    EXPECT_EQ(lines.status, 1);
    EXPECT_EQ(lines.out, "one\ntwo\n");
}

TEST(Cli, InvalidUtf8FarIntoALargeInputReportsItsOffset) {
    std::string input;
    while (input.size() < 3'000'000) input += "Sometimes I know, sometimes I don't.\n";
    const std::size_t offset = input.size();
    input += "\xED\xA0\x80 tail";
    const result r = run_filter({}, input);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err,
              "quillthorn-translate: standard input: invalid UTF-8 at byte offset " + std::to_string(offset) + "\n");
    EXPECT_EQ(r.out.find("tail"), std::string::npos);
}

// A text spelled once and written by the compiler in both encodings: as
// UTF-16 units and as UTF-8 bytes, NUL characters included.
#define UTF16_AND_UTF8(text) std::u16string(u##text, std::size(u##text) - 1), std::string(text, std::size(text) - 1)

// A file or standard input that starts with a UTF-16 byte order mark renders
// exactly as its UTF-8 form, in either byte order and either mode, read from
// a file, from a pipe, or a byte at a time (every unit and pair cut by a
// read, and the mark itself). A surrogate pair also straddles the first
// 32 KiB read of a file.
TEST(Cli, Utf16RendersAsItsUtf8Form) {
    const std::u16string letters16(16382, u'a');  // with the mark, 32,766 bytes
    const std::string letters8(16382, 'a');
    const std::vector<std::string> lines = {"--lines"};
    const struct {
        const char* name;
        std::u16string utf16;
        std::string utf8;
        std::vector<std::string> args = {};
    } cases[] = {
        {"greeting_crlf", UTF16_AND_UTF8("Hello, my friend!\r\nHow are you?\r\n")},
        {"greeting_crlf_lines", UTF16_AND_UTF8("Hello, my friend!\r\nHow are you?\r\nyoung"), lines},
        {"every_length", UTF16_AND_UTF8("you \u00e9t\u00e9 \u6f22\u5b57 \U0001F600 \U00010000x young\u00a0friend")},
        {"nul_and_marks_inside", UTF16_AND_UTF8("you\0are \uFEFFhello \uFFFE\uFFFDfriend")},
        {"mark_only", UTF16_AND_UTF8("")},
        {"mark_only_lines", UTF16_AND_UTF8(""), lines},
        {"pair_across_the_first_read", letters16 + u"\U0001F600 friend", letters8 + "\U0001F600 friend"},
    };
    temp_dir dir;
    for (const auto& c : cases) {
        const result want = run_filter(c.args, c.utf8);
        ASSERT_EQ(want.status, 0) << c.name;
        for (const bool big_endian : {false, true}) {
            const std::string bytes = filter_process::utf16_bytes(c.utf16, big_endian);
            filter_process::run_options file, piped, bytewise;
            file.args = piped.args = bytewise.args = c.args;
            file.args.push_back(dir.file("in.txt", bytes));
            piped.input = bytewise.input = bytes;
            bytewise.input_piece = 1;
            for (const auto& [delivery, options] :
                 {std::pair{"file", &file}, {"pipe", &piped}, {"bytewise", &bytewise}}) {
                if (options == &bytewise && bytes.size() > 1000) continue;
                const std::string where =
                    std::string(c.name) + (big_endian ? ", big-endian, " : ", little-endian, ") + delivery;
                const result r = filter_process::run(*options);
                EXPECT_EQ(r.status, 0) << where;
                EXPECT_EQ(r.err, "") << where;
                EXPECT_TRUE(r.out == want.out) << where << ": " << r.out.substr(0, 200);
            }
        }
    }
}

// Each file is judged by its own start: UTF-8, UTF-16 of either order and
// UTF-8 with its own mark, read in turn, are one text, in which a word may
// go on from one file into the next, as in their UTF-8 forms joined.
TEST(Cli, FilesOfEachEncodingReadAsOneText) {
    temp_dir dir;
    const std::vector<std::string> names = {
        dir.file("a.txt", "Hello, my fri"),
        dir.file("b.txt", filter_process::utf16_bytes(u"end! How a", false)),
        dir.file("c.txt", filter_process::utf16_bytes(u"re y", true)),
        dir.file("d.txt", "\xEF\xBB\xBFou? young"),
    };
    const result r = run_filter(names);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.out, run_filter({}, "Hello, my friend! How are y\xEF\xBB\xBFou? young").out);
    EXPECT_EQ(r.out, "Hail, my fellow! How art y ou? thoung\n");
}

// Input far larger than one read, with words, characters and phrases cut at
// every kind of place by the read boundaries: the streamed rendering equals
// the whole-text one.
TEST(Cli, StreamsLargeInputExactly) {
    const std::string sentences[] = {
        "Hello, my friend! How are you? ",
        "I know\nyou're young, ",
        "this is your house; ",
        "Don't worry. ",
        "can't2 \u6f22\u5b57 caf\u00e9 ",
        "\u039f\u0394\u039f\u03a3 I'd've ",
        "Everything is fine ",
        "thank you\n",
        "I need help with the cold evening light ",
        "What is your favorite color? ",
        "x;y 3.14 ",
    };
    std::string input;
    for (std::size_t i = 0; input.size() < 3'000'000; i = (i * 7 + 3) % std::size(sentences)) input += sentences[i];
    const result r = run_filter({}, input);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, quillthorn::translate_to_early_modern_english(input) + "\n");
    EXPECT_EQ(r.err, "");
}

TEST(Cli, UnreadableInputs) {
    temp_dir dir;
    const std::string good = dir.file("good.txt", "hello");
    const std::string after = dir.file("after.txt", " friend");
    // The run stops at the missing file: the text before it is rendered,
    // nothing after it.
    const result missing = run_filter({good, dir.path() + "/missing.txt", after});
    EXPECT_EQ(missing.status, 1);
    EXPECT_EQ(missing.out, "hail\n");
    EXPECT_EQ(missing.err, "quillthorn-translate: " + dir.path() + "/missing.txt: No such file or directory\n");

    const result directory = run_filter({dir.path()});
    EXPECT_EQ(directory.status, 1);
    EXPECT_EQ(directory.err, "quillthorn-translate: " + dir.path() + ": Is a directory\n");

    if (::geteuid() != 0) {  // root reads anything
        const std::string locked = dir.file("locked.txt", "hello");
        ::chmod(locked.c_str(), 0);
        const result denied = run_filter({locked});
        EXPECT_EQ(denied.status, 1);
        EXPECT_EQ(denied.err, "quillthorn-translate: " + locked + ": Permission denied\n");
    }
}

// Many files, each opened only while it is read: under a limit of 256 open
// files, 1,500 of them render exactly as their concatenation on standard
// input (`cat f*.txt | quillthorn-translate`), though they cut words,
// phrases and characters anywhere. A file missing among them stops the run
// there, with everything before it rendered.
TEST(Cli, ManyFilesAreReadOneAtATime) {
    const std::string sentences[] = {
        "Hello, my friend! How are you? ",
        "I know\nyou're young, ",
        "thank you ",
        "\u6f22\u5b57 caf\u00e9 ",
        "\u039f\u0394\u039f\u03a3 I'd've ",
        "What is your favorite color?\n",
        "\U0001F600 x;y ",
    };
    std::string text;
    for (std::size_t i = 0; text.size() < 300'000; i = (i * 5 + 2) % std::size(sentences)) text += sentences[i];

    constexpr std::size_t file_count = 1500;
    std::mt19937 random(14);
    std::vector<std::size_t> cuts{0, text.size()};
    while (cuts.size() < file_count + 1) cuts.push_back(random() % text.size());  // repeats make empty files
    std::sort(cuts.begin(), cuts.end());

    temp_dir dir;
    std::vector<std::string> names;
    for (std::size_t i = 0; i < file_count; ++i) {
        char name[16];
        std::snprintf(name, sizeof name, "f%04zu.txt", i);
        names.push_back(dir.file(name, std::string_view(text).substr(cuts[i], cuts[i + 1] - cuts[i])));
    }
    const auto run_limited = [](std::vector<std::string> args, const std::string& input = {}) {
        filter_process::run_options options;
        options.args = std::move(args);
        options.input = input;
        options.open_files_limit = 256;
        return filter_process::run(options);
    };

    for (const bool by_lines : {false, true}) {
        std::vector<std::string> args = names;
        if (by_lines) args.insert(args.begin(), "--lines");
        const result files = run_limited(args);
        const result piped =
            run_limited(by_lines ? std::vector<std::string>{"--lines"} : std::vector<std::string>{}, text);
        EXPECT_EQ(files.status, 0) << files.err;
        EXPECT_EQ(files.err, "");
        EXPECT_EQ(piped.status, 0);
        EXPECT_TRUE(files.out == piped.out) << "by lines: " << by_lines;
    }

    // The file at a character boundary past the middle goes missing.
    std::size_t gone = file_count / 2;
    while (cuts[gone] == cuts[gone + 1] || (static_cast<unsigned char>(text[cuts[gone]]) & 0xC0) == 0x80) ++gone;
    ASSERT_EQ(std::remove(names[gone].c_str()), 0);
    const result stopped = run_limited(names);
    const result before = run_limited({}, text.substr(0, cuts[gone]));
    EXPECT_EQ(stopped.status, 1);
    EXPECT_EQ(stopped.err, "quillthorn-translate: " + names[gone] + ": No such file or directory\n");
    EXPECT_TRUE(stopped.out == before.out);
    EXPECT_GT(before.out.size(), 1000u);
}

TEST(Cli, ClosedOutputEndsQuietly) {
    // A reader that stops early: the filter must end, with no message flood.
    std::string input;
    while (input.size() < 8'000'000) input += "Hello, my friend! How are you?\n";
    temp_dir dir;
    const std::string file = dir.file("in.txt", input);
    const std::string script = "bash -c \"" + filter_process::filter_path() + " --lines '" + file + "' 2>" +
                               dir.path() + "/err | head -c 10 >/dev/null; exit \\${PIPESTATUS[0]}\"";
    const int status = std::system(script.c_str());
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_NE(WEXITSTATUS(status), 0);
    std::ifstream err(dir.path() + "/err");
    std::string message((std::istreambuf_iterator<char>(err)), std::istreambuf_iterator<char>());
    EXPECT_EQ(message, "");
}

TEST(Cli, WriteErrorIsReported) {
    if (::access("/dev/full", W_OK) != 0) GTEST_SKIP() << "no /dev/full";
    const int status = std::system((filter_process::filter_path() + " --table >/dev/full 2>/dev/null").c_str());
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 1);
}

}  // namespace
