#include "cli/text_reader.h"

#include <cerrno>
#include <cstring>
#include <optional>
#include <string_view>
#include <utility>

#include "cli/platform.h"
#include "cli/utf16.h"
#include "engine/utf8.h"

namespace quillthorn::cli {

namespace {

// Reads of 32 KiB, as the renderer's writes are, for the same reasons: they
// stay in cache while they are worked on, and a short text leaves most of
// the buffer's pages untouched.
constexpr std::size_t read_size = std::size_t{1} << 15;

// The buffer holds what is left of a character cut by a read (at most three
// bytes, for UTF-8 and UTF-16 alike), one byte of a file whose byte order
// mark is still to be judged, and a read.
constexpr std::size_t most_held = 3;
constexpr std::size_t buffer_size = most_held + 1 + read_size;

// One named input, open while it is read: "-" is standard input, which is
// left open; any other name is opened here and closed when done.
class input_file {
public:
    input_file() = default;
    ~input_file() {
        if (owned_) close_file(fd_);
    }
    input_file(const input_file&) = delete;
    input_file& operator=(const input_file&) = delete;

    outcome open(const std::string& name) {
        if (name == "-") {
            name_ = "standard input";
            return {};
        }
        const opened file = open_for_reading(name);
        if (file.fd < 0) return failure(name + ": " + std::strerror(file.error));
        name_ = name;
        fd_ = file.fd;
        owned_ = true;
        return {};
    }

    const std::string& name() const { return name_; }  // as shown in messages
    int fd() const { return fd_; }

private:
    std::string name_;
    int fd_ = standard_input;
    bool owned_ = false;
};

// The part of a read that holds whole characters, and how the rest ends.
struct scan {
    std::string_view text;  // those characters, as UTF-8, for the renderer
    std::size_t whole = 0;  // how many bytes of the read they took
    bool faulty = false;    // the rest starts with an ill-formed character; else with one still cut
};

scan scan_utf8(std::string_view data) {
    const std::size_t bad = find_invalid_utf8(data);
    if (bad == std::string_view::npos) return {data, data.size(), false};
    return {data.substr(0, bad), bad, !is_incomplete_tail(data, bad)};
}

scan scan_utf16(std::string_view data, byte_order order, std::string& decoded) {
    decoded.clear();
    const std::size_t whole = append_utf16_as_utf8(data, order, decoded);
    return {decoded, whole, whole < data.size() && !is_incomplete_utf16_tail(data, whole, order)};
}

}  // namespace

text_reader::text_reader(renderer& render)
    // The buffer is left as it is allocated, not zeroed: its pages are then
    // had from the system only as reads fill them, which a short text never
    // does.
    : render_(render), buffer_(std::make_unique_for_overwrite<char[]>(buffer_size)) {}

outcome text_reader::read(const std::string& name) {
    input_file in;
    if (outcome opened = in.open(name); !opened.ok()) return opened;
    bool judged = false;              // whether the input's first bytes have been looked at
    std::optional<byte_order> utf16;  // the input's byte order, when it is UTF-16
    std::uint64_t read_at = 0;        // the input's offset of the next byte to read
    std::size_t filled = held_;       // bytes in the buffer
    for (;;) {
        const long long n = read_some(in.fd(), buffer_.get() + filled, read_size);
        if (n < 0) {
            if (errno == EINTR) continue;
            return failure(in.name() + ": " + std::strerror(errno));
        }
        if (n == 0 && judged) break;
        filled += static_cast<std::size_t>(n);
        read_at += static_cast<std::uint64_t>(n);

        // Where buffer_[i] came from. The held bytes are the start of one
        // character, which for UTF-8 may have begun in an earlier file; a
        // fault found among them can only be at their first byte.
        const auto where = [&](std::size_t i) {
            return i < held_ ? position{held_at_.name, held_at_.offset + i}
                             : position{in.name(), read_at - (filled - i)};
        };
        std::size_t begin = 0;  // where the text starts in the buffer
        if (!judged) {
            // A byte order mark takes two bytes: wait for them, unless the
            // input ends first.
            if (n != 0 && filled - held_ < byte_order_mark_size) continue;
            judged = true;
            utf16 = utf16_byte_order({buffer_.get() + held_, filled - held_});
            if (utf16) {
                // A UTF-8 character cut at the end of the file before cannot
                // go on in UTF-16.
                if (held_ != 0) return invalid(held_at_, "UTF-8");
                begin = byte_order_mark_size;
            }
        }

        const std::string_view data(buffer_.get() + begin, filled - begin);
        const scan s = utf16 ? scan_utf16(data, *utf16, decoded_) : scan_utf8(data);
        outcome fed = render_.feed(s.text);
        // The input's fault is told first, and failing to write the text
        // before it as well, after it.
        if (s.faulty) return both(invalid(where(begin + s.whole), utf16 ? "UTF-16" : "UTF-8"), std::move(fed));
        if (!fed.ok()) return fed;
        const std::size_t rest = data.size() - s.whole;
        if (rest != 0) held_at_ = where(begin + s.whole);
        held_ = rest;
        std::memmove(buffer_.get(), data.data() + s.whole, held_);
        filled = held_;
        if (n == 0) break;
    }
    if (utf16 && held_ != 0) {
        // A UTF-16 file holds whole characters: what is left is cut short.
        held_ = 0;
        return invalid(held_at_, "UTF-16");
    }
    return {};
}

outcome text_reader::finish() {
    if (held_ == 0) return {};
    held_ = 0;
    return invalid(held_at_, "UTF-8");
}

outcome text_reader::invalid(const position& at, std::string_view form) {
    return failure(at.name + ": invalid " + std::string(form) + " at byte offset " + std::to_string(at.offset));
}

}  // namespace quillthorn::cli
