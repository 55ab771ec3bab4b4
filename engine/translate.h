#pragma once
// The translation engine's entry points. No dependence on any windowing
// toolkit; text is UTF-8 in and UTF-8 out.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "engine/passes.h"
#include "engine/string_cache.h"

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
// only what it cannot render yet, up to the next separator (any character but
// letters, digits, the apostrophe and the question mark) or, in a long run of
// words, the next space that no key can cross. Only an endless word, or an
// endless run of words that might each join the next through a key with a
// space ("Good Good Good ..."), makes it hold more.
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
    struct word_renderings;
    struct piece_unit;

    // Scanning: pieces (runs of letters, spaces, apostrophes and question
    // marks) and the characters between them.
    std::size_t process(std::string_view text, bool at_end, std::string& out);
    void add_piece(std::string_view piece, bool word_after, std::string& out);
    std::size_t add_long_piece_prefix(std::string_view piece, std::size_t searched, std::string& out);
    void add_piece_whole(std::string_view piece, bool word_before, bool word_after, std::string& out);
    std::size_t add_piece_by_words(std::string_view piece, bool word_before, bool word_after, bool free_end,
                                   std::string& out);
    piece_unit make_unit(std::string_view piece, std::size_t begin, std::size_t end, bool word_before, bool word_after,
                         bool merged);

    // The word cache.
    bool look_up_word(std::string_view word, detail::word_cache::entry& rendered);
    bool render_word(std::string_view word, std::uint64_t hash, detail::word_cache::entry& rendered);
    void trim_caches_now_and_then();

    // Tokens and output.
    void add_piece_output(std::string_view phrased, std::string& out);
    void end_token(std::string& out);
    void write_token(std::string_view token, std::string& out);
    void write_word(std::string_view word, std::string& out);

    static constexpr std::size_t long_piece = std::size_t{1} << 16;  // rendered in prefixes before it ends

    std::string carry_;              // unprocessed tail: an unfinished piece or character
    std::size_t carry_scanned_ = 0;  // leading carry_ bytes known to be piece bytes
    std::size_t spaceless_ = 0;      // leading carry_ bytes known to hold no space
    std::string token_;              // the word token being gathered
    bool token_letters_only_ = true;
    bool previous_is_word_ = false;  // of the last character consumed
    bool emitted_ = false;           // a token has been written for this text
    unsigned pieces_since_trim_ = 0;
    const char* readable_end_ = nullptr;  // of the text being processed
    detail::phrase_memo_ptr memo_;
    std::unique_ptr<word_renderings> words_;
};

}  // namespace quillthorn
