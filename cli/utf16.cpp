#include "cli/utf16.h"

namespace quillthorn::cli {

namespace {

constexpr char32_t high_first = 0xD800;
constexpr char32_t low_first = 0xDC00;
constexpr char32_t low_last = 0xDFFF;

// The unit whose two bytes start at p.
template <byte_order order>
char32_t unit_at(const unsigned char* p) noexcept {
    return order == byte_order::little_endian ? char32_t{p[0]} | char32_t{p[1]} << 8
                                              : char32_t{p[0]} << 8 | char32_t{p[1]};
}

bool is_high_surrogate(char32_t unit) noexcept { return unit >= high_first && unit < low_first; }
bool is_low_surrogate(char32_t unit) noexcept { return unit >= low_first && unit <= low_last; }

// Writes c's UTF-8 form at out; returns the end of what it wrote.
char* put_utf8(char32_t c, char* out) noexcept {
    const auto byte = [](char32_t bits) { return static_cast<char>(static_cast<unsigned char>(bits)); };
    if (c < 0x80) {
        *out++ = byte(c);
    } else if (c < 0x800) {
        *out++ = byte(0xC0 | c >> 6);
        *out++ = byte(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        *out++ = byte(0xE0 | c >> 12);
        *out++ = byte(0x80 | (c >> 6 & 0x3F));
        *out++ = byte(0x80 | (c & 0x3F));
    } else {
        *out++ = byte(0xF0 | c >> 18);
        *out++ = byte(0x80 | (c >> 12 & 0x3F));
        *out++ = byte(0x80 | (c >> 6 & 0x3F));
        *out++ = byte(0x80 | (c & 0x3F));
    }
    return out;
}

// The loop of append_utf16_as_utf8, written for one byte order so that the
// order is no test inside it.
template <byte_order order>
std::size_t convert(std::string_view bytes, std::string& out) {
    const auto* in = reinterpret_cast<const unsigned char*>(bytes.data());
    const std::size_t size = bytes.size();
    // A unit of two bytes takes at most three in UTF-8, a pair of four bytes
    // four: room for the worst case is taken at once, and given back after.
    const std::size_t start = out.size();
    out.resize(start + size / 2 * 3);
    char* const first = out.data() + start;
    char* next = first;
    std::size_t pos = 0;
    while (pos + 2 <= size) {
        const char32_t unit = unit_at<order>(in + pos);
        if (unit < 0x80) {
            // Text that is mostly ASCII, the usual case, takes this branch.
            *next++ = static_cast<char>(unit);
            pos += 2;
        } else if (!is_high_surrogate(unit) && !is_low_surrogate(unit)) {
            next = put_utf8(unit, next);
            pos += 2;
        } else if (is_high_surrogate(unit) && pos + 4 <= size && is_low_surrogate(unit_at<order>(in + pos + 2))) {
            const char32_t low = unit_at<order>(in + pos + 2);
            next = put_utf8(0x10000 + ((unit - high_first) << 10) + (low - low_first), next);
            pos += 4;
        } else {
            break;  // a surrogate out of its pair, or a high one cut short
        }
    }
    out.resize(start + static_cast<std::size_t>(next - first));
    return pos;
}

}  // namespace

std::optional<byte_order> utf16_byte_order(std::string_view text) noexcept {
    if (text.starts_with("\xFF\xFE")) return byte_order::little_endian;
    if (text.starts_with("\xFE\xFF")) return byte_order::big_endian;
    return std::nullopt;
}

std::size_t append_utf16_as_utf8(std::string_view bytes, byte_order order, std::string& out) {
    return order == byte_order::little_endian ? convert<byte_order::little_endian>(bytes, out)
                                              : convert<byte_order::big_endian>(bytes, out);
}

bool is_incomplete_utf16_tail(std::string_view bytes, std::size_t pos, byte_order order) noexcept {
    if (pos >= bytes.size()) return false;
    const std::size_t rest = bytes.size() - pos;
    if (rest == 1) return true;
    const auto* in = reinterpret_cast<const unsigned char*>(bytes.data()) + pos;
    const char32_t unit = order == byte_order::little_endian ? unit_at<byte_order::little_endian>(in)
                                                             : unit_at<byte_order::big_endian>(in);
    if (!is_high_surrogate(unit)) return false;
    if (rest == 2) return true;
    if (rest > 3) return false;
    // One byte of the partner: big-endian, it is the one that tells whether
    // the unit is a low surrogate; little-endian, the one after it does.
    return order == byte_order::little_endian || (in[2] >= (low_first >> 8) && in[2] <= (low_last >> 8));
}

}  // namespace quillthorn::cli
