#pragma once
// The contraction pass (internal to the engine).

#include <string>
#include <string_view>

namespace quillthorn::detail {

// Expands each whole-word occurrence of a form of the contraction list
// (contraction_forms in engine/translation_dict.h) in text, from the left,
// into its row's value, and appends the result to out. An occurrence counts
// where no word character stands right before or right after it; the
// inserted text is not searched again.
// Example: "I'd've done" gives "I would've done"; "xcan't" stays as it is.
void apply_contractions(std::string_view text, std::string& out);

}  // namespace quillthorn::detail
