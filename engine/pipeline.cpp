// The rendering in one pass over the text, word by word.
//
// A word here is a run of word bytes: ASCII letters, digits, the underscore,
// the apostrophe, the question mark, and every byte of a character outside
// ASCII. Words are parted by spaces and by the other ASCII characters
// ("separators"), of which the marks . , ! ; are written out and the rest
// dropped. (Characters outside ASCII that are no word characters part the
// tokens inside a word; no key can cross them either.)
//
// Contraction forms lie inside words, and so do table keys, except that a
// key with a space can join two words one space apart. So a word renders the
// same wherever it stands, unless a key joins it to a neighbour; and whether
// a key can, the key parts of the two words' phrase-pass results tell (see
// phrase_pass.cpp). Hence:
//   - each distinct word is rendered once, the plain way (the four passes
//     over the word alone), and kept in a cache with its key parts;
//   - a word that no key can join to its neighbours is written out at once:
//     this is the path nearly every word takes, one lookup and one copy;
//   - a word that a key might join to the next is held until the next word
//     is known; neighbours that a key could join are rendered as one group,
//     and the group is held in turn while a key might join it to the next;
//   - a word without piece bytes (no ASCII letter, apostrophe or question
//     mark: numbers, and most words of other scripts) holds no contraction
//     or key and joins nothing: the word pass alone renders it, without the
//     cache, and mostly gives it back as it is.
// A chain of groups past a kilobyte is rendered whole up to the next
// separator, in one go, so that its cost does not grow with its square.
//
// Much of the time goes to fetching cache slots from memory, so the text is
// read 64 bytes at a time: the words of a block are found from bit masks,
// and their slots fetched together, before any of them is looked up.

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <deque>
#include <string>
#include <utility>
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

// Appends to a string through a pointer: room() makes room ahead of the
// writes (with 16 bytes to spare, for copies of whole 16-byte blocks), and
// the string is cut back to what was written when the writer goes.
class writer {
public:
    explicit writer(std::string& out) noexcept
        : out_(out), cursor_(out.data() + out.size()), end_(out.data() + out.size()) {}
    ~writer() { out_.resize(written()); }
    writer(const writer&) = delete;
    writer& operator=(const writer&) = delete;

    [[nodiscard]] char* room(std::size_t n) {
        if (static_cast<std::size_t>(end_ - cursor_) < n + 16) grow(n + 16);
        return cursor_;
    }
    void wrote(char* end) noexcept { cursor_ = end; }

private:
    [[nodiscard]] std::size_t written() const noexcept { return static_cast<std::size_t>(cursor_ - out_.data()); }

    // The string fills what it grows by with zeros: grow by a little at a
    // time, so that each byte is filled about once.
    void grow(std::size_t n) {
        const std::size_t size = written();
        out_.resize(size + std::max(n, std::size_t{1} << 14));
        cursor_ = out_.data() + size;
        end_ = out_.data() + out_.size();
    }

    std::string& out_;
    char* cursor_;
    char* end_;
};

struct fresh_rendering {
    std::string text;
    detail::key_parts parts;
};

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
            if (is_ascii_letter(b)) {
                ++end;
            } else if ((b >= '0' && b <= '9') || b == '_') {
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
            detail::append_translated_word(token, out);
        } else {
            out += token;
        }
        pos = end;
    }
}

// Renders text the plain way: the contraction pass in each run of piece
// bytes, the phrase pass with the key parts at both ends, then the word pass
// and the rejoin step. text holds only word bytes and spaces: one word, or a
// group of words.
void render_text(std::string_view text, std::string& contracted, fresh_rendering& rendered) {
    rendered.text.clear();
    rendered.parts = {};
    if (std::none_of(text.begin(), text.end(), [](char c) { return detail::is_piece_byte(c); })) {
        // No contraction and no key can lie in it (words of other scripts).
        write_tokens(text, rendered.text);
        return;
    }
    // A contraction counts where no word character stands next to it.
    contracted.clear();
    bool after_word_char = false;
    for (std::size_t pos = 0; pos < text.size();) {
        const std::size_t end = detail::piece_end(text, pos);
        if (end > pos) {
            bool word_char_after = false;
            if (end < text.size()) {
                // No ASCII separator is in text: an ASCII byte after a piece
                // is a digit or the underscore.
                word_char_after = static_cast<unsigned char>(text[end]) < 0x80 || wide_char_at(text, end).is_word;
            }
            detail::apply_contractions(text.substr(pos, end - pos), after_word_char, word_char_after, contracted);
            after_word_char = is_ascii_letter(text[end - 1]);
            pos = end;
        } else if (static_cast<unsigned char>(text[pos]) < 0x80) {
            contracted += text[pos++];
            after_word_char = true;
        } else {
            const wide_char w = wide_char_at(text, pos);
            contracted.append(text, pos, w.length);
            after_word_char = w.is_word;
            pos += w.length;
        }
    }
    const detail::phrased_text phrased = detail::apply_phrases_with_parts(contracted);
    rendered.parts = phrased.parts;
    write_tokens(phrased.text, rendered.text);
}

}  // namespace

struct translation_stream::state {
    // A rendering's info, as the cache keeps it: bits for the two flags,
    // and above them the index + 1 of its key parts (0: it holds none).
    static constexpr std::uint32_t starts_with_mark = 1;  // a '?' first: no space before it
    static constexpr std::uint32_t may_join_next = 2;     // a key with a space may join it to the next word
    static constexpr unsigned parts_shift = 2;

    // Longer words are rendered on the spot and not kept (most are lines of
    // scripts without spaces, seldom seen twice).
    static constexpr std::size_t longest_kept_word = 64;
    // Likewise for groups; a chain of groups that grows past this is
    // rendered whole.
    static constexpr std::size_t longest_kept_group = 1024;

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

    // Between words: how the last word is parted from what follows.
    enum class gap { none, one_space, parted };

    word_cache cache{std::size_t{24} << 20};
    std::deque<detail::key_parts> parts;  // of the cached renderings

    std::vector<held_word> held;
    std::deque<std::string> spot;              // renderings made on the spot for held words
    std::deque<detail::key_parts> spot_parts;  // and their key parts
    std::string contracted;                    // scratch for render_text
    fresh_rendering fresh;                     // scratch for render_text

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
    // A chain to render whole: set when it is found, and kept while its end
    // is still to come (scanned then counts from the start of what was held
    // back).
    bool whole = false;
    std::size_t whole_scanned = 0;

    std::string carry;  // what the last call held back

    std::size_t process(std::string_view input, bool input_ends, writer& out);
    std::size_t add_block(writer& out, std::size_t base);
    void add_gap(writer& out, std::size_t begin, std::size_t end);
    void part_words(writer& out, std::size_t base, std::uint64_t marks);

    // Words.
    void add_word(writer& out, std::size_t begin, std::size_t end, const word_cache::key_code& code,
                  const word_cache::entry* found);
    void add_token_word(writer& out, std::size_t begin, std::size_t end, bool non_ascii);
    held_word look_up_group(std::size_t begin, std::size_t end);
    held_word render_new(std::size_t begin, std::size_t end, const word_cache::key_code& code, bool keep);
    void add_held(writer& out, const held_word& word);
    void clear_held();
    std::size_t add_whole(writer& out, std::size_t begin, std::size_t scanned);

    // Output.
    void write_rendering(writer& out, std::string_view rendering, bool mark_first);
    void write_held(writer& out, const held_word& word);
    void flush_held(writer& out);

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

void translation_stream::state::write_held(writer& out, const held_word& word) {
    if (!word.from_cache) {
        write_rendering(out, word.spot, (word.info & starts_with_mark) != 0);
    } else if (word_cache::value_in_slot(word.cached)) {
        write_from_slot(out, word.cached, word.end - word.begin);
    } else {
        write_rendering(out, word_cache::value_of(word.cached, words_at(word.begin, word.end)),
                        (word.info & starts_with_mark) != 0);
    }
}

void translation_stream::state::clear_held() {
    held.clear();
    if (!spot.empty()) {
        spot.clear();
        spot_parts.clear();
    }
}

void translation_stream::state::flush_held(writer& out) {
    for (const held_word& word : held) write_held(out, word);
    clear_held();
}

// Renders text[begin, end) the plain way, and keeps the rendering when asked
// to, unless the cache is full while words are held (their entries must stay
// valid, so the cache starts afresh only when none is).
translation_stream::state::held_word translation_stream::state::render_new(std::size_t begin, std::size_t end,
                                                                         const word_cache::key_code& code, bool keep) {
    const std::string_view words = words_at(begin, end);
    render_text(words, contracted, fresh);
    std::uint32_t info = 0;
    if (!fresh.text.empty() && fresh.text[0] == '?') info |= starts_with_mark;
    if (fresh.parts.ends.any()) info |= may_join_next;
    const bool has_parts = fresh.parts.ends.any() || fresh.parts.starts.any();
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

// A group of words one space apart, from the cache or rendered now.
translation_stream::state::held_word translation_stream::state::look_up_group(std::size_t begin, std::size_t end) {
    const word_cache::key_code code = code_at(begin, end);
    if (const word_cache::entry* found = cache.find(words_at(begin, end), code))
        return {begin, end, true, *found, {}, found->info, parts_of(found->info)};
    return render_new(begin, end, code, end - begin <= longest_kept_group);
}

// The word at text[begin, end), with its key code and its cache entry (or
// nullptr), when it does not take the common path of add_block.
void translation_stream::state::add_word(writer& out, std::size_t begin, std::size_t end,
                                         const word_cache::key_code& code, const word_cache::entry* found) {
    add_held(out, found != nullptr ? held_word{begin, end, true, *found, {}, found->info, parts_of(found->info)}
                                   : render_new(begin, end, code, end - begin <= longest_kept_word));
}

// A word that may have to wait. Held words are always one space apart, and
// each but the last could be joined by what follows it.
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
        if (end - begin > longest_kept_group) {
            whole = true;
            whole_scanned = end;
            return;
        }
        held.pop_back();
        held.back() = look_up_group(begin, end);
    }
    if ((held.back().info & may_join_next) == 0) flush_held(out);
}

// A word without piece bytes: no contraction and no key can lie in it, nor
// join it to a neighbour, so the word pass alone renders it, a token at a
// time (characters outside ASCII that are no word characters part tokens).
// Most such words are words of other scripts that come back as they are.
void translation_stream::state::add_token_word(writer& out, std::size_t begin, std::size_t end, bool non_ascii) {
    if (!held.empty()) flush_held(out);
    if (!non_ascii) {
        // Digits and underscores: one token, kept as it is.
        write_rendering(out, words_at(begin, end), false);
        return;
    }
    std::size_t pos = begin;
    while (pos < end) {
        unicode::word_shape shape;
        std::size_t token_end = pos;
        std::size_t parting = 0;  // the length of the character that ends the token
        while (token_end < end) {
            const unicode::decoded_char d = unicode::decode_utf8_fast(text, token_end);
            const std::uint8_t flags = unicode::char_flags(d.code_point);
            if ((flags & unicode::char_flag::word) == 0) {
                parting = d.length;
                break;
            }
            shape.add(d.code_point, flags);
            token_end += d.length;
        }
        if (token_end > pos) {
            const std::string_view token = words_at(pos, token_end);
            if (shape.renders_as_itself()) {
                write_rendering(out, token, false);
            } else {
                fresh.text.clear();
                detail::append_translated_word(token, fresh.text);
                write_rendering(out, fresh.text, false);
            }
        }
        pos = token_end + parting;
    }
}

// A chain of groups past longest_kept_group, from text[begin] (its first
// held word): rendered whole up to the next separator, which is looked for
// from text[scanned]. Returns where to go on, or npos when the text ends
// first and more is to come: the chain is then held back, scanned up to
// whole_scanned.
std::size_t translation_stream::state::add_whole(writer& out, std::size_t begin, std::size_t scanned) {
    std::size_t pos = scanned;
    while (pos < text.size() && (text[pos] == ' ' || detail::is_word_byte(text[pos]))) ++pos;
    clear_held();
    if (pos == text.size() && !at_end) {
        whole = true;
        whole_scanned = pos - begin;
        return std::string_view::npos;
    }
    render_text(words_at(begin, pos), contracted, fresh);
    write_rendering(out, fresh.text, !fresh.text.empty() && fresh.text[0] == '?');
    whole = false;
    since_word = gap::parted;
    return pos;
}

// The bytes between words: spaces, and separators, which part words (the
// marks among them are written). One space right after a word keeps a held
// word waiting for the next; anything more parts them (no key holds two
// spaces in a row).
void translation_stream::state::add_gap(writer& out, std::size_t begin, std::size_t end) {
    if (begin == end) return;
    if (since_word == gap::none && text[begin] == ' ') {
        since_word = gap::one_space;
        if (++begin == end) return;
    }
    since_word = gap::parted;
    if (!held.empty()) flush_held(out);
    char* const start = out.room(end - begin);
    char* p = start;
    for (std::size_t pos = begin; pos < end; ++pos) {
        *p = text[pos];
        p += detail::is_separator_mark(text[pos]) ? 1 : 0;
    }
    if (p != start) {
        out.wrote(p);
        emitted = true;
    }
}

// Words parted by what lies between them: held words are written, then the
// marks among those bytes (the bits of marks, in the block at base).
void translation_stream::state::part_words(writer& out, std::size_t base, std::uint64_t marks) {
    if (!held.empty()) flush_held(out);
    if (marks == 0) return;
    char* p = out.room(64);
    for (; marks != 0; marks &= marks - 1) *p++ = text[base + static_cast<unsigned>(std::countr_zero(marks))];
    out.wrote(p);
    emitted = true;
}

// The common case: the words that lie wholly in the 64 bytes from base,
// with the bytes between them. Their cache slots are fetched together first:
// waiting for those is most of what a word costs. Returns where to go on: at
// a word that runs past the block, or right after the block.
std::size_t translation_stream::state::add_block(writer& out, std::size_t base) {
    struct found_word {
        std::size_t begin;
        std::size_t end;
        bool has_piece_bytes;
        bool non_ascii;
        word_cache::key_code code;  // for words with piece bytes
    };
    std::array<found_word, 32> found;  // words, at least one byte apart
    std::size_t count = 0;
    std::size_t next = base + 64;
    const detail::byte_masks masks = detail::classify_64(text.data() + base);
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
        word.has_piece_bytes = (masks.piece & bits) != 0;
        word.non_ascii = (masks.non_ascii & bits) != 0;
        if (word.has_piece_bytes) {
            word.code = code_at(word.begin, word.end);
            cache.prefetch(word.code);
        }
        rest &= ~std::uint64_t{0} << end;
    }
    // The bytes before each word, and after the last, as add_gap takes
    // them, but from the masks.
    const auto add_gap_here = [&](std::size_t begin, std::size_t end) {
        if (end == begin + 1 && text[begin] == ' ' && since_word == gap::none) {
            since_word = gap::one_space;
        } else if (end != begin) {
            since_word = gap::parted;
            const std::uint64_t below_end = end - base == 64 ? ~std::uint64_t{0} : (std::uint64_t{1} << (end - base)) - 1;
            const std::uint64_t marks = masks.mark & below_end & ~((std::uint64_t{1} << (begin - base)) - 1);
            if (!held.empty() || marks != 0) part_words(out, base, marks);
        }
    };
    std::size_t pos = base;
    for (std::size_t i = 0; i < count; ++i) {
        const found_word& word = found[i];
        add_gap_here(pos, word.begin);
        pos = word.end;
        since_word = gap::none;
        if (!word.has_piece_bytes) {
            add_token_word(out, word.begin, word.end, word.non_ascii);
            continue;
        }
        // Most words: kept in the slot, and no key can join them to a word
        // held before or to the next.
        const word_cache::entry* e = cache.find(words_at(word.begin, word.end), word.code);
        if (e != nullptr && (e->info & may_join_next) == 0 && word_cache::value_in_slot(*e) &&
            (held.empty() || !detail::may_join(held.back().parts, parts_of(e->info)))) {
            if (!held.empty()) flush_held(out);
            write_from_slot(out, *e, word.end - word.begin);
            continue;
        }
        add_word(out, word.begin, word.end, word.code, e);
        if (whole) return pos;
    }
    add_gap_here(pos, next);
    return next;
}

// Renders text from its start up to where more input could still change the
// rendering (unless input_ends), and returns how many bytes it consumed.
std::size_t translation_stream::state::process(std::string_view input, bool input_ends, writer& out) {
    text = input;
    at_end = input_ends;
    since_word = gap::parted;  // what was held back starts with a word that nothing before it can join
    // Where the word the last call held back was scanned up to, if it did.
    const std::size_t resume_at = open_word;
    const std::size_t resume_scanned = std::exchange(open_word_scanned, 0);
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
            // Otherwise one step: the bytes up to the next word, and the
            // word, which may be long or go on past the text.
            std::size_t begin = pos;
            while (begin < text.size() && !detail::is_word_byte(text[begin])) ++begin;
            add_gap(out, pos, begin);
            if (begin == text.size()) break;
            const std::size_t scanned = begin == resume_at ? resume_scanned : 0;
            const std::size_t end = detail::scan_word(text, begin + scanned);
            if (end == text.size() && !at_end) {
                // Hold it back, with the held words before it.
                const std::size_t from = held.empty() ? begin : held.front().begin;
                open_word = begin - from;
                open_word_scanned = end - begin;
                clear_held();
                return from;
            }
            const std::string_view word = words_at(begin, end);
            if (std::any_of(word.begin(), word.end(), [](char c) { return detail::is_piece_byte(c); })) {
                const word_cache::key_code code = code_at(begin, end);
                add_word(out, begin, end, code, cache.find(word, code));
            } else {
                add_token_word(out, begin, end, detail::ascii_end(word, 0) != word.size());
            }
            since_word = gap::none;
            next = end;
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
    std::size_t from = 0;  // where in bytes what is held back starts
    if (!s.carry.empty()) {
        // Give what the last call held back a little of the input at a time,
        // until what is held back lies wholly in the input: copying all of
        // it behind the held-back bytes would cost a pass over the input.
        std::size_t taken = 0;
        for (;;) {
            const std::size_t more = std::min(bytes.size() - taken, std::max(s.carry.size(), std::size_t{256}));
            s.carry.append(bytes.substr(taken, more));
            taken += more;
            s.carry.erase(0, s.process(s.carry, false, w));
            if (taken == bytes.size()) return;
            if (s.carry.size() <= taken) break;
        }
        from = taken - s.carry.size();
        s.carry.clear();
    }
    const std::size_t consumed = s.process(bytes.substr(from), false, w);
    s.carry.assign(bytes.substr(from + consumed));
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
