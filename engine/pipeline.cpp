// The rendering in one pass over the text, word by word.
//
// A word here is a run of word characters, apostrophes and question marks.
// Words are parted by spaces and by everything else ("separators"): of
// those, the marks . , ! ; are written out and the rest dropped.
//
// Contraction forms lie inside words, and so do table keys, except that a
// key with a space can join two words one space apart. So a word renders the
// same wherever it stands, unless a key joins it to a neighbour; and whether
// a key can, the key parts of the two words' phrase-pass results tell (see
// phrase_pass.cpp). Hence:
//   - each distinct word is rendered once, the plain way (the four passes
//     over the word alone), and kept in a cache with its key parts;
//   - a word that no key can join to the next is written out at once: this
//     is the path nearly every word takes, one lookup and one copy;
//   - a word that a key might join to the next is held until the next word
//     is known; neighbours that a key could join are rendered as one group,
//     and the group is held in turn while a key might join it to the next.
// A chain of groups past a kilobyte is rendered whole up to the next
// separator, in one go, so that its cost does not grow with its square.
//
// Most of the time goes to fetching cache slots from memory, so words are
// found a batch at a time, and their slots fetched together, before any of
// them is looked up.

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <deque>
#include <string>
#include <vector>

#include "engine/byte_scan.h"
#include "engine/passes.h"
#include "engine/string_cache.h"
#include "engine/translate.h"
#include "engine/unicode_text.h"

namespace quillthorn {
namespace {

using detail::word_cache;

constexpr bool is_ascii_letter(char c) noexcept { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

// The marks that separators write; '?' belongs to words, since keys hold it.
constexpr bool is_separator_mark(char c) noexcept { return c == '.' || c == ',' || c == '!' || c == ';'; }

// Appends to a string through a pointer: room() makes room ahead of the
// writes (with 16 bytes to spare, for copies of whole 16-byte blocks), and
// the string is cut back to what was written when the writer goes.
class writer {
public:
    explicit writer(std::string& out) noexcept : out_(out), size_(out.size()) {}
    ~writer() { out_.resize(size_); }
    writer(const writer&) = delete;
    writer& operator=(const writer&) = delete;

    [[nodiscard]] char* room(std::size_t n) {
        if (out_.size() - size_ < n + 16) out_.resize(std::max({size_ + n + 16, out_.capacity(), 2 * out_.size()}));
        return out_.data() + size_;
    }
    void wrote(const char* end) noexcept { size_ = static_cast<std::size_t>(end - out_.data()); }

private:
    std::string& out_;
    std::size_t size_;
};

// One word, or a group of words, rendered the plain way: the contraction
// pass in each run of piece bytes, the phrase pass with the key parts at
// both ends, and the word pass over the tokens. `words` holds only word
// bytes and spaces.
struct fresh_rendering {
    std::string text;
    detail::key_parts parts;
};

void write_tokens(std::string_view phrased, std::string& out) {
    std::size_t pos = 0;
    while (pos < phrased.size()) {
        const char c = phrased[pos];
        if (c == ' ' || c == '\'') {
            ++pos;
            continue;
        }
        if (c == '?') {
            out += '?';
            ++pos;
            continue;
        }
        // A token: a run of word characters (nothing else is left here).
        bool letters_only = true;
        std::size_t end = pos;
        while (end < phrased.size()) {
            const char b = phrased[end];
            if (is_ascii_letter(b)) {
                ++end;
            } else if ((b >= '0' && b <= '9') || b == '_') {
                letters_only = false;
                ++end;
            } else if (static_cast<unsigned char>(b) >= 0x80) {
                const unicode::decoded_char d = unicode::decode_utf8_fast(phrased, end);
                letters_only = letters_only && (unicode::char_flags(d.code_point) & unicode::char_flag::letter) != 0;
                end += d.length;
            } else {
                break;
            }
        }
        if (!out.empty()) out += ' ';
        const std::string_view token = phrased.substr(pos, end - pos);
        if (letters_only) {
            detail::append_translated_word(token, out);
        } else {
            out += token;
        }
        pos = end;
    }
}

void render_words(std::string_view words, std::string& contracted, fresh_rendering& rendered) {
    // Inside `words`, every byte outside the runs of piece bytes belongs to
    // a word character: a run that does not start the text follows one.
    contracted.clear();
    for (std::size_t pos = 0; pos < words.size();) {
        std::size_t end = detail::piece_end(words, pos);
        if (end > pos) {
            detail::apply_contractions(words.substr(pos, end - pos), pos > 0, end < words.size(), contracted);
        } else {
            while (end < words.size() && !detail::is_piece_byte(words[end])) ++end;
            contracted.append(words, pos, end - pos);
        }
        pos = end;
    }
    detail::phrased_text phrased = detail::apply_phrases_with_parts(contracted);
    rendered.parts = phrased.parts;
    rendered.text.clear();
    write_tokens(phrased.text, rendered.text);
}

}  // namespace

struct translation_stream::state {
    // A rendering's info, as the cache keeps it: bits for the two flags,
    // and above them the index + 1 of its key parts (0: it holds none).
    static constexpr std::uint32_t starts_with_mark = 1;  // a '?' first: no space before it
    static constexpr std::uint32_t may_join_next = 2;     // a key with a space may join it to the next word
    static constexpr unsigned parts_shift = 2;

    // Longer words and groups are rendered on the spot and not kept; a
    // chain of groups that grows past it is rendered whole.
    static constexpr std::size_t longest_kept = 1024;

    // A word or group whose rendering waits for the next word.
    struct held_word {
        std::size_t begin;  // its bytes in the text
        std::size_t end;
        bool from_cache;
        word_cache::entry cached;  // from_cache: its rendering
        std::string_view spot;     // otherwise: its rendering, made on the spot
        std::uint32_t info;
        const detail::key_parts* parts;
    };

    // Between words: how the last word was parted from what follows.
    enum class gap { none, one_space, parted };

    word_cache cache{std::size_t{24} << 20};
    std::deque<detail::key_parts> parts;  // of the cached renderings

    std::vector<held_word> held;
    std::deque<std::string> spot;               // renderings of held words made on the spot
    std::deque<detail::key_parts> spot_parts;  // and their key parts
    std::string contracted;                     // scratch for render_words
    fresh_rendering fresh;                      // scratch for render_words

    // The text being processed.
    std::string_view text;
    bool at_end = false;
    gap since_word = gap::parted;
    bool emitted = false;  // a token has been written for this text

    // Where the last call stopped inside a word it had not seen the end of,
    // as offsets from the start of what it held back, so that an endless
    // word is not scanned again with every call.
    std::size_t open_word = 0;
    std::size_t open_word_scanned = 0;
    bool open_word_non_ascii = false;
    // A chain to render whole: set when it is found, and kept while its end
    // is still to come (scanned then counts from the start of what was
    // held back).
    bool whole = false;
    std::size_t whole_scanned = 0;

    std::string carry;  // what the last call held back

    std::size_t process(std::string_view input, bool input_ends, writer& out);
    std::size_t add_block(writer& out, std::size_t base);
    void add_gap(writer& out, std::size_t begin, std::size_t end);

    // Words.
    void add_word(writer& out, std::size_t begin, std::size_t end, const word_cache::key_code& code);
    void add_words_beyond_ascii(writer& out, std::size_t begin, std::size_t end);
    void add_token_word(writer& out, std::size_t begin, std::size_t end, const unicode::word_shape& shape);
    held_word look_up(std::size_t begin, std::size_t end);
    held_word render_new(std::size_t begin, std::size_t end, const word_cache::key_code& code);
    void add_held(writer& out, const held_word& word);
    void clear_held();
    std::size_t add_whole(writer& out, std::size_t begin, std::size_t scanned);

    // Output.
    void write_rendering(writer& out, std::string_view rendering, bool mark_first);
    void write_cached(writer& out, const word_cache::entry& e, std::string_view word);

    // The common case, kept short: a rendering held in the slot is copied as
    // one 16-byte block.
    void write_from_slot(writer& out, const word_cache::entry& e, std::size_t word_length) {
        const std::size_t length = word_cache::slot_value_length(e, word_length);
        if (length == 0) return;
        char* p = out.room(1 + 16);
        if (emitted && (e.info & starts_with_mark) == 0) *p++ = ' ';
        std::memcpy(p, word_cache::slot_value_bytes(e), 16);
        out.wrote(p + length);
        emitted = true;
    }
    void write_held(writer& out, const held_word& word);
    void flush_held(writer& out);

    [[nodiscard]] const detail::key_parts* parts_of(std::uint32_t info) const noexcept {
        const std::uint32_t index = info >> parts_shift;
        return index == 0 ? nullptr : &parts[index - 1];
    }
    [[nodiscard]] std::string_view words_at(std::size_t begin, std::size_t end) const noexcept {
        return std::string_view(text.data() + begin, end - begin);
    }
    [[nodiscard]] word_cache::key_code code_at(std::size_t begin, std::size_t end) const noexcept {
        return word_cache::code_of(words_at(begin, end), text.data() + text.size());
    }
};

void translation_stream::state::write_rendering(writer& out, std::string_view rendering, bool mark_first) {
    if (rendering.empty()) return;
    char* p = out.room(rendering.size() + 1);
    if (emitted && !mark_first) *p++ = ' ';
    std::memcpy(p, rendering.data(), rendering.size());
    out.wrote(p + rendering.size());
    emitted = true;
}

void translation_stream::state::write_cached(writer& out, const word_cache::entry& e, std::string_view word) {
    if (word_cache::value_in_slot(e)) return write_from_slot(out, e, word.size());
    write_rendering(out, word_cache::value_of(e, word), (e.info & starts_with_mark) != 0);
}

void translation_stream::state::write_held(writer& out, const held_word& word) {
    if (word.from_cache) {
        write_cached(out, word.cached, words_at(word.begin, word.end));
    } else {
        write_rendering(out, word.spot, (word.info & starts_with_mark) != 0);
    }
}

void translation_stream::state::flush_held(writer& out) {
    for (const held_word& word : held) write_held(out, word);
    clear_held();
}

// Renders words[begin, end) the plain way and keeps the rendering, unless it
// is too long or the cache is full while words are held (their entries must
// stay valid, so the cache starts afresh only when none is).
translation_stream::state::held_word translation_stream::state::render_new(std::size_t begin, std::size_t end,
                                                                         const word_cache::key_code& code) {
    const std::string_view words = words_at(begin, end);
    render_words(words, contracted, fresh);
    std::uint32_t info = 0;
    if (!fresh.text.empty() && fresh.text[0] == '?') info |= starts_with_mark;
    if (fresh.parts.ends.any()) info |= may_join_next;
    const bool has_parts = fresh.parts.ends.any() || fresh.parts.starts.any();
    const bool keep = words.size() <= longest_kept;
    if (keep && !cache.fits(words, fresh.text) && held.empty()) {
        cache.clear();
        parts.clear();
    }
    if (keep && cache.fits(words, fresh.text)) {
        if (has_parts) {
            parts.push_back(fresh.parts);
            info |= static_cast<std::uint32_t>(parts.size()) << parts_shift;
        }
        return {begin, end, true, cache.insert(words, code, fresh.text, info), {}, info, parts_of(info)};
    }
    spot.push_back(fresh.text);
    const detail::key_parts* spot_part = nullptr;
    if (has_parts) spot_part = &spot_parts.emplace_back(fresh.parts);
    return {begin, end, false, {}, spot.back(), info, spot_part};
}

translation_stream::state::held_word translation_stream::state::look_up(std::size_t begin, std::size_t end) {
    const std::string_view words = words_at(begin, end);
    const word_cache::key_code code = code_at(begin, end);
    if (const word_cache::entry* found = cache.find(words, code))
        return {begin, end, true, *found, {}, found->info, parts_of(found->info)};
    return render_new(begin, end, code);
}

// The word at text[begin, end), of ASCII bytes or holding piece bytes, and
// its key code.
void translation_stream::state::add_word(writer& out, std::size_t begin, std::size_t end,
                                         const word_cache::key_code& code) {
    const std::string_view word = words_at(begin, end);
    const word_cache::entry* found = cache.find(word, code);
    if (found != nullptr && held.empty() && (found->info & may_join_next) == 0) {
        write_cached(out, *found, word);
        return;
    }
    add_held(out, found != nullptr ? held_word{begin, end, true, *found, {}, found->info, parts_of(found->info)}
                                   : render_new(begin, end, code));
}

// A word that may have to wait: held words are always one space apart.
void translation_stream::state::add_held(writer& out, const held_word& word) {
    if (held.empty() && (word.info & may_join_next) == 0) {
        write_held(out, word);
        clear_held();
        return;
    }
    held.push_back(word);
    // Join it with the word before while a key could join them.
    while (held.size() > 1) {
        const held_word& left = held[held.size() - 2];
        const held_word& right = held.back();
        if (!detail::may_join(left.parts, right.parts)) break;
        const std::size_t begin = left.begin;
        const std::size_t end = right.end;
        if (end - begin > longest_kept) {
            whole = true;
            whole_scanned = end;
            return;
        }
        held.pop_back();
        held.back() = look_up(begin, end);
    }
    if ((held.back().info & may_join_next) == 0) flush_held(out);
}

// A word of word characters only, with no piece byte: one token, which no
// key can reach or join.
void translation_stream::state::add_token_word(writer& out, std::size_t begin, std::size_t end,
                                               const unicode::word_shape& shape) {
    if (!held.empty()) flush_held(out);
    const std::string_view token = words_at(begin, end);
    if (shape.renders_as_itself()) {
        write_rendering(out, token, false);
        return;
    }
    fresh.text.clear();
    detail::append_translated_word(token, fresh.text);
    write_rendering(out, fresh.text, false);
}

// A run of word bytes that holds characters outside ASCII: those that are no
// word characters part it like any separator. Words without piece bytes
// (most words of other scripts) need neither the cache nor the phrase pass.
void translation_stream::state::add_words_beyond_ascii(writer& out, std::size_t begin, std::size_t end) {
    std::size_t word_begin = begin;
    bool has_piece_bytes = false;
    unicode::word_shape shape;
    const auto add = [&](std::size_t word_end) {
        if (word_end == word_begin) return;
        if (has_piece_bytes) {
            add_word(out, word_begin, word_end, code_at(word_begin, word_end));
        } else {
            add_token_word(out, word_begin, word_end, shape);
        }
        since_word = gap::none;
    };
    for (std::size_t pos = begin; pos < end;) {
        const char c = text[pos];
        if (static_cast<unsigned char>(c) < 0x80) {
            has_piece_bytes = has_piece_bytes || detail::is_piece_byte(c);
            shape.add(static_cast<unsigned char>(c), unicode::char_flags(static_cast<unsigned char>(c)));
            ++pos;
            continue;
        }
        const unicode::decoded_char d = unicode::decode_utf8_fast(text, pos);
        const std::uint8_t flags = unicode::char_flags(d.code_point);
        if ((flags & unicode::char_flag::word) == 0) {
            add(pos);
            if (whole) return;  // the chain is rendered whole from here
            if (!held.empty()) flush_held(out);
            since_word = gap::parted;
            word_begin = pos + d.length;
            has_piece_bytes = false;
            shape = {};
        } else {
            shape.add(d.code_point, flags);
        }
        pos += d.length;
    }
    add(end);
}

void translation_stream::state::clear_held() {
    held.clear();
    if (!spot.empty()) {
        spot.clear();
        spot_parts.clear();
    }
}

// A chain of groups past longest_kept, from text[begin] (its first held
// word): rendered whole up to the next separator, scanning for it from
// text[scanned]. Returns where to go on, or npos when the text ends first and
// more is to come: the chain is then held back, scanned up to whole_scanned.
std::size_t translation_stream::state::add_whole(writer& out, std::size_t begin, std::size_t scanned) {
    std::size_t pos = scanned;
    bool ended = false;  // by a separator
    while (pos < text.size() && !ended) {
        const char c = text[pos];
        if (static_cast<unsigned char>(c) < 0x80) {
            ended = c != ' ' && !detail::is_word_byte(c);
            pos += ended ? 0 : 1;
        } else if (!at_end && unicode::is_incomplete_tail(text, pos)) {
            break;
        } else {
            const unicode::decoded_char d = unicode::decode_utf8_fast(text, pos);
            ended = (unicode::char_flags(d.code_point) & unicode::char_flag::word) == 0;
            pos += ended ? 0 : d.length;
        }
    }
    clear_held();
    if (!ended && !at_end) {
        whole = true;
        whole_scanned = pos - begin;
        return std::string_view::npos;
    }
    render_words(words_at(begin, pos), contracted, fresh);
    write_rendering(out, fresh.text, !fresh.text.empty() && fresh.text[0] == '?');
    whole = false;
    since_word = gap::parted;
    return pos;
}

// The common case: the words that lie wholly in the 64 bytes from base,
// with the bytes between them. Their cache slots are fetched together first:
// waiting for those is most of what a word costs. Returns where to go on: at
// a word that runs past the block, or right after the block.
std::size_t translation_stream::state::add_block(writer& out, std::size_t base) {
    const detail::block_masks masks = detail::classify_block(text.data() + base);
    struct found_word {
        std::size_t begin;
        std::size_t end;
        bool non_ascii;
        word_cache::key_code code;
    };
    std::array<found_word, 32> found;  // runs of word bytes, at least one byte apart
    std::size_t count = 0;
    std::size_t next = base + 64;
    for (std::uint64_t rest = masks.word; rest != 0;) {
        const auto start = static_cast<unsigned>(std::countr_zero(rest));
        const std::uint64_t before = (std::uint64_t{1} << start) - 1;
        const auto end = static_cast<unsigned>(std::countr_zero(~(rest | before)));
        if (end == 64) {
            next = base + start;  // the word may go on past the block
            break;
        }
        const std::uint64_t bits = ~before & ((std::uint64_t{1} << end) - 1);
        found_word& word = found[count++];
        word.begin = base + start;
        word.end = base + end;
        word.non_ascii = (masks.non_ascii & bits) != 0;
        if (!word.non_ascii) {
            word.code = code_at(word.begin, word.end);
            cache.prefetch(word.code);
        }
        rest &= ~std::uint64_t{0} << end;
    }
    std::size_t pos = base;
    for (std::size_t i = 0; i < count; ++i) {
        const found_word& word = found[i];
        // The bytes before it: most often one space.
        if (word.begin == pos + 1 && text[pos] == ' ' && since_word == gap::none) {
            since_word = gap::one_space;
        } else {
            add_gap(out, pos, word.begin);
        }
        if (!word.non_ascii && held.empty()) {
            // Most words: kept in the slot and joined to nothing.
            const word_cache::entry* e = cache.find(words_at(word.begin, word.end), word.code);
            if (e != nullptr && (e->info & may_join_next) == 0 && word_cache::value_in_slot(*e)) {
                write_from_slot(out, *e, word.end - word.begin);
                since_word = gap::none;
                pos = word.end;
                continue;
            }
        }
        if (word.non_ascii) {
            add_words_beyond_ascii(out, word.begin, word.end);
        } else {
            add_word(out, word.begin, word.end, word.code);
            since_word = gap::none;
        }
        pos = word.end;
        if (whole) return pos;
    }
    add_gap(out, pos, next);
    return next;
}

// The bytes between words, all ASCII: spaces, and separators, which part
// words (the marks among them are written).
void translation_stream::state::add_gap(writer& out, std::size_t begin, std::size_t end) {
    for (std::size_t pos = begin; pos < end; ++pos) {
        const char c = text[pos];
        if (c == ' ') {
            // No key holds two spaces in a row.
            if (since_word == gap::none) {
                since_word = gap::one_space;
                continue;
            }
        } else if (is_separator_mark(c)) {
            if (!held.empty()) flush_held(out);
            char* p = out.room(1);
            *p = c;
            out.wrote(p + 1);
            emitted = true;
        }
        since_word = gap::parted;
        if (!held.empty()) flush_held(out);
    }
}

// Renders text from its start up to where more input could still change the
// rendering (unless input_ends), and returns how many bytes it consumed.
std::size_t translation_stream::state::process(std::string_view input, bool input_ends, writer& out) {
    text = input;
    at_end = input_ends;
    since_word = gap::parted;  // what was held back starts with a word that nothing before it can join
    std::size_t pos = 0;
    if (whole) {
        // A chain rendered whole, whose end the last call did not see.
        pos = add_whole(out, 0, whole_scanned);
        if (pos == std::string_view::npos) return 0;
    }
    while (pos < text.size()) {
        // Most of the text: a block at a time.
        std::size_t next = pos;
        if (text.size() - pos >= 64) next = add_block(out, pos);
        if (next == pos && !whole) {
            // Otherwise one step: the bytes up to the next word, or one word
            // that holds other bytes or may go on past the text.
            std::size_t begin = pos;
            while (begin < text.size() && !detail::is_word_byte(text[begin])) ++begin;
            add_gap(out, pos, begin);
            pos = begin;
            if (pos == text.size()) break;
            detail::word_scan scan;
            if (pos == open_word && open_word_scanned > 0) {
                scan = detail::scan_word(text, pos + open_word_scanned);
                scan.non_ascii = scan.non_ascii || open_word_non_ascii;
            } else {
                scan = detail::scan_word(text, pos);
            }
            open_word_scanned = 0;
            if (scan.end == text.size() && !at_end) {
                // The word may go on in the next input: hold it back, with
                // the held words before it.
                const std::size_t from = held.empty() ? pos : held.front().begin;
                open_word = pos - from;
                open_word_scanned = scan.end - pos;
                open_word_non_ascii = scan.non_ascii;
                clear_held();
                return from;
            }
            if (scan.non_ascii) {
                add_words_beyond_ascii(out, pos, scan.end);
            } else {
                add_word(out, pos, scan.end, code_at(pos, scan.end));
                since_word = gap::none;
            }
            next = scan.end;
        }
        pos = next;
        if (whole) {
            const std::size_t begin = held.front().begin;
            pos = add_whole(out, begin, whole_scanned);
            if (pos == std::string_view::npos) return begin;
        }
    }
    // The text ends between words: held words wait for the next one, unless
    // nothing can join them any more.
    if (!held.empty()) {
        if (!at_end && since_word != gap::parted) {
            const std::size_t from = held.front().begin;
            clear_held();
            return from;
        }
        flush_held(out);
    }
    return text.size();
}

translation_stream::translation_stream() : state_(std::make_unique<state>()) {}
translation_stream::~translation_stream() = default;
translation_stream::translation_stream(translation_stream&&) noexcept = default;
translation_stream& translation_stream::operator=(translation_stream&&) noexcept = default;

void translation_stream::feed(std::string_view bytes, std::string& out) {
    state& s = *state_;
    writer w(out);
    if (s.carry.empty()) {
        const std::size_t consumed = s.process(bytes, false, w);
        s.carry.assign(bytes.substr(consumed));
        return;
    }
    s.carry.append(bytes);
    const std::size_t consumed = s.process(s.carry, false, w);
    s.carry.erase(0, consumed);
}

void translation_stream::finish(std::string& out) {
    state& s = *state_;
    {
        writer w(out);
        s.process(s.carry, true, w);
    }
    s.carry.clear();
    s.open_word = s.open_word_scanned = 0;
    s.whole = false;
    s.emitted = false;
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
