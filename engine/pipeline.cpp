#include <algorithm>

#include "engine/translate.h"
#include "engine/unicode_text.h"

namespace quillthorn {
namespace {

constexpr bool is_ascii_letter(char c) noexcept { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
constexpr bool is_ascii_word_char(char c) noexcept { return is_ascii_letter(c) || (c >= '0' && c <= '9') || c == '_'; }

}  // namespace

translation_stream::translation_stream() : memo_(detail::make_phrase_memo()) {}

void translation_stream::emit(std::string_view token, std::string& out) {
    if (emitted_) out += ' ';
    out += token;
    emitted_ = true;
}

void translation_stream::end_token(std::string& out) {
    if (token_.empty()) return;
    if (token_letters_only_) {
        emit(detail::translate_word(token_), out);
    } else {
        emit(token_, out);
    }
    token_.clear();
    token_letters_only_ = true;
}

// The piece after the phrase pass: letters extend the current token, the
// question mark is a mark, spaces and apostrophes only separate.
void translation_stream::add_piece_output(std::string_view phrased, std::string& out) {
    std::size_t pos = 0;
    while (pos < phrased.size()) {
        std::size_t end = pos;
        while (end < phrased.size() && is_ascii_letter(phrased[end])) ++end;
        token_.append(phrased.substr(pos, end - pos));
        if (end == phrased.size()) break;
        end_token(out);
        if (phrased[end] == '?') {
            out += '?';
            emitted_ = true;
        }
        pos = end + 1;
    }
}

// Consumes text from the start up to where more input could still change the
// rendering (unless at_end), and returns how many bytes it consumed.
std::size_t translation_stream::process(std::string_view text, bool at_end, std::string& out) {
    std::size_t pos = 0;
    while (pos < text.size()) {
        const char c = text[pos];
        if (detail::is_piece_byte(c)) {
            std::size_t end = pos == 0 ? std::max(pos, carry_scanned_) : pos;
            while (end < text.size() && detail::is_piece_byte(text[end])) ++end;
            bool word_after = false;
            if (end < text.size()) {
                if (static_cast<unsigned char>(text[end]) < 0x80) {
                    word_after = is_ascii_word_char(text[end]);
                } else if (!at_end && unicode::is_incomplete_tail(text, end)) {
                    carry_scanned_ = end - pos;
                    return pos;
                } else {
                    word_after = unicode::is_word_char(unicode::decode_utf8(text, end).code_point);
                }
            } else if (!at_end) {
                carry_scanned_ = end - pos;
                return pos;
            }
            carry_scanned_ = 0;
            const std::string_view piece = text.substr(pos, end - pos);
            contracted_.clear();
            detail::apply_contractions(piece, previous_is_word_, word_after, contracted_);
            phrased_.clear();
            detail::apply_phrases(contracted_, *memo_, phrased_);
            add_piece_output(phrased_, out);
            previous_is_word_ = is_ascii_letter(piece.back());
            pos = end;
            continue;
        }
        carry_scanned_ = 0;
        if (static_cast<unsigned char>(c) < 0x80) {
            previous_is_word_ = is_ascii_word_char(c);
            if (previous_is_word_) {
                token_ += c;
                token_letters_only_ = false;  // a digit or the underscore
            } else {
                end_token(out);
                if (unicode::is_punctuation(static_cast<unsigned char>(c))) {
                    out += c;
                    emitted_ = true;
                }
            }
            ++pos;
            continue;
        }
        if (!at_end && unicode::is_incomplete_tail(text, pos)) return pos;
        const unicode::decoded_char d = unicode::decode_utf8(text, pos);
        previous_is_word_ = unicode::is_word_char(d.code_point);
        if (previous_is_word_) {
            token_.append(text.substr(pos, d.length));
            if (!unicode::is_letter(d.code_point)) token_letters_only_ = false;
        } else {
            end_token(out);  // no mark lies outside ASCII
        }
        pos += d.length;
    }
    return pos;
}

void translation_stream::feed(std::string_view bytes, std::string& out) {
    if (carry_.empty()) {
        const std::size_t consumed = process(bytes, false, out);
        carry_.assign(bytes.substr(consumed));
        return;
    }
    carry_.append(bytes);
    const std::size_t consumed = process(carry_, false, out);
    carry_.erase(0, consumed);
}

void translation_stream::finish(std::string& out) {
    process(carry_, true, out);
    carry_.clear();
    carry_scanned_ = 0;
    end_token(out);
    previous_is_word_ = false;
    emitted_ = false;
}

std::string translate_to_early_modern_english(std::string_view text) {
    std::string out;
    out.reserve(text.size() + text.size() / 8);
    translation_stream stream;
    stream.feed(text, out);
    stream.finish(out);
    return out;
}

}  // namespace quillthorn
