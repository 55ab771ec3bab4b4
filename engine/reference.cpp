// The rewrite exactly as it is defined: four passes, each over the whole
// text. Slow (the phrase pass scans the text once per row) but plain enough
// to check by eye; the optimised pipeline is tested against it.

#include <vector>

#include "engine/reference.h"
#include "engine/translation_dict.h"
#include "engine/unicode_text.h"
#include "engine/word_pass.h"

namespace quillthorn::detail {
namespace {

// Scans character by character; a form counts where neither neighbour is a
// word character.
std::string contraction_pass_reference(std::string_view text) {
    std::string out;
    bool previous_is_word = false;
    std::size_t pos = 0;
    while (pos < text.size()) {
        if (!previous_is_word) {
            bool replaced = false;
            for (std::string_view form : contraction_forms) {
                if (text.compare(pos, form.size(), form) != 0) continue;
                const std::size_t end = pos + form.size();
                if (end < text.size() && unicode::is_word_char(unicode::decode_utf8(text, end).code_point)) continue;
                out.append(*lookup_translation(form));
                pos = end;
                previous_is_word = true;  // every form ends in a letter
                replaced = true;
                break;
            }
            if (replaced) continue;
        }
        const unicode::decoded_char d = unicode::decode_utf8(text, pos);
        out.append(text.substr(pos, d.length));
        previous_is_word = unicode::is_word_char(d.code_point);
        pos += d.length;
    }
    return out;
}

std::vector<std::string> tokenise(std::string_view text) {
    std::vector<std::string> tokens;
    std::string word;
    auto end_word = [&] {
        if (!word.empty()) tokens.push_back(std::move(word));
        word.clear();
    };
    for (std::size_t pos = 0; pos < text.size();) {
        const unicode::decoded_char d = unicode::decode_utf8(text, pos);
        if (unicode::is_word_char(d.code_point)) {
            word.append(text.substr(pos, d.length));
        } else {
            end_word();
            if (unicode::is_punctuation(d.code_point)) tokens.emplace_back(1, static_cast<char>(d.code_point));
        }
        pos += d.length;
    }
    end_word();
    return tokens;
}

bool is_letters_only(std::string_view token) {
    for (std::size_t pos = 0; pos < token.size();) {
        const unicode::decoded_char d = unicode::decode_utf8(token, pos);
        if (!unicode::is_letter(d.code_point)) return false;
        pos += d.length;
    }
    return true;
}

}  // namespace

std::string phrase_pass_reference(std::string_view text) {
    std::string current(text);
    for (const translation_entry& row : translation_dict) {
        if (row.key == row.value) continue;
        std::size_t found = current.find(row.key);
        if (found == std::string::npos) continue;
        std::string next;
        std::size_t copied = 0;
        while (found != std::string::npos) {
            next.append(current, copied, found - copied);
            next.append(row.value);
            copied = found + row.key.size();
            found = current.find(row.key, copied);
        }
        next.append(current, copied);
        current = std::move(next);
    }
    return current;
}

std::string reference_translate(std::string_view text) {
    const std::string after_phrases = phrase_pass_reference(contraction_pass_reference(text));
    std::vector<std::string> tokens = tokenise(after_phrases);
    for (std::string& token : tokens)
        if (is_letters_only(token)) token = translate_word(token);

    std::string out;
    for (const std::string& token : tokens) {
        const bool mark = token.size() == 1 && unicode::is_punctuation(static_cast<unsigned char>(token[0]));
        if (!out.empty() && !mark) out += ' ';
        out += token;
    }
    return out;
}

}  // namespace quillthorn::detail
