#pragma once
// The phrase pass, fast form, with what it tells about keys that could join
// a text to its neighbours (internal to the engine).

#include <bitset>
#include <optional>
#include <string>
#include <string_view>

namespace quillthorn::detail {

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
// left one's ends meet the right one's starts.
[[nodiscard]] inline bool may_join(const key_parts& left, const key_parts& right) noexcept {
    return (left.ends & right.starts).any();
}

// The phrase pass over a text, with the key parts it ends and starts with;
// the text equals phrase_pass_reference(text) (engine/reference.h). Texts one
// space apart whose parts cannot join (may_join is false) are rewritten
// apart: the pass over "left right" gives the passes over "left" and
// "right", joined by a space.
// Example: apply_phrases_with_parts("thank").text == "thank", with an end
// part for the space of "thank you"; apply_phrases_with_parts("sad").text ==
// "griefful", with no part.
struct phrased_text {
    std::string text;
    key_parts parts;
};
[[nodiscard]] phrased_text apply_phrases_with_parts(std::string_view text);

// The phrase pass's shortcut for a text in which no key occurs, as in most
// words: the pass leaves such a text as it is, and these are its key parts
// (those of apply_phrases_with_parts). nullopt when a key occurs.
// Example: key_parts_if_no_key("thank") has an end part for "thank you";
// key_parts_if_no_key("sad") is nullopt.
[[nodiscard]] std::optional<key_parts> key_parts_if_no_key(std::string_view text);

}  // namespace quillthorn::detail
