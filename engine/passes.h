#pragma once
// The four passes of the rewrite, as the pipeline and the tests see them
// (internal to the engine).
//
// A "piece" is a maximal run of the characters that keys and values are made
// of: ASCII letters, the space, the apostrophe and the question mark. Every
// occurrence of a contraction form or a table key lies inside one piece, and
// every replacement is made of those characters too, so the contraction and
// phrase passes rewrite each piece on its own.

#include <bitset>
#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

#include "engine/byte_scan.h"

namespace quillthorn::detail {

// Contraction pass over one piece. `word_before` and `word_after` tell
// whether the characters just outside the piece are word characters.
// Appends the rewritten piece to out.
// Example: "I'd've done" (nothing around it) gives "I would've done".
void apply_contractions(std::string_view piece, bool word_before, bool word_after, std::string& out);

// Phrase pass, the straightforward form: one scan of the whole text per row,
// in row order. This is the definition the fast form is tested against.
// Example: phrase_pass_reference("sad") == "griefful".
[[nodiscard]] std::string phrase_pass_reference(std::string_view text);

// Remembers the phrase pass's result for the words and word groups it has
// seen, so that a long text costs about one hash lookup per word.
class phrase_memo;

struct phrase_memo_deleter {
    void operator()(phrase_memo* memo) const noexcept;
};
using phrase_memo_ptr = std::unique_ptr<phrase_memo, phrase_memo_deleter>;

[[nodiscard]] phrase_memo_ptr make_phrase_memo();

// Phrase pass over one piece; the result equals phrase_pass_reference(piece).
// Appends it to out.
void apply_phrases(std::string_view piece, phrase_memo& memo, std::string& out);

// Sets of key parts: bit i stands for the i-th space, in row order, of the
// keys that hold a space (102 of them).
using key_part_set = std::bitset<128>;

// How a unit of text could join a neighbour through a key that holds a space:
// `ends` marks each such space whose left part the unit ends with while the
// key's row is still to come, `starts` likewise for right parts.
struct key_parts {
    key_part_set ends;
    key_part_set starts;
};

// Two neighbouring units, one space apart, can be rewritten apart unless the
// left one's ends meet the right one's starts. nullptr stands for no parts.
[[nodiscard]] inline bool may_join(const key_parts* left, const key_parts* right) noexcept {
    return left != nullptr && right != nullptr && (left->ends & right->starts).any();
}

// The phrase pass over a text that is rewritten on its own (a word, or words
// one space apart), with the key parts it ends and starts with.
struct phrased_text {
    std::string text;
    key_parts parts;
};
[[nodiscard]] phrased_text apply_phrases_with_parts(std::string_view text);

// Forgets the memo's contents once it has grown large.
void trim_phrase_memo(phrase_memo& memo);

// The exact phrase pass for a short text without memo: scans only for the
// rows whose keys still occur, in row order.
[[nodiscard]] std::string apply_phrases_direct(std::string_view text);

// Word pass for one word token made only of letters (well-formed UTF-8):
// looks the lower-cased word up and restores its case pattern. This is the
// general form, through ICU for every word.
// Example: translate_word("Hello") == "Hail"; translate_word("iPhone") == "iphone".
[[nodiscard]] std::string translate_word(std::string_view word);

// Appends translate_word(word) to out, without ICU or allocation for words of
// ASCII letters and for the words that unicode::word_shape shows come back
// unchanged.
void append_translated_word(std::string_view word, std::string& out);

// The whole rendering made the straightforward way: each pass over the whole
// text, one after another, with the phrase pass's 299 scans. The engine's
// optimised path must always agree with it.
[[nodiscard]] std::string reference_translate(std::string_view text);

}  // namespace quillthorn::detail
