#pragma once
// The rewrite made the straightforward way (internal to the engine): the
// definition that every shortcut of the engine is tested against.

#include <string>
#include <string_view>

namespace quillthorn::detail {

// The whole rendering: each pass over the whole text, one after another,
// with the phrase pass's 299 scans. translate_to_early_modern_english must
// always agree with it.
// Example: reference_translate("Hello, my friend!") == "Hail, my fellow!".
[[nodiscard]] std::string reference_translate(std::string_view text);

// The phrase pass alone: one scan of the whole text per row, in row order.
// Example: phrase_pass_reference("sad") == "griefful".
[[nodiscard]] std::string phrase_pass_reference(std::string_view text);

}  // namespace quillthorn::detail
