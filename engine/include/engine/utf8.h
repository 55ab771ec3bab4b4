#pragma once
// Checking UTF-8, for callers that read text as bytes: the engine takes any
// bytes, but a program that reads files may want to refuse the ill-formed
// ones and say where they are. Well-formed means as Unicode defines it: no
// overlong forms, no surrogates, nothing past U+10FFFF.

#include <cstddef>
#include <string_view>

namespace quillthorn {

// Offset of the first byte of the first ill-formed sequence in text, or
// std::string_view::npos when it is all well-formed. A character cut short
// by the end of text counts as ill-formed: see is_incomplete_tail for text
// read in chunks.
// Example: find_invalid_utf8("caf\xC3\xA9") == npos;
//          find_invalid_utf8("ab\xFF") == 2; find_invalid_utf8("ab\xC3") == 2.
[[nodiscard]] std::size_t find_invalid_utf8(std::string_view text) noexcept;

// True when the bytes from pos to the end of text could still become a
// well-formed character once more bytes arrive (a truncated sequence), so a
// reader should wait for them before calling the text ill-formed.
// Example: is_incomplete_tail("ab\xE6\xBC", 2) is true;
//          is_incomplete_tail("ab\xFF", 2) and is_incomplete_tail("ab\xE6x", 2)
//          are false.
[[nodiscard]] bool is_incomplete_tail(std::string_view text, std::size_t pos) noexcept;

}  // namespace quillthorn
