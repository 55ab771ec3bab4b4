#include "engine/word_renderer.h"

#include <optional>

#include "engine/contraction_pass.h"
#include "engine/word_pass.h"

namespace quillthorn::detail {

const word_renderer::rendering& word_renderer::render(std::string_view words) {
    // Most words hold no key, and so no contraction form either (each is a
    // key that changes the text): the contraction pass and the phrase pass
    // leave them as they are, and the word pass alone renders them.
    if (const std::optional<key_parts> parts = key_parts_if_no_key(words)) {
        rendered_ = {render_tokens(words, tokens_), *parts};
        return rendered_;
    }
    contracted_.clear();
    apply_contractions(words, contracted_);
    phrased_text phrased = apply_phrases_with_parts(contracted_);
    phrased_ = std::move(phrased.text);
    rendered_ = {render_tokens(phrased_, tokens_), phrased.parts};
    return rendered_;
}

}  // namespace quillthorn::detail
