#pragma once
// The first rendering of a word (internal to the engine): the four passes
// over one word, or over a group of words one space apart, as the stream
// makes it for what it has not met before.

#include <cstddef>
#include <string>
#include <string_view>

#include "engine/phrase_pass.h"

namespace quillthorn::detail {

// Example:
//   word_renderer renderer;
//   renderer.render("you're").text == "thou art"
//   renderer.render("thank").parts.ends.any()           // "thank you" may join it
//   renderer.render_in_one_pass("Castle").text.data()   // the argument's: given back as it is
class word_renderer {
public:
    struct rendering {
        std::string_view text;
        key_parts parts;
    };

    // Renders words (word bytes, and single spaces between words) as the
    // four passes do: the contraction pass, the phrase pass with the key
    // parts at both ends, then the word pass and the rejoin step. The result
    // lasts until the next call, and while words does (a word given back as
    // it is comes back as words itself).
    const rendering& render(std::string_view words);

    // render(words), the quick way for what the stream meets most: a short
    // word (of at most short_word bytes) that holds no key. One pass over
    // its bytes takes the phrase
    // pass's tests (key_scan, engine/phrase_pass.h) and gathers the word
    // pass's (ascii_word, engine/word_pass.h): whether a key lies in it,
    // what could join it to a neighbour, its case, and its lower-case form.
    const rendering& render_in_one_pass(std::string_view words);
    static constexpr std::size_t short_word = 16;

private:
    // The rendering of words that hold a key: the four passes in full.
    const rendering& render_with_keys(std::string_view words);

    // The phrase pass's tables, fetched at the first word that takes the
    // one pass (a text may hold none, and then builds no automaton).
    const phrase_tables::tables* tables_ = nullptr;
    std::string contracted_;
    std::string phrased_;
    std::string tokens_;
    rendering rendered_;
};

}  // namespace quillthorn::detail
