#pragma once
// Runs the built quillthorn-translate (QUILLTHORN_TRANSLATE_PATH) as a user's
// shell would, with its standard streams wired as a test needs, and makes the
// files it reads. QUILLTHORN_TRANSLATE in the environment names another
// build of the filter to run instead (script/windows: the Windows build,
// through Wine).

#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <climits>
#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

namespace filter_process {

struct run_options {
    std::vector<std::string> args;
    std::string input;            // written to standard input through a pipe
    std::size_t input_piece = 0;  // if not 0: that many bytes at a time, each once the filter has read the one before
    std::string stdin_path;       // or: standard input opened from this file
    bool stdin_closed = false;    // or: no standard input at all
    std::string stdout_path;      // standard output into this file instead of a pipe
    bool stdout_closed = false;   // no standard output at all
    bool stdout_reader_gone = false;           // a pipe whose reader has already left
    std::size_t stdout_read_limit = SIZE_MAX;  // the reader leaves after this many bytes
    rlim_t open_files_limit = 0;               // as `ulimit -n`, when not 0
    rlim_t address_space_limit = 0;            // in bytes, as `ulimit -v` in KiB, when not 0
};

struct result {
    int status = -1;  // exit status, when it exited
    int signal = 0;   // the signal that ended it, if one did
    std::string out;
    std::string err;
    long max_rss_kib = 0;  // peak resident memory of the filter
};

inline std::string read_all(int fd, std::size_t limit = SIZE_MAX) {
    std::string data;
    char buffer[65536];
    while (data.size() < limit) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n == 0) break;
        if (n < 0) {
            if (errno == EINTR) continue;
            break;
        }
        data.append(buffer, static_cast<std::size_t>(n));
    }
    ::close(fd);
    return data;
}

// Waits until the reader of the pipe that fd writes to has read all that was
// written to it, or has closed it.
inline void wait_until_read(int fd) {
    for (;;) {
        int unread = 0;
        if (::ioctl(fd, FIONREAD, &unread) != 0 || unread == 0) return;
        pollfd gone{fd, 0, 0};
        if (::poll(&gone, 1, 0) == 1 && (gone.revents & POLLERR) != 0) return;
        std::this_thread::sleep_for(std::chrono::microseconds(50));
    }
}

// The filter under test.
inline std::string filter_path() {
    const char* other = std::getenv("QUILLTHORN_TRANSLATE");
    return other != nullptr && *other != '\0' ? other : QUILLTHORN_TRANSLATE_PATH;
}

inline result run(const run_options& options) {
    // A filter that stops reading early must not take the test down with it.
    std::signal(SIGPIPE, SIG_IGN);
    int in[2], out[2], err[2];
    EXPECT_EQ(::pipe(in), 0);
    EXPECT_EQ(::pipe(out), 0);
    EXPECT_EQ(::pipe(err), 0);
    if (options.stdout_reader_gone) ::close(out[0]);
    const pid_t pid = ::fork();
    if (pid == 0) {
        std::signal(SIGPIPE, SIG_DFL);  // the filter starts as a shell would start it
        if (!options.stdin_path.empty()) {
            const int fd = ::open(options.stdin_path.c_str(), O_RDONLY);
            ::dup2(fd, 0);
            ::close(fd);
        } else {
            ::dup2(in[0], 0);
        }
        if (!options.stdout_path.empty()) {
            const int fd = ::open(options.stdout_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            ::dup2(fd, 1);
            ::close(fd);
        } else {
            ::dup2(out[1], 1);
        }
        ::dup2(err[1], 2);
        for (int fd : {in[0], in[1], out[0], out[1], err[0], err[1]}) ::close(fd);
        if (options.stdin_closed) ::close(0);
        if (options.stdout_closed) ::close(1);
        for (const auto& [resource, value] :
             {std::pair{RLIMIT_NOFILE, options.open_files_limit}, std::pair{RLIMIT_AS, options.address_space_limit}}) {
            const struct rlimit limit { value, value };
            if (value != 0 && ::setrlimit(resource, &limit) != 0) ::_exit(126);
        }
        std::vector<std::string> args = options.args;
        std::string path = filter_path();
        std::vector<char*> argv{path.data()};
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
        while (done < options.input.size()) {
            const std::size_t piece = options.input_piece != 0 ? options.input_piece : options.input.size();
            const ssize_t n = ::write(in[1], options.input.data() + done, std::min(piece, options.input.size() - done));
            if (n <= 0) break;
            done += static_cast<std::size_t>(n);
            if (options.input_piece != 0) wait_until_read(in[1]);
        }
        ::close(in[1]);
    });
    result r;
    std::thread err_reader([&] { r.err = read_all(err[0]); });
    if (!options.stdout_reader_gone) r.out = read_all(out[0], options.stdout_read_limit);
    err_reader.join();
    writer.join();
    int status = 0;
    struct rusage usage {};
    ::wait4(pid, &status, 0, &usage);
    if (WIFEXITED(status)) r.status = WEXITSTATUS(status);
    if (WIFSIGNALED(status)) r.signal = WTERMSIG(status);
    r.max_rss_kib = usage.ru_maxrss;
    return r;
}

inline std::string repeat(std::string_view unit, std::size_t times) {
    std::string text;
    text.reserve(unit.size() * times);
    for (std::size_t i = 0; i < times; ++i) text += unit;
    return text;
}

// text as UTF-16 bytes, after the byte order mark of the order asked for.
inline std::string utf16_bytes(std::u16string_view text, bool big_endian) {
    std::string bytes = big_endian ? "\xFE\xFF" : "\xFF\xFE";
    for (const char16_t unit : text) {
        const char high = static_cast<char>(unit >> 8);
        const char low = static_cast<char>(unit & 0xFF);
        bytes += big_endian ? high : low;
        bytes += big_endian ? low : high;
    }
    return bytes;
}

// A scratch folder, removed with everything in it.
class temp_dir {
public:
    temp_dir() {
        char pattern[] = "/tmp/quillthorn-filter-XXXXXX";
        const char* made = ::mkdtemp(pattern);
        if (made == nullptr) throw std::system_error(errno, std::generic_category(), "mkdtemp");
        path_ = made;
    }
    ~temp_dir() {
        std::error_code ignored;  // a scratch folder left behind fails no test
        std::filesystem::remove_all(path_, ignored);
    }
    temp_dir(const temp_dir&) = delete;
    temp_dir& operator=(const temp_dir&) = delete;

    std::string file(const std::string& name, std::string_view content) const {
        const std::string path = path_ + "/" + name;
        std::ofstream(path, std::ios::binary).write(content.data(), static_cast<std::streamsize>(content.size()));
        return path;
    }
    // A file of `unit` written `times` times, without holding it in memory.
    std::string repeated_file(const std::string& name, std::string_view unit, std::size_t times) const {
        const std::string path = path_ + "/" + name;
        std::ofstream stream(path, std::ios::binary);
        const std::string block = repeat(unit, 4096);
        for (std::size_t done = 0; done < times;) {
            const std::size_t now = std::min<std::size_t>(4096, times - done);
            stream.write(block.data(), static_cast<std::streamsize>(unit.size() * now));
            done += now;
        }
        return path;
    }
    const std::string& path() const { return path_; }

private:
    std::string path_;
};

}  // namespace filter_process
