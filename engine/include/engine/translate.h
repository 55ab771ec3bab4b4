#pragma once
// The translation engine's entry points. No dependence on any windowing
// toolkit; text is UTF-8 in and UTF-8 out.

#include <memory>
#include <string>
#include <string_view>

namespace quillthorn {

// Renders modern English text in the style of Early Modern English.
//
// Four passes, always in this order:
//   1. contractions: whole-word, case-sensitive forms such as "can't" are
//      expanded from the table ("canst not");
//   2. phrases: every row of the table, in row order, replaces every
//      occurrence of its key, with no word boundaries ("is" inside "this");
//   3. words: the text is cut into tokens (runs of word characters, and the
//      marks . , ! ? ;); a token of letters only is looked up lower-cased and
//      given back its capital or upper-case pattern; everything else is
//      dropped;
//   4. rejoin: tokens are joined by single spaces, each mark glued to the
//      token before it.
//
// Pure and total: any input, including the empty text and bytes that are not
// UTF-8 (each ill-formed sequence is dropped like a symbol), gives a result,
// which is always well-formed UTF-8 on a single line.
//
// Example: translate_to_early_modern_english("Hello, my friend! How are you?")
//          == "Hail, my fellow! How art thou?"
[[nodiscard]] std::string translate_to_early_modern_english(std::string_view text);

// The same rendering, made incrementally: feeding a text in chunks of any
// size, cut anywhere (even inside a character), then calling finish, appends
// to `out` exactly translate_to_early_modern_english of the whole text.
// Memory stays bounded whatever the length of the text: the stream holds back
// only the word it cannot see the end of yet (a word here is a run of word
// characters, apostrophes and question marks), together with the words
// before it that a key with a space might still join to it ("How are" before
// "you?"). Only an endless word, or an endless run of words that might each
// join the next ("I am lost'I am lost'I am ..."), makes it hold more.
//
// Example:
//   translation_stream stream;
//   std::string out;
//   stream.feed("Hello, my fri", out);   // out == "Hail,"
//   stream.feed("end!", out);
//   stream.finish(out);                  // out == "Hail, my fellow!"
class translation_stream {
public:
    translation_stream();
    ~translation_stream();
    translation_stream(translation_stream&&) noexcept;
    translation_stream& operator=(translation_stream&&) noexcept;

    // Appends the part of the rendering that no later byte can change.
    void feed(std::string_view bytes, std::string& out);

    // Ends the text and appends the rest of its rendering. The stream then
    // starts a new, independent text.
    void finish(std::string& out);

private:
    struct state;
    std::unique_ptr<state> state_;
};

}  // namespace quillthorn
