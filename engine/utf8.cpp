#include "engine/utf8.h"

#include "engine/byte_scan.h"
#include "engine/unicode_text.h"

namespace quillthorn {

using unicode::decode_utf8;
using unicode::decoded_char;
using unicode::invalid_char;

bool is_incomplete_tail(std::string_view text, std::size_t pos) noexcept {
    if (pos >= text.size()) return false;
    // Only C2 to F4 can lead a character; any other byte is ill-formed
    // whatever follows it.
    const auto lead = static_cast<unsigned char>(text[pos]);
    if (lead < 0xC2 || lead > 0xF4) return false;
    // The decoder consumes the maximal subpart of an ill-formed sequence, the
    // longest start of a well-formed character: when that reaches the end,
    // more bytes could still complete it.
    const decoded_char d = decode_utf8(text, pos);
    return d.code_point == invalid_char && pos + d.length == text.size();
}

std::size_t find_invalid_utf8(std::string_view text) noexcept {
    std::size_t pos = 0;
    for (;;) {
        // Long runs are vouched for in blocks; only what the fast scan stops
        // at is decoded one character at a time.
        pos = detail::skip_valid_utf8(text, pos);
        if (pos == text.size()) return std::string_view::npos;
        const decoded_char d = unicode::decode_utf8_fast(text, pos);
        if (d.code_point == invalid_char) return pos;
        pos += d.length;
    }
}

}  // namespace quillthorn
