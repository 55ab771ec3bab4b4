// quillthorn-translate: the translation engine as a command-line filter.
//
// Reads its files in turn (standard input for none, or for "-") as one text
// and prints the rendering on one line. Input is streamed, one file open at a
// time: memory and open files stay bounded however large the text is and
// however many files hold it.

#include <cerrno>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/translate.h"
#include "engine/translation_dict.h"
#include "engine/utf8.h"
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

// Reads and writes of 32 KiB: small enough to stay in cache while they are
// worked on, and few pages for the system to hand out at a text's start (the
// first touch of a page can cost more than rendering what it holds).
constexpr std::size_t read_size = std::size_t{1} << 15;
constexpr std::size_t write_threshold = std::size_t{1} << 15;

// What stops a run: the text for standard error (empty when there is nothing
// worth saying) and the exit status. Every failure takes this one path, from
// where it is met to main, which prints it.
struct failure {
    std::string message;
    int status = 1;
};

// A failure told in one line: "quillthorn-translate: what".
failure error(std::string_view what, int status = 1) {
    std::string line(program);
    line += ": ";
    line += what;
    line += '\n';
    return {std::move(line), status};
}

// What is wrong, then where to read more: the help itself would bury the
// message.
failure usage_error(std::string_view what) {
    failure usage = error(what, 2);
    usage.message += try_help_text;
    return usage;
}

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

// Writes out to standard output and empties it; throws a failure when it
// cannot.
void write_all(std::string& out) {
    if (!write_fully(sys::standard_output, out)) {
        // A reader that went away is no error of ours to shout about.
        if (errno == EPIPE) throw failure{};
        throw error(std::string("write error: ") + std::strerror(errno));
    }
    out.clear();
}

// Renders either the whole input as one text or each line on its own.
class renderer {
public:
    // The output's room is set aside at once, for four reads (a rendering
    // can be longer than its text, and the writer asks for room ahead):
    // grown by doubling, it would touch each new size's pages afresh.
    explicit renderer(bool by_lines) : by_lines_(by_lines) { out_.reserve(4 * write_threshold); }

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
        if (out_.size() >= write_threshold) write_out();
    }

    void finish() {
        if (!by_lines_ || line_open_) end_line();
        write_out();
    }

private:
    // Once the output has failed, the rest is neither written nor reported
    // again.
    void write_out() {
        if (output_failed_) return;
        try {
            write_all(out_);
        } catch (const failure&) {
            output_failed_ = true;
            throw;
        }
    }

    void end_line() {
        stream_.finish(out_);
        out_ += '\n';
        line_open_ = false;
    }

    bool by_lines_;
    bool line_open_ = false;
    bool output_failed_ = false;
    quillthorn::translation_stream stream_;
    std::string out_;
};

// One named input, open while it is read: "-" is standard input, which stays
// open for the next "-"; any other name is opened here and closed when done.
class input_file {
public:
    explicit input_file(const std::string& name) {
        if (name == "-") {
            name_ = "standard input";
            fd_ = sys::standard_input;
            return;
        }
        const sys::opened file = sys::open_for_reading(name);
        if (file.fd < 0) throw error(name + ": " + std::strerror(file.error));
        name_ = name;
        fd_ = file.fd;
    }
    ~input_file() {
        if (fd_ != sys::standard_input) sys::close_file(fd_);
    }
    input_file(const input_file&) = delete;
    input_file& operator=(const input_file&) = delete;

    const std::string& name() const { return name_; }  // as shown in messages
    int fd() const { return fd_; }

private:
    std::string name_;
    int fd_ = sys::standard_input;
};

// Reads the named inputs in turn into a renderer as one text, which must be
// UTF-8. A character cut by a read, or between one file and the next, is held
// until the bytes after it complete it, so the files read as `cat` would join
// them.
class text_reader {
public:
    // The buffer is left as it is allocated, not zeroed: its pages are then
    // had from the system only as reads fill them, which a short text never
    // does.
    explicit text_reader(renderer& render)
        : render_(render), buffer_(std::make_unique_for_overwrite<char[]>(read_size + 4)) {}

    // Streams one named input. Throws a failure when it cannot be opened or
    // read, or when the text is not UTF-8; the text before the fault has then
    // been fed.
    void read(const std::string& name) {
        const input_file in(name);
        std::size_t read_at = 0;  // file offset of the next byte read
        for (;;) {
            const long long n = sys::read_some(in.fd(), buffer_.get() + pending_, read_size);
            if (n < 0) {
                if (errno == EINTR) continue;
                throw error(in.name() + ": " + std::strerror(errno));
            }
            if (n == 0) return;
            const std::string_view data(buffer_.get(), pending_ + static_cast<std::size_t>(n));
            // Where data[i] came from. The held bytes are the start of one
            // character, which may have begun in an earlier file; a fault
            // found among them can only be at their first byte.
            const auto where = [&](std::size_t i) {
                return i < pending_ ? pending_at_ : position{in.name(), read_at + (i - pending_)};
            };
            const std::size_t bad = quillthorn::find_invalid_utf8(data);
            std::size_t valid = data.size();
            if (bad != std::string_view::npos) {
                if (!quillthorn::is_incomplete_tail(data, bad)) {
                    render_.feed(data.substr(0, bad));
                    throw invalid_utf8(where(bad));
                }
                valid = bad;  // wait for the rest of the character
            }
            render_.feed(data.substr(0, valid));
            if (valid < data.size()) pending_at_ = where(valid);
            read_at += static_cast<std::size_t>(n);
            pending_ = data.size() - valid;
            std::memmove(buffer_.get(), buffer_.get() + valid, pending_);
        }
    }

    // Ends the text: a character still cut there is never completed.
    void finish() const {
        if (pending_ != 0) throw invalid_utf8(pending_at_);
    }

private:
    struct position {
        std::string name;  // as shown in messages
        std::size_t offset = 0;
    };

    static failure invalid_utf8(const position& at) {
        return error(at.name + ": invalid UTF-8 at byte offset " + std::to_string(at.offset));
    }

    renderer& render_;
    std::unique_ptr<char[]> buffer_;  // read_size bytes after the held ones
    std::size_t pending_ = 0;   // bytes held at the buffer's start
    position pending_at_;       // where the first of them came from
};

// Renders the named inputs in turn as one text. A file that cannot be read
// stops the run where it is met, as a byte that is not UTF-8 does: the text
// before it is rendered in full, and nothing is written for the file itself.
void render_files(const std::vector<std::string>& names, bool by_lines) {
    renderer render(by_lines);
    text_reader reader(render);
    try {
        for (const std::string& name : names) reader.read(name);
        reader.finish();
    } catch (failure& stop) {
        // The input's fault is told first; failing to write what came before
        // it as well is told after it.
        try {
            render.finish();
        } catch (const failure& also) {
            stop.message += also.message;
        }
        throw;
    }
    render.finish();
}

void print_table() {
    std::string out;
    for (const auto& row : quillthorn::translation_dict) {
        out += row.key;
        out += '\t';
        out += row.value;
        out += '\n';
    }
    write_all(out);
}

void print_text(std::string_view text) {
    std::string out(text);
    write_all(out);
}

// Does what the arguments ask; returns on success and throws a failure
// otherwise.
void run(const std::vector<std::string>& args) {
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
            throw usage_error("unknown option '" + arg + "'");
        } else {
            names.emplace_back(arg);
        }
    }
    if (table) {
        if (by_lines || !names.empty()) throw usage_error("--table takes no other option and no file");
        return print_table();
    }
    if (names.empty()) names.emplace_back("-");
    render_files(names, by_lines);
}

}  // namespace

int main(int argc, char** argv) {
    sys::prepare_process();
    try {
        run(sys::arguments(argc, argv));
        return 0;
    } catch (const failure& stop) {
        // Best effort: there is nowhere left to report a failure to write
        // the message.
        [[maybe_unused]] const bool written = write_fully(sys::standard_error, stop.message);
        return stop.status;
    }
}
