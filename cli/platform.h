#pragma once
// What the filter needs from the operating system, in one small seam:
// platform_posix.cpp for Linux and the other POSIX systems,
// platform_windows.cpp for Windows. Files are plain descriptors, read and
// written as bytes on every platform; errors are errno values, so that
// std::strerror describes them.

#include <cstddef>
#include <string>
#include <vector>

namespace quillthorn::cli {

inline constexpr int standard_input = 0;
inline constexpr int standard_output = 1;
inline constexpr int standard_error = 2;

// Sets the process up as a filter. Call first in main.
// POSIX: a write to a pipe whose reader has gone fails with EPIPE instead of
// ending the process with SIGPIPE. Windows: the standard streams carry bytes
// unchanged (binary mode: no CR LF translation, no end at a Ctrl-Z byte).
void prepare_process();

// The command-line arguments after the program name, as UTF-8 on every
// platform (Windows: taken from the wide command line, so that any file name
// survives). Example: `quillthorn-translate --lines a.txt` gives
// {"--lines", "a.txt"}.
[[nodiscard]] std::vector<std::string> arguments(int argc, char** argv);

struct opened {
    int fd = -1;    // the open file, or -1
    int error = 0;  // errno value when fd is -1; EISDIR for a directory
};

// Opens a file, named in UTF-8, for reading bytes; the descriptor is not
// inherited by child processes. A directory is refused with EISDIR on every
// platform.
[[nodiscard]] opened open_for_reading(const std::string& path);

// Closes a file that open_for_reading opened. Nothing is lost if it fails:
// the file was only read.
void close_file(int fd) noexcept;

// Reads up to size bytes. Returns the count (0 at the end of the file), or -1
// with errno set; EINTR means try again. Windows: standard input from a
// console gives the typed text as UTF-8, each line ending in LF; a line that
// starts with Ctrl+Z ends it.
[[nodiscard]] long long read_some(int fd, char* buffer, std::size_t size);

// Writes up to size bytes. Returns the count written, or -1 with errno set;
// EPIPE means that the reader has gone, EINTR means try again. Windows:
// standard output and error on a console are shown as the UTF-8 text they
// are (the console's code page plays no part); elsewhere the bytes go out
// unchanged, LF staying LF.
[[nodiscard]] long long write_some(int fd, const char* data, std::size_t size);

}  // namespace quillthorn::cli
