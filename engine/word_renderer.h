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

private:
    std::string contracted_;
    std::string phrased_;
    std::string tokens_;
    rendering rendered_;
};

}  // namespace quillthorn::detail
