#include "engine/word_pass.h"

#include <algorithm>
#include <optional>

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

    // The next token; false at the end of the text. (The shape and the
    // place are gathered in locals, which can stay in registers.)
    bool next(token& found) {
        std::size_t pos = pos_;
        while (pos < text_.size()) {
            const unicode::decoded_char d = unicode::decode_utf8_fast(text_, pos);
            const std::uint8_t flags = unicode::char_flags(d.code_point);
            const std::size_t begin = pos;
            pos += d.length;
            if ((flags & unicode::char_flag::word) != 0) {
                word_shape shape;
                shape.add(flags);
                while (pos < text_.size()) {
                    const unicode::decoded_char more = unicode::decode_utf8_fast(text_, pos);
                    const std::uint8_t more_flags = unicode::char_flags(more.code_point);
                    if ((more_flags & unicode::char_flag::word) == 0) break;
                    shape.add(more_flags);
                    pos += more.length;
                }
                pos_ = pos;
                found = {text_.substr(begin, pos - begin), shape};
                return true;
            }
            if (d.code_point < 0x80 && alphabet::is_mark(static_cast<char>(d.code_point))) {
                pos_ = pos;
                found = {text_.substr(begin, 1), word_shape{}};
                return true;
            }
        }
        pos_ = pos;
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

// The word pass on text where it is one word of ASCII letters, of at most
// 64: text itself where the word pass gives it back as it is (in no row, and
// given its own case back), else its rendering appended to out; nullopt for
// any other text. For a word of ASCII letters, lower case is one bit of each
// byte, every table value a lower-case word can reach is ASCII lower case,
// and a Title or UPPER word is given its own case back.
std::optional<std::string_view> render_ascii_word(std::string_view text, std::string& out) {
    namespace byte_class = alphabet::byte_class;
    constexpr std::size_t longest = 64;  // longer words go the general way
    if (text.empty() || text.size() > longest) return std::nullopt;
    char lower[longest];
    case_pattern pattern;
    std::uint8_t seen = 0;  // the byte classes of the letters
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        const std::uint8_t classes = byte_class::of_byte[static_cast<unsigned char>(c)];
        if ((classes & byte_class::ascii_letter) == 0) return std::nullopt;
        seen |= classes;
        pattern.add_byte(c);
        lower[i] = alphabet::letter_small_form(c);
    }
    const std::string_view lowered(lower, text.size());
    const int row = find_translation_row(lowered);
    const word_case kind = pattern.kind();
    if (row < 0 && (kind != word_case::other || (seen & byte_class::ascii_capital) == 0)) return text;
    const std::size_t start = out.size();
    append_in_case(kind, row < 0 ? lowered : translation_dict[static_cast<std::size_t>(row)].value, true, out);
    return std::string_view(out).substr(start);
}

// The word pass on one token: a word of letters is translated, every other
// token kept as it is.
void append_token_rendering(const tokeniser::token& token, std::string& out) {
    if (token.shape.renders_as_itself(token.text.size())) {
        out += token.text;
    } else if (!append_ascii_word(token.text, out)) {
        out += translate_word(token.text);
    }
}

}  // namespace

std::string_view render_tokens(std::string_view text, std::string& scratch) {
    scratch.clear();
    // Most words are one token of ASCII letters.
    if (!text.empty() && alphabet::is_ascii_letter(text[0]))
        if (const std::optional<std::string_view> rendered = render_ascii_word(text, scratch)) return *rendered;
    tokeniser tokens(text);
    for (tokeniser::token token; tokens.next(token);) {
        // Most words of other scripts are one token, given back as it is.
        if (token.text.size() == text.size() && token.shape.renders_as_itself(token.text.size())) return text;
        space_before_token(scratch, token.text.front());
        append_token_rendering(token, scratch);
    }
    return scratch;
}

bool append_ascii_word(std::string_view word, std::string& out) {
    const std::optional<std::string_view> rendered = render_ascii_word(word, out);
    if (!rendered) return false;
    if (rendered->data() == word.data()) out += word;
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
