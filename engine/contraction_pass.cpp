#include "engine/contraction_pass.h"

#include <cstring>
#include <optional>

#include "engine/alphabet.h"
#include "engine/translation_dict.h"
#include "engine/unicode_text.h"

namespace quillthorn::detail {
namespace {

struct character {
    std::size_t length;
    bool is_word_char;
};

character character_at(std::string_view text, std::size_t pos) {
    if (static_cast<unsigned char>(text[pos]) < 0x80) return {1, alphabet::is_ascii_word_char(text[pos])};
    const unicode::decoded_char d = unicode::decode_utf8_fast(text, pos);
    return {d.length, (unicode::char_flags(d.code_point) & unicode::char_flag::word) != 0};
}

// The form that starts at pos and ends where no word character follows it.
std::optional<std::string_view> form_ending_a_word_at(std::string_view text, std::size_t pos) {
    for (const std::string_view form : contraction_forms) {
        if (text.compare(pos, form.size(), form) != 0) continue;
        const std::size_t end = pos + form.size();
        if (end == text.size() || !character_at(text, end).is_word_char) return form;
    }
    return std::nullopt;
}

}  // namespace

void apply_contractions(std::string_view text, std::string& out) {
    // Every form holds an apostrophe; most texts hold none.
    if (std::memchr(text.data(), '\'', text.size()) == nullptr) {
        out.append(text);
        return;
    }
    std::size_t copied = 0;
    bool after_word_char = false;
    for (std::size_t pos = 0; pos < text.size();) {
        // Every form starts with a letter.
        if (!after_word_char && alphabet::is_ascii_letter(text[pos])) {
            if (const std::optional<std::string_view> form = form_ending_a_word_at(text, pos)) {
                out.append(text.substr(copied, pos - copied));
                out.append(*lookup_translation(*form));
                pos += form->size();
                copied = pos;
                after_word_char = true;  // every form ends with a letter
                continue;
            }
        }
        const character c = character_at(text, pos);
        after_word_char = c.is_word_char;
        pos += c.length;
    }
    out.append(text.substr(copied));
}

}  // namespace quillthorn::detail
