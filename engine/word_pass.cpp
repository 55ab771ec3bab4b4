#include <array>

#include "engine/passes.h"
#include "engine/translation_dict.h"
#include "engine/unicode_text.h"

namespace quillthorn::detail {
namespace {

constexpr char ascii_lower(char c) noexcept { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; }
constexpr char ascii_upper(char c) noexcept { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 32) : c; }
constexpr bool ascii_is_upper(char c) noexcept { return c >= 'A' && c <= 'Z'; }

bool is_ascii(std::string_view text) noexcept {
    for (char c : text)
        if (static_cast<unsigned char>(c) >= 0x80) return false;
    return true;
}

// For a word of ASCII letters the case rules reduce to: title-cased is a
// capital followed by small letters only; upper-cased is capitals only.
std::string translate_ascii_word(std::string_view word) {
    std::string lower(word);
    for (char& c : lower) c = ascii_lower(c);
    std::string result(lookup_translation(lower).value_or(lower));

    bool rest_lower = true;
    bool all_upper = true;
    for (std::size_t i = 0; i < word.size(); ++i) {
        const bool upper = ascii_is_upper(word[i]);
        if (i > 0 && upper) rest_lower = false;
        if (!upper) all_upper = false;
    }
    if (ascii_is_upper(word[0]) && rest_lower) {
        // Table values are ASCII, so capitalising stays in ASCII.
        for (char& c : result) c = ascii_lower(c);
        result[0] = ascii_upper(result[0]);
    } else if (all_upper) {
        for (char& c : result) c = ascii_upper(c);
    }
    return result;
}

}  // namespace

std::string translate_word(std::string_view word) {
    if (word.empty()) return {};
    if (is_ascii(word)) return translate_ascii_word(word);

    std::string lower = unicode::to_lower(word);
    const auto value = lookup_translation(lower);
    const std::string translated = value ? std::string(*value) : std::move(lower);
    if (unicode::is_title_cased(word)) return unicode::capitalize(translated);
    if (unicode::is_upper_cased(word)) return unicode::to_upper(translated);
    return translated;
}

}  // namespace quillthorn::detail
