#include <algorithm>

#include <cstring>
#include <deque>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#include <vector>

#include "engine/string_cache.h"
#include <cstdint>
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

// Copies text to out; inline, since most renderings are a few bytes long.
void copy_short(std::string_view text, char* out) noexcept {
    const char* p = text.data();
    const std::size_t n = text.size();
    if (n >= 8 && n <= 16) {
        std::uint64_t head, tail;
        std::memcpy(&head, p, 8);
        std::memcpy(&tail, p + n - 8, 8);
        std::memcpy(out, &head, 8);
        std::memcpy(out + n - 8, &tail, 8);
    } else if (n >= 4 && n < 8) {
        std::uint32_t head, tail;
        std::memcpy(&head, p, 4);
        std::memcpy(&tail, p + n - 4, 4);
        std::memcpy(out, &head, 4);
        std::memcpy(out + n - 4, &tail, 4);
    } else if (n > 0 && n < 4) {
        out[0] = p[0];
        out[n / 2] = p[n / 2];
        out[n - 1] = p[n - 1];
    } else {
        std::memcpy(out, p, n);
    }
}

}  // namespace

// The renderings of space-separated words of pieces, when nothing outside
// the word takes part: contractions, phrases and the word pass applied to
// the word alone. English repeats its words, so each is rendered once.
struct translation_stream::word_renderings {
    // An entry's info: index + 1 into parts (0: none) << 1 | starts with a mark.
    detail::word_cache cache{std::size_t{8} << 20};
    std::deque<detail::key_parts> parts;

    static constexpr std::size_t longest_word = 64;  // longer words take the general path

    std::vector<detail::word_cache::entry> pending;  // scratch: the words of one piece
    std::string contracted;                         // scratch for one word
    std::string rendering;                          // scratch for one word

    [[nodiscard]] const detail::key_parts* parts_of(const detail::word_cache::entry& e) const noexcept {
        return (e.info >> 1) != 0 ? &parts[(e.info >> 1) - 1] : nullptr;
    }

    // Between pieces only: a long run of new words starts the cache afresh.
    void trim() {
        if (!cache.filling_up()) return;
        cache.clear();
        parts.clear();
    }
};

translation_stream::translation_stream()
    : memo_(detail::make_phrase_memo()), words_(std::make_unique<word_renderings>()) {}
translation_stream::~translation_stream() = default;
translation_stream::translation_stream(translation_stream&&) noexcept = default;
translation_stream& translation_stream::operator=(translation_stream&&) noexcept = default;

void translation_stream::write_token(std::string_view token, std::string& out) {
    if (emitted_) out += ' ';
    out += token;
    emitted_ = true;
}

void translation_stream::write_word(std::string_view word, std::string& out) {
    if (emitted_) out += ' ';
    detail::append_translated_word(word, out);
    emitted_ = true;
}

void translation_stream::end_token(std::string& out) {
    if (token_.empty()) return;
    if (token_letters_only_) {
        write_word(token_, out);
    } else {
        write_token(token_, out);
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
            write_word(phrased.substr(pos, end - pos), out);
        }
        if (phrased[end] == '?') {
            out += '?';
            emitted_ = true;
        }
        pos = end + 1;
    }
}

bool translation_stream::render_word(std::string_view word, std::uint64_t hash) {
    word_renderings& words = *words_;
    words.contracted.clear();
    detail::apply_contractions(word, false, false, words.contracted);
    const detail::phrase_unit phrased = detail::apply_phrases_to_unit(words.contracted, *memo_);
    std::uint32_t info = 0;
    if (phrased.parts != nullptr) {
        words.parts.push_back(*phrased.parts);
        info = static_cast<std::uint32_t>(words.parts.size()) << 1;
    }
    // Render the word's tokens as a text of its own; no token is open here.
    const bool emitted = emitted_;
    emitted_ = false;
    words.rendering.clear();
    add_piece_output(phrased.result, words.rendering);
    end_token(words.rendering);
    emitted_ = emitted;
    if (!words.rendering.empty() && words.rendering[0] == '?') info |= 1;
    if (!words.cache.fits(word, words.rendering)) return false;
    words.pending.push_back(words.cache.insert(word, hash, words.rendering, info));
    return true;
}

// A piece whose edges touch no word character, with no token open, splits
// into words that can be rendered one by one from the cache, unless a key
// with a space might join two of them; then it takes the general path.
bool translation_stream::add_piece_by_words(std::string_view piece, std::string& out) {
    word_renderings& words = *words_;
    words.pending.clear();
    std::size_t room = 0;
    std::size_t previous_end = 0;
    for (std::size_t pos = 0; pos < piece.size();) {
        if (piece[pos] == ' ') {
            ++pos;
            continue;
        }
        const std::size_t end = detail::word_end(piece, pos);
        const std::string_view word(piece.data() + pos, end - pos);
        if (word.size() > word_renderings::longest_word) return false;
        std::uint64_t hash;
        const detail::word_cache::entry* found;
        if (word.size() <= 8) {
            const std::uint64_t packed = detail::bytes::pack_fast(word, readable_end_);
            hash = detail::hash_packed(packed, word.size());
            found = words.cache.find_packed(packed, word.size(), hash);
        } else {
            hash = detail::hash_bytes(word);
            found = words.cache.find(word, hash);
        }
        if (found != nullptr) {
            words.pending.push_back(*found);
        } else if (!render_word(word, hash)) {
            return false;  // the cache is full: a piece of very many new words
        }
        const detail::word_cache::entry& current = words.pending.back();
        room += current.value_length + 1u;
        if (current.info > 1 && words.pending.size() > 1 && pos == previous_end + 1 &&
            detail::may_join(words.parts_of(words.pending[words.pending.size() - 2]), words.parts_of(current)))
            return false;
        previous_end = end;
        pos = end;
    }
    // Write the renderings straight into room made once for the piece.
    const std::size_t start = out.size();
    out.resize(start + room);
    char* cursor = out.data() + start;
    for (const detail::word_cache::entry& word : words.pending) {
        if (word.value_length == 0) continue;
        if (emitted_ && (word.info & 1) == 0) *cursor++ = ' ';
        copy_short(words.cache.value_of(word), cursor);
        cursor += word.value_length;
        emitted_ = true;
    }
    out.resize(static_cast<std::size_t>(cursor - out.data()));
    return true;
}

void translation_stream::add_piece(std::string_view piece, bool word_after, std::string& out) {
    // Bound the caches now and then, between pieces, when no view into them
    // is alive.
    if (++pieces_since_trim_ == 64) {
        pieces_since_trim_ = 0;
        words_->trim();
        detail::trim_phrase_memo(*memo_);
    }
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
    readable_end_ = text.data() + text.size();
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
            const std::string_view piece(text.data() + pos, end - pos);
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
                if (!token_.empty()) end_token(out);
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
