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
    return render_with_keys(words);
}

// The same steps as render(), with the tests for a key and the word pass's
// gathering in one pass over the bytes, without a branch on them.
const word_renderer::rendering& word_renderer::render_in_one_pass(std::string_view words) {
    if (words.size() > short_word) return render(words);
    if (tables_ == nullptr) tables_ = &phrase_tables::get();
    key_scan keys(*tables_);
    ascii_word word;
    const std::size_t n = words.size();
    for (std::size_t i = 0; i < n; ++i) {
        keys.step(words[i], words[n - 1 - i]);
        word.add(words[i]);
    }
    if (keys.key_seen()) return render_with_keys(words);
    tokens_.clear();
    rendered_ = {word.letters_only() ? word.render(words, tokens_) : render_tokens(words, tokens_), keys.parts()};
    return rendered_;
}

const word_renderer::rendering& word_renderer::render_with_keys(std::string_view words) {
    contracted_.clear();
    apply_contractions(words, contracted_);
    phrased_text phrased = apply_phrases_with_parts(contracted_);
    phrased_ = std::move(phrased.text);
    rendered_ = {render_tokens(phrased_, tokens_), phrased.parts};
    return rendered_;
}

}  // namespace quillthorn::detail
