#include "cli/renderer.h"

#include "cli/output.h"

namespace quillthorn::cli {

namespace {

// Writes of 32 KiB: small enough to stay in cache while they are made, and
// few pages for the system to hand out at a text's start (the first touch of
// a page can cost more than rendering what it holds).
constexpr std::size_t write_threshold = std::size_t{1} << 15;

}  // namespace

// The output's room is set aside at once, for four writes (a rendering can
// be longer than its text, and the writer asks for room ahead): grown by
// doubling, it would touch each new size's pages afresh.
renderer::renderer(bool by_lines) : by_lines_(by_lines) { out_.reserve(4 * write_threshold); }

outcome renderer::feed(std::string_view bytes) {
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
    if (out_.size() < write_threshold) return {};
    return write_out();
}

outcome renderer::finish() {
    if (!by_lines_ || line_open_) end_line();
    return write_out();
}

outcome renderer::write_out() {
    if (output_failed_) return quiet_failure();
    outcome written = write_output(out_);
    out_.clear();
    output_failed_ = !written.ok();
    return written;
}

void renderer::end_line() {
    stream_.finish(out_);
    out_ += '\n';
    line_open_ = false;
}

}  // namespace quillthorn::cli
