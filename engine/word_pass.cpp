#include <array>

#include "engine/word_pass.h"
#include "engine/alphabet.h"
#include "engine/translation_dict.h"
#include "engine/unicode_text.h"

namespace quillthorn::detail {
namespace {

constexpr char ascii_lower(char c) noexcept { return is_ascii_capital(c) ? static_cast<char>(c + 32) : c; }
constexpr char ascii_upper(char c) noexcept { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 32) : c; }

bool renders_as_itself(std::string_view word) {
    word_shape shape;
    for (std::size_t pos = 0; pos < word.size();) {
        const unicode::decoded_char d = unicode::decode_utf8_fast(word, pos);
        shape.add(d.code_point, unicode::char_flags(d.code_point));
        pos += d.length;
    }
    return shape.renders_as_itself();
}

}  // namespace

// For a word of ASCII letters the case rules reduce to: title-cased is a
// capital followed by small letters only; upper-cased is capitals only; and
// every table value a lower-case word can reach is ASCII lower case.
bool append_ascii_word(std::string_view word, std::string& out) {
    constexpr std::size_t longest = 64;  // longer words go the general way
    if (word.empty() || word.size() > longest) return false;
    char lower[longest];
    std::size_t capitals = 0;
    for (std::size_t i = 0; i < word.size(); ++i) {
        const char c = word[i];
        if (!alphabet::is_ascii_letter(c)) return false;
        capitals += is_ascii_capital(c) ? 1 : 0;
        lower[i] = ascii_lower(c);
    }
    const std::string_view lowered(lower, word.size());
    const std::string_view translated = lookup_translation(lowered).value_or(lowered);
    const std::size_t start = out.size();
    out.append(translated);
    if (capitals == 0) return true;
    if (capitals == 1 && is_ascii_capital(word[0])) {
        out[start] = ascii_upper(out[start]);
    } else if (capitals == word.size()) {
        for (std::size_t i = start; i < out.size(); ++i) out[i] = ascii_upper(out[i]);
    }
    return true;
}

// In those three patterns the word pass restores the case as it was, and a
// word that is no key comes back from the table as it went in.
bool ascii_word_shape::is_no_key(std::string_view lower) noexcept { return find_translation_row(lower) < 0; }

std::string translate_word(std::string_view word) {
    std::string lower = unicode::to_lower(word);
    const auto value = lookup_translation(lower);
    const std::string translated = value ? std::string(*value) : std::move(lower);
    if (unicode::is_title_cased(word)) return unicode::capitalize(translated);
    if (unicode::is_upper_cased(word)) return unicode::to_upper(translated);
    return translated;
}

void append_translated_word(std::string_view word, std::string& out) {
    if (append_ascii_word(word, out)) return;
    // Most words of other scripts come back as they are; ICU maps the rest.
    if (renders_as_itself(word)) {
        out += word;
    } else {
        out += translate_word(word);
    }
}

}  // namespace quillthorn::detail
