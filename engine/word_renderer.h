#pragma once
// The first rendering of a word (internal to the engine): the four passes
// over one word, or over a group of words one space apart, as the stream
// makes it for what it has not met before.

#include <string>
#include <string_view>

#include "engine/phrase_pass.h"

namespace quillthorn::detail {

// Example:
//   word_renderer renderer;
//   renderer.render("you're").text == "thou art"
//   renderer.render("thank").parts.ends.any()           // "thank you" may join it
//   renderer.render_word("Castle").text.data() == the argument's data
//   renderer.render_without_keys("2004\u5e74", true) == "2004\u5e74"
class word_renderer {
public:
    struct rendering {
        std::string text;
        key_parts parts;
    };

    // Renders words (word bytes, and single spaces between words) as the
    // four passes do: the contraction pass in each piece, the phrase pass
    // with the key parts at both ends, then the word pass and the rejoin
    // step. The result lasts until the next call.
    const rendering& render(std::string_view words);

    // render(words), the quick way for what the stream meets most: a short
    // word. One pass over its bytes tells the phrase pass's shortcut and
    // the word pass's (key_scan, engine/phrase_pass.h, and ascii_word_shape,
    // engine/word_pass.h): whether a key lies in it, what could join it to
    // a neighbour, and whether the word pass gives it back as it is; most
    // words are then given back as they are, as words itself, with no copy.
    // The result lasts until the next call (and while words does).
    struct word_rendering {
        std::string_view text;
        const key_parts* parts;  // never null
    };
    [[nodiscard]] word_rendering render_word(std::string_view words);

    // The rendering of a word without piece bytes, which no contraction or
    // key can lie in or join to a neighbour: the word pass alone renders it,
    // a token at a time (characters outside ASCII that are no word
    // characters part tokens). Most such words come back as they are; a
    // word of ASCII bytes always does. The result lasts until the next call.
    [[nodiscard]] std::string_view render_without_keys(std::string_view word, bool outside_ascii);

private:
    // The rendering of words that hold a key: the four passes in full.
    void render_with_keys(std::string_view words);

    // The key scan's tables, fetched at the first word (a text may hold none).
    const key_scan::tables* scan_tables_ = nullptr;
    std::string contracted_;
    rendering rendered_;
};

}  // namespace quillthorn::detail
