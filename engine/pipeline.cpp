#include <algorithm>

#include <cstring>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#include <vector>

#include "engine/string_cache.h"
#include "engine/translate.h"
#include "engine/unicode_text.h"

namespace quillthorn {
namespace {

constexpr bool is_ascii_letter(char c) noexcept { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
constexpr bool is_ascii_word_char(char c) noexcept { return is_ascii_letter(c) || (c >= '0' && c <= '9') || c == '_'; }

// The end of the run of piece bytes that starts at pos.
std::size_t piece_end(std::string_view text, std::size_t pos) noexcept {
#if defined(__SSE2__)
    const __m128i case_bit = _mm_set1_epi8(0x20);
    const __m128i a = _mm_set1_epi8('a');
    const __m128i sign = _mm_set1_epi8(static_cast<char>(0x80));
    const __m128i letter_limit = _mm_set1_epi8(static_cast<char>(26 - 128));
    const __m128i space = _mm_set1_epi8(' ');
    const __m128i apostrophe = _mm_set1_epi8('\'');
    const __m128i question = _mm_set1_epi8('?');
    while (pos + 16 <= text.size()) {
        const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text.data() + pos));
        // A letter is a byte whose lower-case form lies in 'a'..'z'.
        const __m128i offset = _mm_sub_epi8(_mm_or_si128(bytes, case_bit), a);
        const __m128i letters = _mm_cmplt_epi8(_mm_xor_si128(offset, sign), letter_limit);
        const __m128i others = _mm_or_si128(_mm_cmpeq_epi8(bytes, space),
                                            _mm_or_si128(_mm_cmpeq_epi8(bytes, apostrophe), _mm_cmpeq_epi8(bytes, question)));
        const int mask = _mm_movemask_epi8(_mm_or_si128(letters, others));
        if (mask != 0xFFFF) return pos + static_cast<std::size_t>(__builtin_ctz(~mask & 0xFFFF));
        pos += 16;
    }
#endif
    while (pos < text.size() && detail::is_piece_byte(text[pos])) ++pos;
    return pos;
}

}  // namespace

// The rendering of one space-separated word of a piece, when nothing outside
// the word takes part: contractions, phrases and word pass applied to the
// word alone. English repeats its words, so each is rendered once.
struct translation_stream::rendered_word {
    std::string rendering;         // its tokens, joined as in the output
    bool starts_with_mark = false;  // the first token is a question mark
    // Key parts it ends and starts with, as phrase_unit says; absent when
    // both are empty, as for most words.
    std::unique_ptr<std::pair<detail::key_part_set, detail::key_part_set>> parts;

    [[nodiscard]] bool may_join_the_left(const rendered_word& left) const noexcept {
        return parts && left.parts && (left.parts->first & parts->second).any();
    }
};

struct translation_stream::word_renderings {
    detail::string_cache<rendered_word> cache;
    std::vector<const rendered_word*> pending;  // scratch for one piece
    std::string contracted;                     // scratch for one word

    static constexpr std::size_t max_entries = 1u << 17;
};

translation_stream::translation_stream()
    : memo_(detail::make_phrase_memo()), words_(std::make_unique<word_renderings>()) {}
translation_stream::~translation_stream() = default;
translation_stream::translation_stream(translation_stream&&) noexcept = default;
translation_stream& translation_stream::operator=(translation_stream&&) noexcept = default;

void translation_stream::emit(std::string_view token, std::string& out) {
    if (emitted_) out += ' ';
    out += token;
    emitted_ = true;
}

void translation_stream::emit_word(std::string_view word, std::string& out) {
    if (emitted_) out += ' ';
    detail::append_translated_word(word, out);
    emitted_ = true;
}

void translation_stream::end_token(std::string& out) {
    if (token_.empty()) return;
    if (token_letters_only_) {
        emit_word(token_, out);
    } else {
        emit(token_, out);
    }
    token_.clear();
    token_letters_only_ = true;
}

// The piece after the phrase pass: letters extend the current token, the
// question mark is a mark, spaces and apostrophes only separate. A run of
// letters that ends inside the piece is a whole token unless it continues
// one begun before the piece, so it is translated straight from the piece.
void translation_stream::add_piece_output(std::string_view phrased, std::string& out) {
    std::size_t pos = 0;
    while (pos < phrased.size()) {
        std::size_t end = pos;
        while (end < phrased.size() && is_ascii_letter(phrased[end])) ++end;
        if (end == phrased.size()) {
            token_.append(phrased.substr(pos));  // may go on past the piece
            break;
        }
        if (!token_.empty()) {
            token_.append(phrased.substr(pos, end - pos));
            end_token(out);
        } else if (end > pos) {
            emit_word(phrased.substr(pos, end - pos), out);
        }
        if (phrased[end] == '?') {
            out += '?';
            emitted_ = true;
        }
        pos = end + 1;
    }
}

translation_stream::rendered_word translation_stream::render_word(std::string_view word) {
    rendered_word rendered;
    std::string& contracted = words_->contracted;
    contracted.clear();
    detail::apply_contractions(word, false, false, contracted);
    const detail::phrase_unit phrased = detail::apply_phrases_to_unit(contracted, *memo_);
    if (phrased.ends.any() || phrased.starts.any())
        rendered.parts = std::make_unique<std::pair<detail::key_part_set, detail::key_part_set>>(phrased.ends, phrased.starts);
    // Render the word's tokens as a text of its own; no token is open here.
    const bool emitted = emitted_;
    emitted_ = false;
    add_piece_output(phrased.result, rendered.rendering);
    end_token(rendered.rendering);
    emitted_ = emitted;
    rendered.starts_with_mark = !rendered.rendering.empty() && rendered.rendering[0] == '?';
    return rendered;
}

// A piece whose edges touch no word character, with no token open, splits
// into words that can be rendered one by one from the cache, unless a key
// with a space might join two of them; then it takes the general path.
bool translation_stream::add_piece_by_words(std::string_view piece, std::string& out) {
    word_renderings& words = *words_;
    if (words.cache.size() > word_renderings::max_entries) words.cache.clear();
    detail::trim_phrase_memo(*memo_);
    words.pending.clear();
    std::size_t previous_end = 0;
    for (std::size_t pos = 0; pos < piece.size();) {
        if (piece[pos] == ' ') {
            ++pos;
            continue;
        }
        const void* space = std::memchr(piece.data() + pos, ' ', piece.size() - pos);
        const std::size_t end = space ? static_cast<std::size_t>(static_cast<const char*>(space) - piece.data()) : piece.size();
        const std::string_view word = piece.substr(pos, end - pos);
        const rendered_word* rendered = words.cache.find(word);
        if (rendered == nullptr) rendered = &words.cache.insert(word, render_word(word));
        if (!words.pending.empty() && pos == previous_end + 1 && rendered->may_join_the_left(*words.pending.back()))
            return false;
        words.pending.push_back(rendered);
        previous_end = end;
        pos = end;
    }
    for (const rendered_word* rendered : words.pending) {
        if (rendered->rendering.empty()) continue;
        if (emitted_ && !rendered->starts_with_mark) out += ' ';
        out += rendered->rendering;
        emitted_ = true;
    }
    return true;
}

void translation_stream::add_piece(std::string_view piece, bool word_after, std::string& out) {
    if (token_.empty() && !previous_is_word_ && !word_after && add_piece_by_words(piece, out)) return;
    contracted_.clear();
    detail::apply_contractions(piece, previous_is_word_, word_after, contracted_);
    phrased_.clear();
    detail::apply_phrases(contracted_, *memo_, phrased_);
    add_piece_output(phrased_, out);
}

// Consumes text from the start up to where more input could still change the
// rendering (unless at_end), and returns how many bytes it consumed.
std::size_t translation_stream::process(std::string_view text, bool at_end, std::string& out) {
    std::size_t pos = 0;
    while (pos < text.size()) {
        const char c = text[pos];
        if (detail::is_piece_byte(c)) {
            const std::size_t end = piece_end(text, pos == 0 ? carry_scanned_ : pos);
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
            add_piece(piece, word_after, out);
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
