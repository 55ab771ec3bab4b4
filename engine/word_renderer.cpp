#include "engine/word_renderer.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <optional>

#include "engine/alphabet.h"
#include "engine/byte_scan.h"
#include "engine/contraction_pass.h"
#include "engine/unicode_text.h"
#include "engine/word_pass.h"

namespace quillthorn::detail {
namespace {

// The character at text[pos] outside ASCII: its length, and whether it is a
// word character (an ill-formed sequence is not).
struct wide_char {
    std::size_t length;
    bool is_word;
    bool is_letter;
};

wide_char wide_char_at(std::string_view text, std::size_t pos) {
    const unicode::decoded_char d = unicode::decode_utf8_fast(text, pos);
    const std::uint8_t flags = unicode::char_flags(d.code_point);
    return {d.length, (flags & unicode::char_flag::word) != 0, (flags & unicode::char_flag::letter) != 0};
}

// The word pass and the rejoin step over text after the phrase pass: tokens
// joined by single spaces, the question mark glued to what comes before it.
void write_tokens(std::string_view phrased, std::string& out) {
    // Most words are one token of ASCII letters.
    if (out.empty() && append_ascii_word(phrased, out)) return;
    std::size_t pos = 0;
    while (pos < phrased.size()) {
        const char c = phrased[pos];
        if (c == '?') {
            out += '?';
            ++pos;
            continue;
        }
        // A token: a run of word characters.
        bool letters_only = true;
        std::size_t end = pos;
        while (end < phrased.size()) {
            const char b = phrased[end];
            if (alphabet::is_ascii_letter(b)) {
                ++end;
            } else if (alphabet::is_ascii_word_char(b)) {
                letters_only = false;
                ++end;
            } else if (static_cast<unsigned char>(b) >= 0x80) {
                const wide_char w = wide_char_at(phrased, end);
                if (!w.is_word) break;
                letters_only = letters_only && w.is_letter;
                end += w.length;
            } else {
                break;
            }
        }
        if (end == pos) {
            // A space, an apostrophe, or a character that is no word
            // character: it only parts tokens.
            pos += static_cast<unsigned char>(c) >= 0x80 ? wide_char_at(phrased, pos).length : 1;
            continue;
        }
        if (!out.empty()) out += ' ';
        const std::string_view token = phrased.substr(pos, end - pos);
        if (letters_only) {
            append_translated_word(token, out);
        } else {
            out += token;
        }
        pos = end;
    }
}

}  // namespace

const word_renderer::rendering& word_renderer::render(std::string_view words) {
    rendered_.text.clear();
    rendered_.parts = {};
    // Most words hold no key, and so no contraction form either (each is a
    // key that changes the text): the contraction pass and the phrase pass
    // leave them as they are, and the word pass alone renders them.
    if (const std::optional<key_parts> parts = key_parts_if_no_key(words)) {
        rendered_.parts = *parts;
        write_tokens(words, rendered_.text);
        return rendered_;
    }
    render_with_keys(words);
    return rendered_;
}

// The same steps as render(), with the tests for a key and for the word
// pass taken in one pass over the bytes.
word_renderer::word_rendering word_renderer::render_word(std::string_view words) {
    if (words.size() > ascii_word_shape::longest) {
        const rendering& rendered = render(words);
        return {rendered.text, &rendered.parts};
    }
    if (scan_tables_ == nullptr) scan_tables_ = &key_scan::scan_tables();
    key_scan keys(*scan_tables_);
    ascii_word_shape shape;
    const std::size_t n = words.size();
    for (std::size_t i = 0; i < n; ++i) {
        keys.step(words[i], words[n - 1 - i]);
        shape.add(words[i]);
    }
    if (keys.key_seen()) {
        render_with_keys(words);
        return {rendered_.text, &rendered_.parts};
    }
    rendered_.parts = keys.parts();
    if (shape.renders_as_itself()) return {words, &rendered_.parts};
    rendered_.text.clear();
    write_tokens(words, rendered_.text);
    return {rendered_.text, &rendered_.parts};
}

void word_renderer::render_with_keys(std::string_view words) {
    // A contraction counts where no word character stands next to it.
    contracted_.clear();
    bool after_word_char = false;
    for (std::size_t pos = 0; pos < words.size();) {
        const std::size_t end = piece_end(words, pos);
        if (end > pos) {
            bool word_char_after = false;
            if (end < words.size()) {
                // No ASCII separator is in words: an ASCII byte after a piece
                // is a digit or the underscore.
                word_char_after = static_cast<unsigned char>(words[end]) < 0x80 || wide_char_at(words, end).is_word;
            }
            apply_contractions(words.substr(pos, end - pos), after_word_char, word_char_after, contracted_);
            after_word_char = alphabet::is_ascii_letter(words[end - 1]);
            pos = end;
        } else if (static_cast<unsigned char>(words[pos]) < 0x80) {
            contracted_ += words[pos++];
            after_word_char = true;
        } else {
            const wide_char w = wide_char_at(words, pos);
            contracted_.append(words, pos, w.length);
            after_word_char = w.is_word;
            pos += w.length;
        }
    }
    phrased_text phrased = apply_phrases_with_parts(contracted_);
    rendered_.parts = phrased.parts;
    rendered_.text.clear();
    write_tokens(phrased.text, rendered_.text);
}

std::string_view word_renderer::render_without_keys(std::string_view word, bool outside_ascii) {
    // Digits and underscores: one token, kept as it is.
    if (!outside_ascii) return word;
    std::string& out = rendered_.text;
    out.clear();
    std::size_t pos = 0;
    while (pos < word.size()) {
        word_shape shape;
        std::size_t token_end = pos;
        std::size_t parting = 0;  // the length of the character that ends the token
        while (token_end < word.size()) {
            const unicode::decoded_char d = unicode::decode_utf8_fast(word, token_end);
            const std::uint8_t flags = unicode::char_flags(d.code_point);
            if ((flags & unicode::char_flag::word) == 0) {
                parting = d.length;
                break;
            }
            shape.add(d.code_point, flags);
            token_end += d.length;
        }
        if (pos == 0 && token_end == word.size() && shape.renders_as_itself()) return word;  // the common case
        const std::string_view token = word.substr(pos, token_end - pos);
        if (!token.empty()) {
            if (!out.empty()) out += ' ';
            if (shape.renders_as_itself()) {
                out += token;
            } else {
                append_translated_word(token, out);
            }
        }
        pos = token_end + parting;
    }
    return out;
}

}  // namespace quillthorn::detail
