// quillthorn-translate run as a user runs it: its modes, messages and exit
// statuses.

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "engine/translate.h"

namespace {

struct result {
    int status = -1;  // exit status, or 128 + signal
    std::string out;
    std::string err;
};

std::string read_all(int fd) {
    std::string data;
    char buffer[65536];
    for (ssize_t n; (n = ::read(fd, buffer, sizeof buffer)) != 0;) {
        if (n < 0) {
            if (errno == EINTR) continue;
            break;
        }
        data.append(buffer, static_cast<std::size_t>(n));
    }
    ::close(fd);
    return data;
}

// Runs the filter with args, writing input to its standard input.
result run(std::vector<std::string> args, const std::string& input = {}) {
    int in[2], out[2], err[2];
    EXPECT_EQ(::pipe(in), 0);
    EXPECT_EQ(::pipe(out), 0);
    EXPECT_EQ(::pipe(err), 0);
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::dup2(in[0], 0);
        ::dup2(out[1], 1);
        ::dup2(err[1], 2);
        for (int fd : {in[0], in[1], out[0], out[1], err[0], err[1]}) ::close(fd);
        std::vector<char*> argv;
        std::string path = QUILLTHORN_TRANSLATE_PATH;
        argv.push_back(path.data());
        for (auto& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        ::execv(argv[0], argv.data());
        ::_exit(127);
    }
    ::close(in[0]);
    ::close(out[1]);
    ::close(err[1]);
    std::thread writer([&] {
        std::size_t done = 0;
        while (done < input.size()) {
            const ssize_t n = ::write(in[1], input.data() + done, input.size() - done);
            if (n <= 0) break;
            done += static_cast<std::size_t>(n);
        }
        ::close(in[1]);
    });
    result r;
    std::thread err_reader([&] { r.err = read_all(err[0]); });
    r.out = read_all(out[0]);
    err_reader.join();
    writer.join();
    int status = 0;
    ::waitpid(pid, &status, 0);
    r.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    return r;
}

class temp_dir {
public:
    temp_dir() {
        char pattern[] = "/tmp/quillthorn-cli-XXXXXX";
        path_ = ::mkdtemp(pattern);
    }
    ~temp_dir() { std::system(("rm -rf '" + path_ + "'").c_str()); }
    std::string file(const std::string& name, const std::string& content) const {
        const std::string path = path_ + "/" + name;
        std::ofstream(path, std::ios::binary) << content;
        return path;
    }
    const std::string& path() const { return path_; }

private:
    std::string path_;
};

TEST(Cli, TranslatesStandardInputAsOneText) {
    const result r = run({}, "Hello, my friend!\nHow are you?\n");
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, "Hail, my fellow! How art thou?\n");
    EXPECT_EQ(r.err, "");
}

TEST(Cli, EmptyInputPrintsAnEmptyLine) {
    const result r = run({}, "");
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, "\n");
}

TEST(Cli, ReadsFilesInTurnAsOneText) {
    temp_dir dir;
    const std::string a = dir.file("a.txt", "Hello, my fri");
    const std::string b = dir.file("b.txt", "nd! How are you?");
    const result r = run({a, "-", b}, "e");  // a word across three inputs
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, "Hail, my fellow! How art thou?\n");
}

TEST(Cli, LinesModeTranslatesEachLineOnItsOwn) {
    const result r = run({"--lines"}, "Hello, my friend!\n\n  \nyoung\r\nlast without end");
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, "Hail, my fellow!\n\n\nthoung\nlast without end\n");
    EXPECT_EQ(run({"--lines"}, "").out, "");
    EXPECT_EQ(run({"--lines"}, "a\n").out, "a\n");
}

TEST(Cli, TablePrintsEveryRowInOrder) {
    const result r = run({"--table"});
    EXPECT_EQ(r.status, 0);
    ASSERT_TRUE(r.out.starts_with("you\tthou\nyour\tthy\nare\tart\n"));
    EXPECT_TRUE(r.out.ends_with("sorrow\tgrief\nstrength\tvigour\ntruth\tverity\n"));
    EXPECT_EQ(std::count(r.out.begin(), r.out.end(), '\n'), 299);
    EXPECT_NE(r.out.find("\nHow are you?\tHow farest thou?\n"), std::string::npos);
}

TEST(Cli, HelpAndUsageErrors) {
    const result help = run({"--help"});
    EXPECT_EQ(help.status, 0);
    EXPECT_TRUE(help.out.starts_with("Usage: quillthorn-translate"));
    const result unknown = run({"--frobnicate"});
    EXPECT_EQ(unknown.status, 2);
    EXPECT_EQ(unknown.out, "");
    EXPECT_NE(unknown.err.find("unknown option '--frobnicate'"), std::string::npos);
    EXPECT_NE(unknown.err.find("Usage:"), std::string::npos);
    EXPECT_EQ(run({"--table", "x"}).status, 2);
    // After "--", a name that looks like an option is a file.
    const result dashed = run({"--", "--lines"});
    EXPECT_EQ(dashed.status, 1);
    EXPECT_NE(dashed.err.find("--lines: No such file or directory"), std::string::npos);
}

TEST(Cli, InvalidUtf8NamesFileAndOffsetAndRendersNothingFromThere) {
    temp_dir dir;
    const std::string bad = dir.file("bad.txt", "Hello friend \xC0\xAF you are");
    const result r = run({bad});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "quillthorn-translate: " + bad + ": invalid UTF-8 at byte offset 13\n");
    EXPECT_EQ(r.out, "Hail fellow\n");

    const result truncated = run({}, "you \xE6\xBC");  // cut off at the end
    EXPECT_EQ(truncated.status, 1);
    EXPECT_EQ(truncated.err, "quillthorn-translate: standard input: invalid UTF-8 at byte offset 4\n");
    EXPECT_EQ(truncated.out, "thou\n");

    const result lines = run({"--lines"}, "one\ntwo \xFF three\nfour\n");
    EXPECT_EQ(lines.status, 1);
    EXPECT_EQ(lines.out, "one\ntwo\n");
}

TEST(Cli, InvalidUtf8FarIntoALargeInputReportsItsOffset) {
    std::string input;
    while (input.size() < 3'000'000) input += "Sometimes I know, sometimes I don't.\n";
    const std::size_t offset = input.size();
    input += "\xED\xA0\x80 tail";
    const result r = run({}, input);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "quillthorn-translate: standard input: invalid UTF-8 at byte offset " + std::to_string(offset) + "\n");
    EXPECT_EQ(r.out.find("tail"), std::string::npos);
}

// Input far larger than one read, with words, characters and phrases cut at
// every kind of place by the read boundaries: the streamed rendering equals
// the whole-text one.
TEST(Cli, StreamsLargeInputExactly) {
    const std::string sentences[] = {
        "Hello, my friend! How are you? ", "I know\nyou're young, ", "this is your house; ", "Don't worry. ",
        "can't2 \u6f22\u5b57 caf\u00e9 ", "\u039f\u0394\u039f\u03a3 I'd've ", "Everything is fine ", "thank you\n",
        "I need help with the cold evening light ", "What is your favorite color? ", "x;y 3.14 ",
    };
    std::string input;
    for (std::size_t i = 0; input.size() < 3'000'000; i = (i * 7 + 3) % std::size(sentences)) input += sentences[i];
    const result r = run({}, input);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, quillthorn::translate_to_early_modern_english(input) + "\n");
    EXPECT_EQ(r.err, "");
}

TEST(Cli, UnreadableInputs) {
    temp_dir dir;
    const std::string good = dir.file("good.txt", "hello");
    const result missing = run({good, dir.path() + "/missing.txt"});
    EXPECT_EQ(missing.status, 1);
    EXPECT_EQ(missing.out, "");  // nothing is rendered before every file is open
    EXPECT_EQ(missing.err, "quillthorn-translate: " + dir.path() + "/missing.txt: No such file or directory\n");

    const result directory = run({dir.path()});
    EXPECT_EQ(directory.status, 1);
    EXPECT_EQ(directory.err, "quillthorn-translate: " + dir.path() + ": Is a directory\n");

    if (::geteuid() != 0) {  // root reads anything
        const std::string locked = dir.file("locked.txt", "hello");
        ::chmod(locked.c_str(), 0);
        const result denied = run({locked});
        EXPECT_EQ(denied.status, 1);
        EXPECT_EQ(denied.err, "quillthorn-translate: " + locked + ": Permission denied\n");
    }
}

TEST(Cli, ClosedOutputEndsQuietly) {
    // A reader that stops early: the filter must end, with no message flood.
    std::string input;
    while (input.size() < 8'000'000) input += "Hello, my friend! How are you?\n";
    temp_dir dir;
    const std::string file = dir.file("in.txt", input);
    const std::string script = "bash -c \"" + std::string(QUILLTHORN_TRANSLATE_PATH) + " --lines '" + file +
                               "' 2>" + dir.path() + "/err | head -c 10 >/dev/null; exit \\${PIPESTATUS[0]}\"";
    const int status = std::system(script.c_str());
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_NE(WEXITSTATUS(status), 0);
    std::ifstream err(dir.path() + "/err");
    std::string message((std::istreambuf_iterator<char>(err)), std::istreambuf_iterator<char>());
    EXPECT_EQ(message, "");
}

TEST(Cli, WriteErrorIsReported) {
    if (::access("/dev/full", W_OK) != 0) GTEST_SKIP() << "no /dev/full";
    const int status = std::system((std::string(QUILLTHORN_TRANSLATE_PATH) + " --table >/dev/full 2>/dev/null").c_str());
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 1);
}

}  // namespace
