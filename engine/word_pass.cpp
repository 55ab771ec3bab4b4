#include "engine/word_pass.h"

#include <algorithm>

#include "engine/alphabet.h"
#include "engine/token_writer.h"
#include "engine/translation_dict.h"
#include "engine/unicode_text.h"

namespace quillthorn::detail {
namespace {

// The tokens of a text, from left to right, each with its shape.
class tokeniser {
public:
    struct token {
        std::string_view text;
        word_shape shape;  // nothing added for a mark
    };

    explicit tokeniser(std::string_view text) noexcept : text_(text) {}

    // The next token; false at the end of the text.
    bool next(token& found) {
        while (pos_ < text_.size()) {
            const unicode::decoded_char d = unicode::decode_utf8_fast(text_, pos_);
            const std::uint8_t flags = unicode::char_flags(d.code_point);
            if ((flags & unicode::char_flag::word) != 0) {
                found = {text_.substr(pos_), word_shape{}};
                const std::size_t begin = pos_;
                found.shape.add(d.code_point, flags);
                pos_ += d.length;
                while (pos_ < text_.size()) {
                    const unicode::decoded_char more = unicode::decode_utf8_fast(text_, pos_);
                    const std::uint8_t more_flags = unicode::char_flags(more.code_point);
                    if ((more_flags & unicode::char_flag::word) == 0) break;
                    found.shape.add(more.code_point, more_flags);
                    pos_ += more.length;
                }
                found.text = text_.substr(begin, pos_ - begin);
                return true;
            }
            const std::size_t at = pos_;
            pos_ += d.length;
            if (d.code_point < 0x80 && alphabet::is_mark(static_cast<char>(d.code_point))) {
                found = {text_.substr(at, 1), word_shape{}};
                return true;
            }
        }
        return false;
    }

private:
    std::string_view text_;
    std::size_t pos_ = 0;
};

[[nodiscard]] bool is_ascii(std::string_view text) noexcept {
    return std::all_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

// The case rule's last step for a text that may hold characters outside
// ASCII: ICU's full mappings.
void append_in_case_mapped(word_case pattern, std::string_view translated, std::string& out) {
    if (pattern == word_case::title) {
        out += unicode::capitalize(translated);
    } else {
        out += unicode::to_upper(translated);
    }
}

// The case rule's last step: the translated word, in the case the word's
// pattern gives it. ICU maps ASCII letters as the ASCII forms below do, so a
// text known to be ASCII skips it.
inline void append_in_case(word_case pattern, std::string_view translated, bool known_ascii, std::string& out) {
    if (pattern == word_case::other) {
        out += translated;
        return;
    }
    if (!known_ascii && !is_ascii(translated)) {
        append_in_case_mapped(pattern, translated, out);
        return;
    }
    const std::size_t start = out.size();
    out += translated;
    if (pattern == word_case::title) {
        out[start] = alphabet::ascii_upper(out[start]);
    } else {
        std::transform(out.begin() + static_cast<std::ptrdiff_t>(start), out.end(),
                       out.begin() + static_cast<std::ptrdiff_t>(start), alphabet::ascii_upper);
    }
}

// The word pass on one token: a word of letters is translated, every other
// token kept as it is.
void append_token_rendering(const tokeniser::token& token, std::string& out) {
    if (token.shape.renders_as_itself()) {
        out += token.text;
    } else if (!append_ascii_word(token.text, out)) {
        out += translate_word(token.text);
    }
}

}  // namespace

std::string_view render_tokens(std::string_view text, std::string& scratch) {
    scratch.clear();
    // Most words are one token of ASCII letters.
    if (!text.empty() && alphabet::is_ascii_letter(text[0]) && append_ascii_word(text, scratch)) return scratch;
    tokeniser tokens(text);
    for (tokeniser::token token; tokens.next(token);) {
        // Most words of other scripts are one token, given back as it is.
        if (token.text.size() == text.size() && token.shape.renders_as_itself()) return text;
        space_before_token(scratch, token.text.front());
        append_token_rendering(token, scratch);
    }
    return scratch;
}

// For a word of ASCII letters, lower case is one bit of each byte, and every
// table value a lower-case word can reach is ASCII lower case.
bool append_ascii_word(std::string_view word, std::string& out) {
    constexpr std::size_t longest = 64;  // longer words go the general way
    if (word.empty() || word.size() > longest) return false;
    char lower[longest];
    case_pattern pattern;
    for (std::size_t i = 0; i < word.size(); ++i) {
        const char c = word[i];
        if (!alphabet::is_ascii_letter(c)) return false;
        pattern.add_byte(c);
        lower[i] = alphabet::ascii_lower(c);
    }
    const std::string_view lowered(lower, word.size());
    append_in_case(pattern.kind(), lookup_translation(lowered).value_or(lowered), true, out);
    return true;
}

std::string translate_word(std::string_view word) {
    case_pattern pattern;
    for (std::size_t pos = 0; pos < word.size();) {
        const unicode::decoded_char d = unicode::decode_utf8_fast(word, pos);
        pattern.add_char(unicode::char_flags(d.code_point));
        pos += d.length;
    }
    const std::string lower = unicode::to_lower(word);
    std::string out;
    append_in_case(pattern.kind(), lookup_translation(lower).value_or(lower), false, out);
    return out;
}

}  // namespace quillthorn::detail
