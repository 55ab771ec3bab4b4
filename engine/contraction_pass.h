#pragma once
// The contraction pass over one piece (internal to the engine).

#include <string>
#include <string_view>

namespace quillthorn::detail {

// Expands the whole-word forms of the contraction list (contraction_forms in
// engine/translation_dict.h) in a piece, a run of piece bytes. `word_before`
// and `word_after` tell whether the characters just outside the piece are
// word characters. Appends the rewritten piece to out.
// Example: "I'd've done" (nothing around it) gives "I would've done".
void apply_contractions(std::string_view piece, bool word_before, bool word_after, std::string& out);

}  // namespace quillthorn::detail
