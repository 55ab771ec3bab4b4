// The filter's seam on Windows, through the C runtime's descriptor calls.
// Files, pipes and redirections carry the bytes unchanged. A console is
// different: it holds characters, not bytes, and would read UTF-8 bytes in
// its own code page; text to and from a console goes through the
// wide-character console calls instead, converted from and to UTF-8 here.

#include "cli/platform.h"

#include "engine/utf8.h"

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
#include <shellapi.h>

#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>
#include <sys/types.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <string_view>

namespace quillthorn::cli {

namespace {

std::string to_utf8(std::wstring_view text) {
    if (text.empty()) return {};
    const int length = static_cast<int>(std::min<std::size_t>(text.size(), INT_MAX));
    const int size = ::WideCharToMultiByte(CP_UTF8, 0, text.data(), length, nullptr, 0, nullptr, nullptr);
    if (size <= 0) return {};
    std::string out(static_cast<std::size_t>(size), '\0');
    ::WideCharToMultiByte(CP_UTF8, 0, text.data(), length, out.data(), size, nullptr, nullptr);
    return out;
}

// Returns false for text that is not UTF-8; such a name cannot be a file's.
bool to_wide(const std::string& text, std::wstring& out) {
    if (text.empty()) {
        out.clear();
        return true;
    }
    const int length = static_cast<int>(std::min<std::size_t>(text.size(), INT_MAX));
    const int size = ::MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, text.data(), length, nullptr, 0);
    if (size <= 0) return false;
    out.assign(static_cast<std::size_t>(size), L'\0');
    ::MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, text.data(), length, out.data(), size);
    return true;
}

// The C runtime takes at most INT_MAX bytes a call.
unsigned int clamp_count(std::size_t size) { return static_cast<unsigned int>(std::min<std::size_t>(size, INT_MAX)); }

// The console behind a descriptor, or nullptr for a file, a pipe or the null
// device (GetConsoleMode succeeds on console handles alone).
HANDLE console_of(int fd) {
    const intptr_t handle = ::_get_osfhandle(fd);
    if (handle == -1) return nullptr;
    DWORD mode = 0;
    HANDLE h = reinterpret_cast<HANDLE>(handle);
    return ::GetConsoleMode(h, &mode) ? h : nullptr;
}

// How many bytes at the end of text begin a UTF-8 sequence that the text
// does not finish (0 to 3); they wait for the next write. Example: for
// "a\xE2\x80" (the start of a three-byte character) it is 2.
std::size_t unfinished_tail(std::string_view text) {
    const std::size_t look = std::min<std::size_t>(text.size(), 3);
    for (std::size_t back = 1; back <= look; ++back) {
        if (is_incomplete_tail(text, text.size() - back)) return back;
    }
    return 0;
}

// What each of the standard output and error descriptors has written to a
// console of a character not yet finished.
struct console_tail {
    std::array<char, 4> bytes{};
    std::size_t size = 0;
};
std::array<console_tail, 3> console_tails;

// Writes UTF-8 text to a console as UTF-16. Every byte is taken: a character
// cut at the end waits for the rest, and a byte that is not UTF-8 shows as
// U+FFFD. Returns false, with errno set, when the console refuses.
bool write_console(HANDLE console, console_tail& tail, std::string_view data) {
    std::string text(tail.bytes.data(), tail.size);
    text.append(data);
    tail.size = unfinished_tail(text);
    std::copy(text.end() - static_cast<std::ptrdiff_t>(tail.size), text.end(), tail.bytes.begin());
    text.resize(text.size() - tail.size);
    if (text.empty()) return true;
    const int length = static_cast<int>(text.size());
    const int units = ::MultiByteToWideChar(CP_UTF8, 0, text.data(), length, nullptr, 0);
    std::wstring wide(static_cast<std::size_t>(units), L'\0');
    ::MultiByteToWideChar(CP_UTF8, 0, text.data(), length, wide.data(), units);
    std::wstring_view rest(wide);
    while (!rest.empty()) {
        DWORD written = 0;
        const DWORD count = static_cast<DWORD>(std::min<std::size_t>(rest.size(), 16384));
        if (!::WriteConsoleW(console, rest.data(), count, &written, nullptr) || written == 0) {
            errno = EIO;
            return false;
        }
        rest.remove_prefix(written);
    }
    return true;
}

// Typed text read from a console as UTF-16 and handed out as UTF-8: a line
// ends in LF (the console gives CR LF), and a line that starts with Ctrl+Z
// ends the input, as the console's own programs take it.
struct console_input {
    std::string ready;  // converted, not yet handed out
    wchar_t held = 0;   // a high surrogate or CR whose partner is still to come
    bool ended = false;
};
console_input console_in;

long long read_console(HANDLE console, char* buffer, std::size_t size) {
    std::array<wchar_t, 4096> wide{};
    while (console_in.ready.empty() && !console_in.ended) {
        DWORD count = 0;
        if (!::ReadConsoleW(console, wide.data(), static_cast<DWORD>(wide.size()), &count, nullptr)) {
            errno = EIO;
            return -1;
        }
        std::wstring text;
        if (console_in.held != 0) text += console_in.held;
        console_in.held = 0;
        text.append(wide.data(), count);
        if (count == 0 || (!text.empty() && text.front() == 0x1A)) {
            console_in.ended = true;
            break;
        }
        if (text.back() == L'\r' || (text.back() >= 0xD800 && text.back() <= 0xDBFF)) {
            console_in.held = text.back();
            text.pop_back();
        }
        std::wstring lines;
        for (std::size_t i = 0; i < text.size(); ++i) {
            if (text[i] == L'\r' && i + 1 < text.size() && text[i + 1] == L'\n') continue;
            lines += text[i];
        }
        if (!lines.empty()) console_in.ready += to_utf8(lines);
    }
    const std::size_t n = std::min(size, console_in.ready.size());
    std::copy_n(console_in.ready.data(), n, buffer);
    console_in.ready.erase(0, n);
    return static_cast<long long>(n);
}

}  // namespace

void prepare_process() {
    // Text mode would turn LF into CR LF on output and end input at a
    // Ctrl-Z byte; the filter works on bytes. Windows has no SIGPIPE: a write
    // to a pipe without a reader fails with EPIPE (or EINVAL) instead.
    ::_setmode(standard_input, _O_BINARY);
    ::_setmode(standard_output, _O_BINARY);
    ::_setmode(standard_error, _O_BINARY);
}

std::vector<std::string> arguments(int argc, char** argv) {
    // argv holds the names in the ANSI code page, which cannot spell every
    // file name; the wide command line can.
    std::vector<std::string> args;
    int count = 0;
    wchar_t** wide = ::CommandLineToArgvW(::GetCommandLineW(), &count);
    if (wide == nullptr) {
        for (int i = 1; i < argc; ++i) args.emplace_back(argv[i]);
        return args;
    }
    for (int i = 1; i < count; ++i) args.push_back(to_utf8(wide[i]));
    ::LocalFree(wide);
    return args;
}

opened open_for_reading(const std::string& path) {
    std::wstring wide;
    if (!to_wide(path, wide)) return {-1, ENOENT};
    struct _stat64 info {};
    if (::_wstat64(wide.c_str(), &info) == 0 && (info.st_mode & _S_IFMT) == _S_IFDIR) return {-1, EISDIR};
    const int fd = ::_wopen(wide.c_str(), _O_RDONLY | _O_BINARY | _O_NOINHERIT);
    if (fd < 0) return {-1, errno};
    return {fd, 0};
}

void close_file(int fd) noexcept { ::_close(fd); }

long long read_some(int fd, char* buffer, std::size_t size) {
    if (fd == standard_input) {
        if (HANDLE console = console_of(fd)) return read_console(console, buffer, size);
    }
    return ::_read(fd, buffer, clamp_count(size));
}

long long write_some(int fd, const char* data, std::size_t size) {
    if (fd == standard_output || fd == standard_error) {
        if (HANDLE console = console_of(fd)) {
            // A bounded piece at a time, so that the UTF-16 copy stays small.
            const std::size_t piece = std::min<std::size_t>(size, std::size_t{1} << 16);
            if (!write_console(console, console_tails[static_cast<std::size_t>(fd)], {data, piece})) return -1;
            return static_cast<long long>(piece);
        }
    }
    const int n = ::_write(fd, data, clamp_count(size));
    // A pipe whose reader has gone reports EINVAL from the C runtime; it is
    // the same condition as POSIX's EPIPE.
    if (n < 0 && errno == EINVAL && ::GetLastError() == ERROR_NO_DATA) errno = EPIPE;
    return n;
}

}  // namespace quillthorn::cli
