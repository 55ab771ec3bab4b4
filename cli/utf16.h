#pragma once
// Reading UTF-16, for the filter: a file (or standard input) that starts with
// a UTF-16 byte order mark, as Windows programs save "Unicode" text, is read
// as UTF-16 and handed to the engine as the UTF-8 that it stands for. The
// units are read in the mark's byte order, whatever the machine's own.
// Well-formed means that every surrogate is in a pair, high then low; any
// other unit, noncharacters and NUL included, is a character like any other.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace quillthorn::cli {

enum class byte_order { little_endian, big_endian };

// The length of a UTF-16 byte order mark, in bytes.
inline constexpr std::size_t byte_order_mark_size = 2;

// The byte order that the byte order mark at the start of text gives (FF FE:
// little-endian, FE FF: big-endian), or nothing when text starts with none;
// UTF-8's own mark (EF BB BF) is none of them.
// Example: utf16_byte_order("\xFF\xFEh") == byte_order::little_endian;
//          utf16_byte_order("\xFF") and utf16_byte_order("hi") are empty.
[[nodiscard]] std::optional<byte_order> utf16_byte_order(std::string_view text) noexcept;

// Appends to out the UTF-8 form of the UTF-16 units in bytes, up to the end
// of bytes or to the first unit that is ill-formed or cut short by that end,
// and returns how many bytes it took (an even number). Where it stopped short
// of the end, is_incomplete_utf16_tail tells whether more bytes could still
// complete what is left.
// Example (little-endian): for "h\0\x3D\xD8\x00\xDE" (h, U+1F600) it returns
// 6 and appends "h\xF0\x9F\x98\x80"; for "h\0\x3D\xD8" it returns 2, the high
// surrogate waiting for its partner.
[[nodiscard]] std::size_t append_utf16_as_utf8(std::string_view bytes, byte_order order, std::string& out);

// True when the bytes from pos to the end of bytes are the start of a unit or
// a pair that more bytes could still make well-formed (one byte, a high
// surrogate, or a high surrogate and a byte that may begin its partner), so
// that a reader should wait for them before calling the text ill-formed.
// Example (little-endian): is_incomplete_utf16_tail("h\0\x3D\xD8", 2) is
// true; is_incomplete_utf16_tail("h\0\x00\xDE", 2), a low surrogate alone,
// is false.
[[nodiscard]] bool is_incomplete_utf16_tail(std::string_view bytes, std::size_t pos, byte_order order) noexcept;

}  // namespace quillthorn::cli
