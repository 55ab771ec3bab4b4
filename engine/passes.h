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
// in row order. This is the definition apply_phrases_with_parts is tested
// against.
// Example: phrase_pass_reference("sad") == "griefful".
[[nodiscard]] std::string phrase_pass_reference(std::string_view text);

// Sets of key parts: bit i stands for the i-th space, in row order, of the
// keys that hold a space (102 of them).
using key_part_set = std::bitset<128>;

// How a text could join a neighbour through a key that holds a space:
// `ends` marks each such space whose left part the text ends with while the
// key's row is still to come, `starts` likewise for right parts.
struct key_parts {
    key_part_set ends;
    key_part_set starts;
};

// Two neighbouring texts, one space apart, can be rewritten apart unless the
// left one's ends meet the right one's starts. nullptr stands for no parts.
[[nodiscard]] inline bool may_join(const key_parts* left, const key_parts* right) noexcept {
    return left != nullptr && right != nullptr && (left->ends & right->starts).any();
}

// The phrase pass over a text, with the key parts it ends and starts with;
// the text equals phrase_pass_reference(text). Texts one space apart whose
// parts cannot join (may_join is false) are rewritten apart: the pass over
// "left right" gives the passes over "left" and "right", joined by a space.
// Example: apply_phrases_with_parts("thank").text == "thank", with an end
// part for the space of "thank you"; apply_phrases_with_parts("sad").text ==
// "griefful", with no part.
struct phrased_text {
    std::string text;
    key_parts parts;
};
[[nodiscard]] phrased_text apply_phrases_with_parts(std::string_view text);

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
