#pragma once
// The built-in vocabulary: 299 rows pairing a modern English key with its
// Early Modern English value. The table is a compile-time constant; nothing
// adds, removes or edits a row while the program runs.

#include <array>
#include <cstddef>
#include <optional>
#include <string_view>

namespace quillthorn {

struct translation_entry {
    std::string_view key;
    std::string_view value;
};

inline constexpr std::size_t translation_dict_size = 299;

// The rows in their fixed order: row N of the table is translation_dict[N - 1].
// The order matters: the phrase pass applies the rows one after another, so a
// walk in any other order gives other renderings.
//
// Every key and value is non-empty and made only of ASCII letters, the space,
// the apostrophe and the question mark. Keys are unique and case-sensitive.
//
// Example: translation_dict[0] is {"you", "thou"}; translation_dict[298] is
// {"truth", "verity"}.
extern const std::array<translation_entry, translation_dict_size> translation_dict;

// The contraction list: the forms the contraction pass expands, matched
// case-sensitively as whole words. Each is the key of a row, whose value the
// pass writes; the table's other apostrophe rows ("they've", "I'd've") are
// not on the list, and only the phrase pass reaches them.
// Example: contraction_forms[2] is "can't", the key of row 114.
inline constexpr std::array<std::string_view, 29> contraction_forms{
    "isn't",  "wasn't", "can't", "don't",  "doesn't", "won't",  "aren't", "weren't", "I'd",    "I'll",
    "I'm",    "I've",   "you'd", "you'll", "you're",  "you've", "he'd",   "he'll",   "he's",   "she'd",
    "she'll", "she's",  "we'd",  "we'll",  "we're",   "we've",  "they'd", "they'll", "they're"};

// Exact, case-sensitive lookup in constant time. Returns the value of the row
// whose key is exactly `key`, or nullopt when there is none.
//
// Example: lookup_translation("hello") == "hail", while
// lookup_translation("Hello") has no value.
[[nodiscard]] std::optional<std::string_view> lookup_translation(std::string_view key) noexcept;

// The 0-based index into translation_dict of the row whose key is `key`, or -1.
[[nodiscard]] int find_translation_row(std::string_view key) noexcept;

}  // namespace quillthorn
