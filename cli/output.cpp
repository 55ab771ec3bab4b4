#include "cli/output.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include "cli/platform.h"

namespace quillthorn::cli {

namespace {

// Writes all of text to fd. False, with errno set, when a write fails; how
// much was written is then unknown.
bool write_fully(int fd, std::string_view text) noexcept {
    while (!text.empty()) {
        const long long n = write_some(fd, text.data(), text.size());
        if (n < 0 && errno == EINTR) continue;
        if (n == 0) errno = EIO;  // nothing written, and no reason given
        if (n <= 0) return false;
        text.remove_prefix(static_cast<std::size_t>(n));
    }
    return true;
}

}  // namespace

outcome write_output(std::string_view text) {
    if (write_fully(standard_output, text)) return {};
    if (errno == EPIPE) return quiet_failure();
    return failure(std::string("write error: ") + std::strerror(errno));
}

void write_message(std::string_view text) noexcept {
    [[maybe_unused]] const bool written = write_fully(standard_error, text);
}

void write_error_line(std::string_view what) noexcept {
    // Put together on the stack, as the heap may be what failed: the program's
    // name, at most 200 bytes of what, and the line break always fit.
    char line[256];
    const auto precision = [](std::string_view text) {
        return static_cast<int>(std::min<std::size_t>(text.size(), 200));
    };
    const int length = std::snprintf(line, sizeof line, "%.*s: %.*s\n", precision(program_name), program_name.data(),
                                     precision(what), what.data());
    if (length > 0) write_message({line, std::min(static_cast<std::size_t>(length), sizeof line - 1)});
}

}  // namespace quillthorn::cli
