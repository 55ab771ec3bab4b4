#include <algorithm>
#include <cstdint>
#include <cstring>
#include <deque>
#include <utility>
#include <vector>

#include "engine/string_cache.h"
#include "engine/translate.h"
#include "engine/unicode_text.h"

namespace quillthorn {
namespace {

constexpr bool is_ascii_letter(char c) noexcept { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
constexpr bool is_ascii_word_char(char c) noexcept { return is_ascii_letter(c) || (c >= '0' && c <= '9') || c == '_'; }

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

// One unit of a piece on its way out: a word, or words a key could join.
struct translation_stream::piece_unit {
    std::size_t begin;  // byte range in the piece
    std::size_t end;
    bool on_the_spot;                  // rendered here, not from the cache
    detail::word_cache::entry cached;  // its rendering, when from the cache
    std::string_view phrased;          // its text after contractions and phrases, when on the spot
    const detail::key_parts* parts;
};

// The renderings of space-separated words of pieces, when nothing outside
// the word takes part: contractions, phrases and the word pass applied to
// the word alone. English repeats its words, so each is rendered once.
struct translation_stream::word_renderings {
    // An entry's info: index + 1 into parts (0: none) << 1 | starts with a mark.
    detail::word_cache cache{std::size_t{8} << 20};
    std::deque<detail::key_parts> parts;

    static constexpr std::size_t longest_word = 64;    // longer words are rendered on the spot
    static constexpr std::size_t longest_unit = 1024;  // past this, merging gives way to the whole piece

    std::vector<piece_unit> units;        // scratch: the units of one piece
    std::deque<std::string> on_the_spot;  // scratch: the contracted text of units rendered on the spot
    std::string contracted;               // scratch for one word
    std::string rendering;                // scratch for one word

    // The cached rendering of word, or nullptr; sets hash for an insert.
    // readable_end bounds the memory around word that may be read.
    [[nodiscard]] const detail::word_cache::entry* find(std::string_view word, const char* readable_end,
                                                        std::uint64_t& hash) const noexcept {
        if (word.size() <= 8) {
            // Most words: one masked load, one probe.
            const std::uint64_t packed = detail::bytes::pack_fast(word, readable_end);
            hash = detail::hash_packed(packed, word.size());
            return cache.find_packed(packed, word.size(), hash);
        }
        hash = detail::hash_bytes(word);
        return cache.find(word, hash);
    }

    [[nodiscard]] const detail::key_parts* parts_of(const detail::word_cache::entry& e) const noexcept {
        return (e.info >> 1) != 0 ? &parts[(e.info >> 1) - 1] : nullptr;
    }

    // Between pieces only: a long run of new words starts the cache afresh.
    void trim() {
        if (cache.make_room()) parts.clear();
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

bool translation_stream::render_word(std::string_view word, std::uint64_t hash, detail::word_cache::entry& rendered) {
    word_renderings& words = *words_;
    words.contracted.clear();
    detail::apply_contractions(word, false, false, words.contracted);
    // The rendering is what this cache keeps; the phrase memo need not.
    const detail::phrase_unit phrased = detail::apply_phrases_to_unit(words.contracted, *memo_, false);
    std::uint32_t info = 0;
    if (phrased.parts != nullptr) {
        words.parts.push_back(*phrased.parts);
        info = static_cast<std::uint32_t>(words.parts.size()) << 1;
    }
    // Render the word's tokens as a text of its own, setting aside the
    // stream's own open token.
    const bool emitted = std::exchange(emitted_, false);
    std::string open_token = std::move(token_);
    const bool open_letters_only = std::exchange(token_letters_only_, true);
    token_.clear();
    words.rendering.clear();
    add_piece_output(phrased.result, words.rendering);
    end_token(words.rendering);
    emitted_ = emitted;
    token_ = std::move(open_token);
    token_letters_only_ = open_letters_only;
    if (!words.rendering.empty() && words.rendering[0] == '?') info |= 1;
    // Only entries, never views, of this cache are held while a piece is
    // rendered, so its arena may grow here.
    while (!words.cache.fits(word, words.rendering))
        if (!words.cache.grow_arena()) return false;
    rendered = words.cache.insert(word, hash, words.rendering, info);
    return true;
}

bool translation_stream::look_up_word(std::string_view word, detail::word_cache::entry& rendered) {
    std::uint64_t hash = 0;
    const detail::word_cache::entry* found = words_->find(word, readable_end_, hash);
    if (found == nullptr) return render_word(word, hash, rendered);
    rendered = *found;
    return true;
}

// Makes the unit for piece[begin, end). A unit that touches a word character
// outside the piece shares a token with it, and a very long one is not worth
// keeping: those are rendered on the spot, as is any unit once the cache is
// full. Everything else comes from the cache.
translation_stream::piece_unit translation_stream::make_unit(std::string_view piece, std::size_t begin,
                                                             std::size_t end, bool word_before, bool word_after,
                                                             bool merged) {
    word_renderings& words = *words_;
    const std::string_view text(piece.data() + begin, end - begin);
    const bool touches_before = begin == 0 && word_before;
    const bool touches_after = end == piece.size() && word_after;
    const std::size_t longest = merged ? word_renderings::longest_unit : word_renderings::longest_word;
    piece_unit unit{begin, end, false, {}, {}, nullptr};
    if (!touches_before && !touches_after && text.size() <= longest && look_up_word(text, unit.cached)) {
        unit.parts = words.parts_of(unit.cached);
        return unit;
    }
    std::string& contracted = words.on_the_spot.emplace_back();
    detail::apply_contractions(text, touches_before, touches_after, contracted);
    const detail::phrase_unit phrased = detail::apply_phrases_to_unit(contracted, *memo_);
    unit.on_the_spot = true;
    unit.phrased = phrased.result;
    unit.parts = phrased.parts;
    return unit;
}

// The plain way, for a piece whose words are too tangled to render apart:
// contractions, then the phrase pass over the whole piece, then its tokens.
void translation_stream::add_piece_whole(std::string_view piece, bool word_before, bool word_after, std::string& out) {
    std::string contracted;
    detail::apply_contractions(piece, word_before, word_after, contracted);
    add_piece_output(detail::apply_phrases_direct(contracted), out);
}

// Renders a piece split at its spaces into units, most of them single words
// rendered from the cache. Where a key with a space might join two
// neighbours, they become one unit, and so on until no two neighbouring
// units can interact. Returns how much of the piece it rendered: all of it,
// or with free_end only up to the end of the last unit that no key could
// join to what follows the piece.
std::size_t translation_stream::add_piece_by_words(std::string_view piece, bool word_before, bool word_after,
                                                   bool free_end, std::string& out) {
    word_renderings& words = *words_;
    std::vector<piece_unit>& units = words.units;
    units.clear();
    words.on_the_spot.clear();
    bool any_on_the_spot = false;
    for (std::size_t pos = 0; pos < piece.size();) {
        if (piece[pos] == ' ') {
            ++pos;
            continue;
        }
        const std::size_t end = detail::word_end(piece, pos);
        const std::string_view word(piece.data() + pos, end - pos);
        const detail::word_cache::entry* found = nullptr;
        if ((pos != 0 || !word_before) && (end != piece.size() || !word_after) &&
            word.size() <= word_renderings::longest_word) {
            std::uint64_t hash = 0;
            found = words.find(word, readable_end_, hash);  // most words: already rendered
        }
        if (found != nullptr) {
            units.push_back({pos, end, false, *found, {}, words.parts_of(*found)});
        } else {
            units.push_back(make_unit(piece, pos, end, word_before, word_after, false));
        }
        // Merge with the unit before while a key could join them.
        while (units.size() > 1) {
            const piece_unit& left = units[units.size() - 2];
            const piece_unit& right = units.back();
            if (right.begin != left.end + 1 || !detail::may_join(left.parts, right.parts)) break;
            const std::size_t begin = left.begin;
            const std::size_t merged_end = right.end;
            if (merged_end - begin > word_renderings::longest_unit) {
                // Keys keep joining word after word ("I am lost'I am lost'..."):
                // rendering the ever longer unit again at each word would
                // cost the square of its length, so rewrite the piece whole.
                if (free_end) return 0;
                add_piece_whole(piece, word_before, word_after, out);
                return piece.size();
            }
            units.pop_back();
            units.back() = make_unit(piece, begin, merged_end, word_before, word_after, true);
        }
        any_on_the_spot = any_on_the_spot || units.back().on_the_spot;
        pos = end;
    }
    std::size_t count = units.size();
    std::size_t rendered = piece.size();
    if (free_end) {
        while (count > 0 && units[count - 1].parts != nullptr && units[count - 1].parts->ends.any()) --count;
        rendered = count == 0 ? 0 : units[count - 1].end;
    }

    // A token left open before the piece ends where the piece starts with a
    // space, an apostrophe or a question mark; otherwise the first unit
    // touches it and goes on with it.
    if (!token_.empty() && !piece.empty() && !is_ascii_letter(piece[0])) end_token(out);
    if (any_on_the_spot) {
        for (std::size_t i = 0; i < count; ++i) {
            const piece_unit& unit = units[i];
            if (unit.on_the_spot) {
                add_piece_output(unit.phrased, out);
                // Its last token ends at the space after it, unless it is the
                // piece's last and a word character follows the piece.
                if (i + 1 < count || !(unit.end == piece.size() && word_after)) end_token(out);
            } else if (unit.cached.value_length != 0) {
                if (emitted_ && (unit.cached.info & 1) == 0) out += ' ';
                out += words.cache.value_of(unit.cached);
                emitted_ = true;
            }
        }
        return rendered;
    }
    // Only cached renderings: write them straight into room made once.
    std::size_t room = 0;
    for (std::size_t i = 0; i < count; ++i) room += units[i].cached.value_length + 1u;
    const std::size_t start = out.size();
    out.resize(start + room);
    char* cursor = out.data() + start;
    for (std::size_t i = 0; i < count; ++i) {
        const detail::word_cache::entry& unit = units[i].cached;
        if (unit.value_length == 0) continue;
        if (emitted_ && (unit.info & 1) == 0) *cursor++ = ' ';
        copy_short(words.cache.value_of(unit), cursor);
        cursor += unit.value_length;
        emitted_ = true;
    }
    out.resize(static_cast<std::size_t>(cursor - out.data()));
    return rendered;
}

// A piece that has not ended yet but is already long: render a prefix of it
// that ends where no key can cross, so that a text of words and spaces
// without any other separator still streams. Returns the prefix's length, or
// 0 when there is none.
std::size_t translation_stream::add_long_piece_prefix(std::string_view piece, std::size_t searched,
                                                     std::string& out) {
    trim_caches_now_and_then();
    // The last word may go on in the input still to come: leave it out. The
    // first `searched` bytes are known to hold no space.
    const std::size_t found = piece.substr(searched).rfind(' ');
    if (found == std::string_view::npos) {
        spaceless_ = piece.size();
        return 0;
    }
    const std::size_t space = searched + found;
    spaceless_ = 0;
    if (space == 0) return 0;
    return add_piece_by_words(piece.substr(0, space), previous_is_word_, false, true, out);
}

// Bounds the caches now and then, between pieces, when no view into them is
// alive.
void translation_stream::trim_caches_now_and_then() {
    if (++pieces_since_trim_ < 8) return;
    pieces_since_trim_ = 0;
    words_->trim();
    detail::trim_phrase_memo(*memo_);
}

void translation_stream::add_piece(std::string_view piece, bool word_after, std::string& out) {
    trim_caches_now_and_then();
    add_piece_by_words(piece, previous_is_word_, word_after, false, out);
}

// Consumes text from the start up to where more input could still change the
// rendering (unless at_end), and returns how many bytes it consumed.
std::size_t translation_stream::process(std::string_view text, bool at_end, std::string& out) {
    readable_end_ = text.data() + text.size();
    std::size_t pos = 0;
    while (pos < text.size()) {
        const char c = text[pos];
        if (detail::is_piece_byte(c)) {
            const std::size_t end = detail::piece_end(text, pos == 0 ? carry_scanned_ : pos);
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
                if (end - pos >= long_piece) {
                    const std::size_t searched = pos == 0 ? std::min(spaceless_, end) : 0;
                    const std::size_t done =
                        add_long_piece_prefix(std::string_view(text.data() + pos, end - pos), searched, out);
                    if (done > 0) {
                        carry_scanned_ = 0;
                        previous_is_word_ = is_ascii_letter(text[pos + done - 1]);
                        pos += done;
                        continue;
                    }
                }
                carry_scanned_ = end - pos;
                return pos;
            }
            carry_scanned_ = spaceless_ = 0;
            const std::string_view piece(text.data() + pos, end - pos);
            add_piece(piece, word_after, out);
            previous_is_word_ = is_ascii_letter(piece.back());
            pos = end;
            continue;
        }
        carry_scanned_ = spaceless_ = 0;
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
    carry_scanned_ = spaceless_ = 0;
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
