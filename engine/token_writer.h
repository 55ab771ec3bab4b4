#pragma once
// The rejoin step's spacing (internal to the engine): one space between
// neighbouring tokens, none before a mark; as the word pass writes the tokens
// of a word or group, and as the stream writes renderings out.

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#include "engine/alphabet.h"
#include "engine/bytes.h"

namespace quillthorn::detail {

// Whether a space goes before a token, or a rendering of tokens, that starts
// with first: after another token, unless it starts with a mark, which is
// glued to the token before it.
[[nodiscard]] constexpr bool space_before(bool after_token, char first) noexcept {
    return after_token && !alphabet::is_mark(first);
}

// Appends to out, which holds tokens joined so far, the space that a token
// starting with first needs before it.
inline void space_before_token(std::string& out, char first) {
    if (space_before(!out.empty(), first)) out += ' ';
}

// Appends to the end of a string through a pointer, making room ahead of the
// writes (with room to spare for a padded copy, bytes::padded_copy_width). It
// writes one text's tokens, to one string after another: attach() a string,
// write, then detach(), which cuts the string back to what was written.
// start_text() begins the next text, whose first token needs no space.
//
// Example, with out empty:
//   token_writer writer;
//   writer.attach(out);
//   writer.write("Hail");
//   writer.write_marks(",", 1);
//   writer.write("my fellow");
//   writer.detach();             // out == "Hail, my fellow"
class token_writer {
public:
    token_writer() = default;
    token_writer(const token_writer&) = delete;
    token_writer& operator=(const token_writer&) = delete;

    void attach(std::string& out) noexcept {
        out_ = &out;
        cursor_ = end_ = out.data() + out.size();
    }
    void detach() {
        out_->resize(written());
        out_ = nullptr;
    }
    void start_text() noexcept { wrote_token_ = false; }

    // A rendering: tokens joined by single spaces (a word's, or a group's).
    // A space parts it from the token before, unless it starts with a mark;
    // an empty one writes nothing.
    void write(std::string_view rendering) {
        if (rendering.empty()) return;
        char* p = space_before(room(rendering.size() + 1), rendering[0]);
        std::memcpy(p, rendering.data(), rendering.size());
        cursor_ = p + rendering.size();
    }

    // The same for a rendering of at most bytes::padded_copy_width bytes,
    // given as that many readable bytes that start with it: they are copied
    // whole.
    void write_short(const char* padded, std::size_t length) {
        if (length == 0) return;
        char* p = space_before(room(1 + bytes::padded_copy_width), padded[0]);
        std::memcpy(p, padded, bytes::padded_copy_width);
        cursor_ = p + length;
    }

    // Marks, glued to the token before them: the bytes of block at the set
    // bits of marks (bit i for block[i]).
    void write_marks(const char* block, std::uint64_t marks) {
        if (marks == 0) return;
        char* p = room(64);
        for (; marks != 0; marks &= marks - 1) *p++ = block[std::countr_zero(marks)];
        cursor_ = p;
        wrote_token_ = true;
    }

private:
    [[nodiscard]] char* space_before(char* p, char first) noexcept {
        if (detail::space_before(wrote_token_, first)) *p++ = ' ';
        wrote_token_ = true;
        return p;
    }

    [[nodiscard]] std::size_t written() const noexcept { return static_cast<std::size_t>(cursor_ - out_->data()); }

    [[nodiscard]] char* room(std::size_t n) {
        if (static_cast<std::size_t>(end_ - cursor_) < n + bytes::padded_copy_width) grow(n + bytes::padded_copy_width);
        return cursor_;
    }

    // The string fills what it grows by with zeros: grow by a little at a
    // time, so that each byte is filled about once.
    void grow(std::size_t n) {
        const std::size_t size = written();
        out_->resize(size + std::max(n, std::size_t{1} << 14));
        cursor_ = out_->data() + size;
        end_ = out_->data() + out_->size();
    }

    std::string* out_ = nullptr;
    char* cursor_ = nullptr;
    char* end_ = nullptr;
    bool wrote_token_ = false;  // a token of this text has been written
};

}  // namespace quillthorn::detail
