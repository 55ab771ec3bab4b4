// quillthorn-translate: the translation engine as a command-line filter.
//
// Reads its files in turn (standard input for none, or for "-") as one text
// and prints the rendering on one line. Input is streamed: memory stays
// bounded however large the text is.

#include <cerrno>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "engine/translate.h"
#include "engine/translation_dict.h"
#include "engine/unicode_text.h"
#include "cli/platform.h"
#include "quillthorn_version.h"

namespace {

namespace sys = quillthorn::cli;

constexpr std::string_view program = "quillthorn-translate";

constexpr std::string_view usage_text =
    "Usage: quillthorn-translate [--lines] [FILE]...\n"
    "       quillthorn-translate --table\n"
    "Render modern English text in the style of Early Modern English.\n"
    "\n"
    "The FILEs are read in turn as one text (standard input when there is none,\n"
    "or for -), and its rendering is printed on one line.\n"
    "\n"
    "  --lines   translate each input line on its own: one output line per line\n"
    "  --table   print the translation table, one row a line: key TAB value\n"
    "  --help    show this help and exit\n"
    "  --version show the version, copyright and licence, and exit\n"
    "\n"
    "Input must be UTF-8. Exit status: 0 on success, 1 when a file cannot be\n"
    "read or is not UTF-8, 2 for a usage error.\n"
    "\n"
    "Report bugs to: " QUILLTHORN_BUG_REPORT_ADDRESS "\n"
    "Quillthorn home page: <" QUILLTHORN_HOMEPAGE_URL ">\n";

// As the GNU coding standards lay it out: program (package) version, then
// the copyright and licence.
constexpr std::string_view version_text =
    "quillthorn-translate (Quillthorn) " QUILLTHORN_VERSION "\n"
    "Copyright (C) 2026 Velmorrow Productions, Oskavel LLC.\n"
    "License MIT: <https://spdx.org/licenses/MIT.html>.\n"
    "This is free software: you are free to change and redistribute it.\n"
    "There is NO WARRANTY, to the extent permitted by law.\n";

constexpr std::string_view try_help_text = "Try 'quillthorn-translate --help' for more information.\n";

constexpr std::size_t read_size = std::size_t{1} << 17;  // small enough to stay in cache while it is worked on
constexpr std::size_t write_threshold = std::size_t{1} << 17;

struct input {
    std::string name;  // as shown in messages
    int fd;
};

// Writes all of text to fd, going on after interrupted writes. False, with
// errno set, when a write fails; how much was written is then unknown.
bool write_fully(int fd, std::string_view text) {
    while (!text.empty()) {
        const long long n = sys::write_some(fd, text.data(), text.size());
        if (n < 0 && errno == EINTR) continue;
        if (n == 0) errno = EIO;  // nothing written, and no reason given
        if (n <= 0) return false;
        text.remove_prefix(static_cast<std::size_t>(n));
    }
    return true;
}

// Best effort: there is nowhere left to report a failure to write a message.
void write_error_text(std::string_view text) {
    [[maybe_unused]] const bool written = write_fully(sys::standard_error, text);
}

void print_error(std::string_view message) {
    std::string line(program);
    line += ": ";
    line += message;
    line += '\n';
    write_error_text(line);
}

// Thrown past the translation loop when output cannot be written; the
// message (if any) has already been printed.
struct output_failed {};

void write_all(std::string& out) {
    if (!write_fully(sys::standard_output, out)) {
        // A reader that went away is no error of ours to shout about.
        if (errno != EPIPE) print_error(std::string("write error: ") + std::strerror(errno));
        throw output_failed{};
    }
    out.clear();
}

// Renders either the whole input as one text or each line on its own.
class renderer {
public:
    explicit renderer(bool by_lines) : by_lines_(by_lines) {}

    void feed(std::string_view bytes) {
        if (!by_lines_) {
            stream_.feed(bytes, out_);
        } else {
            while (!bytes.empty()) {
                const std::size_t newline = bytes.find('\n');
                stream_.feed(bytes.substr(0, newline), out_);
                if (newline == std::string_view::npos) {
                    line_open_ = true;
                    break;
                }
                end_line();
                bytes.remove_prefix(newline + 1);
            }
        }
        if (out_.size() >= write_threshold) write_all(out_);
    }

    void finish() {
        if (!by_lines_ || line_open_) end_line();
        write_all(out_);
    }

private:
    void end_line() {
        stream_.finish(out_);
        out_ += '\n';
        line_open_ = false;
    }

    bool by_lines_;
    bool line_open_ = false;
    quillthorn::translation_stream stream_;
    std::string out_;
};

// Streams one file into the renderer. Returns false (after a message) when
// the file cannot be read or is not UTF-8; the text before the bad byte has
// then been fed.
bool render_file(const input& in, renderer& render) {
    std::vector<char> buffer(read_size + 4);
    std::size_t pending = 0;  // bytes of a character cut by the last read
    std::size_t offset = 0;   // file offset of buffer[0]
    for (;;) {
        const long long n = sys::read_some(in.fd, buffer.data() + pending, read_size);
        if (n < 0) {
            if (errno == EINTR) continue;
            print_error(in.name + ": " + std::strerror(errno));
            return false;
        }
        const bool at_end = n == 0;
        const std::string_view data(buffer.data(), pending + static_cast<std::size_t>(n));
        const std::size_t bad = quillthorn::unicode::find_invalid_utf8(data);
        std::size_t valid = data.size();
        if (bad != std::string_view::npos) {
            if (at_end || !quillthorn::unicode::is_incomplete_tail(data, bad)) {
                render.feed(data.substr(0, bad));
                print_error(in.name + ": invalid UTF-8 at byte offset " + std::to_string(offset + bad));
                return false;
            }
            valid = bad;  // wait for the rest of the character
        }
        render.feed(data.substr(0, valid));
        if (at_end) return true;
        pending = data.size() - valid;
        std::memmove(buffer.data(), buffer.data() + valid, pending);
        offset += valid;
    }
}

int print_table() {
    std::string out;
    for (const auto& row : quillthorn::translation_dict) {
        out += row.key;
        out += '\t';
        out += row.value;
        out += '\n';
    }
    write_all(out);
    return 0;
}

// What is wrong, then where to read more: the help itself would bury the
// message.
int usage_error(std::string_view message) {
    print_error(message);
    write_error_text(try_help_text);
    return 2;
}

int print_text(std::string_view text) {
    std::string out(text);
    write_all(out);
    return 0;
}

int run(const std::vector<std::string>& args) {
    bool by_lines = false;
    bool table = false;
    bool options_done = false;
    std::vector<std::string> names;
    for (const std::string& arg : args) {
        if (!options_done && arg == "--") {
            options_done = true;
        } else if (!options_done && arg == "--help") {
            return print_text(usage_text);
        } else if (!options_done && arg == "--version") {
            return print_text(version_text);
        } else if (!options_done && arg == "--lines") {
            by_lines = true;
        } else if (!options_done && arg == "--table") {
            table = true;
        } else if (!options_done && arg.size() > 1 && arg[0] == '-') {
            return usage_error("unknown option '" + arg + "'");
        } else {
            names.emplace_back(arg);
        }
    }
    if (table) {
        if (by_lines || !names.empty()) return usage_error("--table takes no other option and no file");
        return print_table();
    }
    if (names.empty()) names.emplace_back("-");

    // Open everything first, so that a missing file is reported before any
    // output is written.
    std::vector<input> inputs;
    for (const std::string& name : names) {
        if (name == "-") {
            inputs.push_back({"standard input", sys::standard_input});
            continue;
        }
        const sys::opened file = sys::open_for_reading(name);
        if (file.fd < 0) {
            print_error(name + ": " + std::strerror(file.error));
            return 1;
        }
        inputs.push_back({name, file.fd});
    }

    renderer render(by_lines);
    for (const input& in : inputs) {
        if (!render_file(in, render)) {
            render.finish();
            return 1;
        }
    }
    render.finish();
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    sys::prepare_process();
    try {
        return run(sys::arguments(argc, argv));
    } catch (const output_failed&) {
        return 1;
    }
}
