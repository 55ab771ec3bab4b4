// The filter's seam on Windows, through the C runtime's descriptor calls.

#include "cli/platform.h"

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
#include <cerrno>
#include <climits>
#include <cstdio>

namespace quillthorn::cli {

namespace {

std::string to_utf8(const wchar_t* text) {
    const int size = ::WideCharToMultiByte(CP_UTF8, 0, text, -1, nullptr, 0, nullptr, nullptr);
    if (size <= 1) return {};
    std::string out(static_cast<std::size_t>(size), '\0');
    ::WideCharToMultiByte(CP_UTF8, 0, text, -1, out.data(), size, nullptr, nullptr);
    out.pop_back();  // the terminating NUL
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
unsigned int clamp_count(std::size_t size) {
    return static_cast<unsigned int>(std::min<std::size_t>(size, INT_MAX));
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

void close_file(int fd) noexcept {
    ::_close(fd);
}

long long read_some(int fd, char* buffer, std::size_t size) {
    return ::_read(fd, buffer, clamp_count(size));
}

long long write_some(int fd, const char* data, std::size_t size) {
    const int n = ::_write(fd, data, clamp_count(size));
    // A pipe whose reader has gone reports EINVAL from the C runtime; it is
    // the same condition as POSIX's EPIPE.
    if (n < 0 && errno == EINVAL && ::GetLastError() == ERROR_NO_DATA) errno = EPIPE;
    return n;
}

}  // namespace quillthorn::cli
