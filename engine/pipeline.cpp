// The rendering in one pass over the text, word by word: translation_stream.
// The engine's terms (word, piece, key parts, held word, group, chain,
// carry) are defined in HACKING.md.
//
// Contraction forms lie inside words, and so do table keys, except that a
// key with a space can join two words one space apart. So a word renders the
// same wherever it stands, unless a key joins it to a neighbour; and whether
// a key can, the key parts of the two words' renderings tell (see
// phrase_pass.cpp). Hence:
//   - each distinct word is rendered once, the plain way (word_renderer), and
//     kept with its key parts (rendered_word_cache);
//   - a word that no key can join to its neighbours is written out at once:
//     this is the path nearly every word takes, one lookup and one copy;
//   - a word that a key might join to the next is held (join_queue) until
//     the next word is known; neighbours that a key could join are rendered
//     as one group, and the group is held in turn while a key might join it
//     to the next;
//   - a word without piece bytes (numbers, and most words of other scripts)
//     holds no contraction or key and joins nothing: the word pass alone
//     renders it, without the cache, and mostly gives it back as it is.
// A chain of groups past a kilobyte is rendered whole up to the next
// separator, in one go, so that its cost does not grow with its square.
//
// Much of the time goes to fetching cache slots from memory, so the text is
// read 64 bytes at a time: the words of a block are found from bit masks,
// and their slots fetched together, before any of them is looked up. A word
// may run on from one block into the next; the last block of the text is
// read from a padded copy.

#include <algorithm>
#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <utility>

#include "engine/alphabet.h"
#include "engine/byte_scan.h"
#include "engine/bytes.h"
#include "engine/join_queue.h"
#include "engine/large_pages.h"
#include "engine/phrase_pass.h"
#include "engine/rendered_word_cache.h"
#include "engine/token_writer.h"
#include "engine/translate.h"
#include "engine/word_pass.h"
#include "engine/word_renderer.h"

namespace quillthorn {
namespace {

using detail::cache_key;
using detail::join_queue;
using detail::rendered_word;
using detail::rendered_word_cache;
using detail::token_writer;

constexpr std::size_t npos = std::string_view::npos;

// Longer words are rendered on the spot and not kept (most are lines of
// scripts without spaces, seldom seen twice).
constexpr std::size_t longest_kept_word = 64;
// Likewise for groups; a chain of groups that grows past this is rendered
// whole.
constexpr std::size_t longest_kept_group = 1024;

// The bits below bit n of a block's mask.
constexpr std::uint64_t low_bits(std::size_t n) noexcept {
    return n >= 64 ? ~std::uint64_t{0} : (std::uint64_t{1} << n) - 1;
}

// The padding of the last block belongs to no class.
static_assert(!alphabet::is_word_byte('\0') && !alphabet::is_piece_byte('\0') && !alphabet::is_separator_mark('\0'));

// What the stream keeps from one call to the next: the long-lived parts, and
// where the last call stopped.
struct stream_state {
    rendered_word_cache cache{std::size_t{24} << 20};
    detail::word_renderer renderer;
    join_queue held;  // empty between calls
    token_writer out;
    std::string tokens;  // the word pass's rendering of a word without piece bytes

    std::string carry;  // the bytes the last call held back

    // A word whose end the last call did not see, as an offset in carry and
    // how far it was scanned then, so that an endless word is not scanned
    // again with every call.
    struct unfinished_word {
        std::size_t begin = 0;
        std::size_t scanned = 0;  // 0: none
        bool has_piece_bytes = false;
        bool outside_ascii = false;
    } open_word;

    // A chain to render whole, whose end the last call did not see: it
    // starts carry, and was scanned up to chain_scanned.
    bool open_chain = false;
    std::size_t chain_scanned = 0;
};

// A word of the text, as a block finds it.
struct found_word {
    std::size_t begin;
    std::size_t end;
    bool has_piece_bytes;
    bool outside_ascii;
    cache_key key;  // for words with piece bytes
};

// One call's reading of a text: the block loop.
class reading {
public:
    reading(stream_state& state, std::string_view text, bool at_end) noexcept
        : s_(state), text_(text), at_end_(at_end), resume_(std::exchange(state.open_word, {})) {}

    // Renders the text from its start up to where more input could still
    // change the rendering (all of it when the text ends), and returns how
    // many bytes it consumed.
    std::size_t run();

private:
    // Between words: how the last word is parted from what follows.
    enum class gap { none, one_space, parted };

    std::size_t add_block(std::size_t base);
    [[nodiscard]] detail::byte_masks classify(std::size_t base, std::size_t length) const noexcept;
    [[nodiscard]] std::size_t next_block(std::size_t base, std::size_t length) noexcept;
    // A word that ends in the block: its key, if it needs one, and its slot
    // fetched.
    void find_word(found_word& word, std::size_t begin, std::size_t end, bool has_piece_bytes,
                   bool outside_ascii) const noexcept {
        word.begin = begin;
        word.end = end;
        word.has_piece_bytes = has_piece_bytes;
        word.outside_ascii = outside_ascii;
        if (has_piece_bytes) {
            word.key = detail::cache_key_of(words_at(begin, end), text_.data() + text_.size());
            s_.cache.prefetch(word.key);
        }
    }

    // The bytes from begin to end between two words, or the part of them in
    // the block at base, whose separator marks are the set bits of marks:
    // spaces, and separators, which part words (the marks among them are
    // written). One space right after a word keeps a held word waiting for
    // the next; anything more parts them (no key holds two spaces in a row).
    void add_gap(std::size_t begin, std::size_t end, std::uint64_t marks, std::size_t base) {
        if (end == begin + 1 && text_[begin] == ' ' && since_word_ == gap::none) {
            since_word_ = gap::one_space;
        } else if (end > begin) {
            part_words(marks & low_bits(end - base) & ~low_bits(begin - base), base);
        }
    }
    void part_words(std::uint64_t marks, std::size_t base);
    // Each returns false where it found a chain to render whole, which takes
    // the words after it.
    bool add_word(const found_word& word);
    bool add_held(std::size_t begin, std::size_t end, const rendered_word& word);
    std::size_t add_chain(std::size_t begin, std::size_t scanned);
    [[nodiscard]] rendered_word look_up_group(std::size_t begin, std::size_t end);
    [[nodiscard]] rendered_word render_new(std::size_t begin, std::size_t end, const cache_key& key,
                                           std::size_t longest_kept);
    void write_held();

    [[nodiscard]] std::string_view words_at(std::size_t begin, std::size_t end) const noexcept {
        return std::string_view(text_.data() + begin, end - begin);
    }

    stream_state& s_;
    const std::string_view text_;
    const bool at_end_;
    const stream_state::unfinished_word resume_;  // the word the last call held back

    // What a held word waits for: what follows it was seen up to here. A call
    // starts with what the last one held back, which begins with a word that
    // nothing before it can join.
    gap since_word_ = gap::parted;
    // A word that runs past the block read last: where it begins (npos:
    // none), and what it holds so far.
    std::size_t open_begin_ = npos;
    bool open_has_piece_bytes_ = false;
    bool open_outside_ascii_ = false;
    // A chain found to render whole: the held words, and the text scanned up
    // to chain_scanned_.
    bool chain_found_ = false;
    std::size_t chain_scanned_ = 0;
};

std::size_t reading::run() {
    std::size_t pos = 0;
    if (s_.open_chain) {
        pos = add_chain(0, s_.chain_scanned);
        if (pos == npos) return 0;
    }
    while (pos < text_.size()) {
        pos = add_block(pos);
        if (chain_found_) {
            const std::size_t begin = s_.held.first().begin;
            pos = add_chain(begin, chain_scanned_);
            if (pos == npos) return begin;
        }
    }
    if (open_begin_ != npos) {
        // The text stops inside a word: hold it back, with the held words
        // before it.
        const std::size_t from = s_.held.empty() ? open_begin_ : s_.held.first().begin;
        s_.open_word = {open_begin_ - from, text_.size() - open_begin_, open_has_piece_bytes_, open_outside_ascii_};
        s_.held.clear();
        return from;
    }
    // The text stops between words: held words wait for the next one, unless
    // nothing can join them any more.
    if (!s_.held.empty()) {
        if (!at_end_ && since_word_ != gap::parted) {
            const std::size_t from = s_.held.first().begin;
            s_.held.clear();
            return from;
        }
        write_held();
    }
    return text_.size();
}

// The 64 bytes from base, or what the text has left: the words that end in
// them, each with the bytes before it, and the bytes after the last. Their
// cache slots are fetched together first: waiting for those is most of what
// a word costs. Returns where to go on.
std::size_t reading::add_block(std::size_t base) {
    const std::size_t length = std::min<std::size_t>(64, text_.size() - base);
    const detail::byte_masks masks = classify(base, length);
    // A word that reaches the block's last byte may go on past it, unless
    // the text ends there.
    const std::uint64_t last_byte = at_end_ && base + length == text_.size() ? 0 : std::uint64_t{1} << (length - 1);

    // The words, as runs of set bits: adding a run's lowest bit clears the
    // run. First the word from the blocks before, if it goes on here, then
    // words at least one byte apart.
    std::array<found_word, 33> found;
    std::size_t count = 0;
    std::uint64_t rest = masks.word;
    if (open_begin_ != npos) {
        const std::uint64_t run = rest & ~(rest + 1);
        open_has_piece_bytes_ = open_has_piece_bytes_ || (masks.piece & run) != 0;
        open_outside_ascii_ = open_outside_ascii_ || (masks.non_ascii & run) != 0;
        if ((run & last_byte) != 0) return next_block(base, length);
        find_word(found[count++], open_begin_, base + static_cast<std::size_t>(std::bit_width(run)),
                  open_has_piece_bytes_, open_outside_ascii_);
        open_begin_ = npos;
        rest ^= run;
    }
    while (rest != 0) {
        const std::uint64_t run = rest & ~(rest + (rest & (0 - rest)));
        const std::size_t begin = base + static_cast<std::size_t>(std::countr_zero(run));
        const bool has_piece_bytes = (masks.piece & run) != 0;
        const bool outside_ascii = (masks.non_ascii & run) != 0;
        if ((run & last_byte) != 0) {
            open_begin_ = begin;
            open_has_piece_bytes_ = has_piece_bytes;
            open_outside_ascii_ = outside_ascii;
            break;
        }
        find_word(found[count++], begin, base + static_cast<std::size_t>(std::bit_width(run)), has_piece_bytes,
                  outside_ascii);
        rest ^= run;
    }

    std::size_t pos = base;  // the bytes from here on are still to be handled
    for (std::size_t i = 0; i < count; ++i) {
        const found_word& word = found[i];
        add_gap(pos, word.begin, masks.mark, base);
        pos = word.end;
        if (!add_word(word)) {
            open_begin_ = npos;  // the chain's scan takes the rest
            return pos;
        }
    }
    add_gap(pos, open_begin_ != npos ? open_begin_ : base + length, masks.mark, base);
    return next_block(base, length);
}

detail::byte_masks reading::classify(std::size_t base, std::size_t length) const noexcept {
    if (length == 64) return detail::classify_64(text_.data() + base);
    char padded[64] = {};
    std::memcpy(padded, text_.data() + base, length);
    return detail::classify_64(padded);
}

// After the block at base: the next block, unless the word open at its end
// is the one the last call held back, which is known to go on as far as it
// was scanned then. (The jump stops short of the text's last byte, so that a
// word that ends the text ends in a block.)
std::size_t reading::next_block(std::size_t base, std::size_t length) noexcept {
    std::size_t next = base + length;
    if (open_begin_ != npos && open_begin_ == resume_.begin && resume_.scanned != 0) {
        next = std::max(next, std::min(resume_.begin + resume_.scanned, text_.size() - 1));
        open_has_piece_bytes_ = open_has_piece_bytes_ || resume_.has_piece_bytes;
        open_outside_ascii_ = open_outside_ascii_ || resume_.outside_ascii;
    }
    return next;
}

// The bytes between two words that one space does not keep together: held
// words are written, then the marks among them.
void reading::part_words(std::uint64_t marks, std::size_t base) {
    since_word_ = gap::parted;
    if (!s_.held.empty()) write_held();
    s_.out.write_marks(text_.data() + base, marks);
}

bool reading::add_word(const found_word& word) {
    since_word_ = gap::none;
    const std::string_view words = words_at(word.begin, word.end);
    if (!word.has_piece_bytes) {
        // No contraction or key lies in it or joins it to a neighbour: the
        // word pass alone renders it. A word of ASCII bytes without piece
        // bytes is digits and underscores, one token that stays.
        if (!s_.held.empty()) write_held();
        s_.out.write(word.outside_ascii ? detail::render_tokens(words, s_.tokens) : words);
        return true;
    }
    // Most words: kept in the slot, and no key can join them to a word held
    // before or to the next.
    const rendered_word_cache::entry* e = s_.cache.find(words, word.key);
    if (e != nullptr && !rendered_word_cache::may_join_next(*e) && rendered_word_cache::in_slot(*e)) {
        const bool after_held = !s_.held.empty();
        if (!after_held || !detail::may_join(s_.held.last().parts, s_.cache.parts_of(*e))) {
            if (after_held) write_held();
            const rendered_word_cache::slot_value rendering = rendered_word_cache::rendering_in_slot(*e, words.size());
            s_.out.write_short(rendering.bytes, rendering.length);
            return true;
        }
    }
    return add_held(word.begin, word.end,
                    e != nullptr ? s_.cache.rendering_of(*e, words)
                                 : render_new(word.begin, word.end, word.key, longest_kept_word));
}

// A word that a key might join to a neighbour. Held words are always one
// space apart, and each but the last could be joined by what follows it.
bool reading::add_held(std::size_t begin, std::size_t end, const rendered_word& word) {
    join_queue& held = s_.held;
    if (held.empty() && !word.may_join_next) {
        if (word.padded && word.text.size() <= detail::bytes::padded_copy_width) {
            s_.out.write_short(word.text.data(), word.text.size());
        } else {
            s_.out.write(word.text);
        }
        return true;
    }
    held.push(begin, end, word);
    // Join it with the word before while a key could join them.
    while (held.size() > 1 && detail::may_join(held.before_last().parts, held.last().parts)) {
        const std::size_t group_begin = held.before_last().begin;
        const std::size_t group_end = held.last().end;
        if (group_end - group_begin > longest_kept_group) {
            chain_found_ = true;
            chain_scanned_ = group_end;
            return false;
        }
        held.pop();
        held.pop();
        held.push(group_begin, group_end, look_up_group(group_begin, group_end));
    }
    if (!held.last().may_join_next) write_held();
    return true;
}

// A chain of groups past longest_kept_group, from text[begin] (its first
// held word): rendered whole up to the next separator, which is looked for
// from text[scanned]. Returns where to go on, or npos when the text stops
// first and more is to come: the chain is then held back.
std::size_t reading::add_chain(std::size_t begin, std::size_t scanned) {
    std::size_t pos = scanned;
    while (pos < text_.size() && (text_[pos] == ' ' || alphabet::is_word_byte(text_[pos]))) ++pos;
    s_.held.clear();
    chain_found_ = false;
    if (pos == text_.size() && !at_end_) {
        s_.open_chain = true;
        s_.chain_scanned = pos - begin;
        return npos;
    }
    s_.open_chain = false;
    s_.out.write(s_.renderer.render(words_at(begin, pos)).text);
    since_word_ = gap::parted;
    return pos;
}

// A group of words one space apart, from the cache or rendered now.
rendered_word reading::look_up_group(std::size_t begin, std::size_t end) {
    const std::string_view words = words_at(begin, end);
    const cache_key key = detail::cache_key_of(words, text_.data() + text_.size());
    if (const rendered_word_cache::entry* e = s_.cache.find(words, key)) return s_.cache.rendering_of(*e, words);
    return render_new(begin, end, key, longest_kept_group);
}

// Renders text[begin, end) the plain way, and keeps the rendering unless it
// is of more than longest_kept bytes.
rendered_word reading::render_new(std::size_t begin, std::size_t end, const cache_key& key, std::size_t longest_kept) {
    const std::string_view words = words_at(begin, end);
    const detail::word_renderer::rendering& rendered = s_.renderer.render(words);
    if (words.size() <= longest_kept) s_.cache.keep(words, key, rendered.text, rendered.parts);
    // A word given back as it is may be copied from the text in a padded
    // copy, where the text goes on that far.
    const bool padded =
        rendered.text.data() == words.data() && begin + detail::bytes::padded_copy_width <= text_.size();
    return {rendered.text, padded, &rendered.parts, rendered.parts.ends.any()};
}

void reading::write_held() { s_.held.write_to(s_.out); }

// Writes to the end of a string while it lasts.
class attached {
public:
    attached(token_writer& writer, std::string& out) noexcept : writer_(writer) { writer.attach(out); }
    ~attached() { writer_.detach(); }
    attached(const attached&) = delete;
    attached& operator=(const attached&) = delete;

private:
    token_writer& writer_;
};

}  // namespace

struct translation_stream::state : stream_state {};

translation_stream::translation_stream() : state_(std::make_unique<state>()) {}
translation_stream::~translation_stream() = default;
translation_stream::translation_stream(translation_stream&&) noexcept = default;
translation_stream& translation_stream::operator=(translation_stream&&) noexcept = default;

void translation_stream::feed(std::string_view bytes, std::string& out) {
    state& s = *state_;
    const attached writing(s.out, out);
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
            s.carry.erase(0, reading(s, s.carry, false).run());
            if (taken == bytes.size()) return;
            if (s.carry.size() <= taken) break;
        }
        from = taken - s.carry.size();
        s.carry.clear();
    }
    const std::size_t consumed = reading(s, bytes.substr(from), false).run();
    s.carry.assign(bytes.substr(from + consumed));
}

void translation_stream::finish(std::string& out) {
    state& s = *state_;
    {
        const attached writing(s.out, out);
        reading(s, s.carry, true).run();
    }
    s.carry.clear();
    s.open_word = {};
    s.open_chain = false;
    s.out.start_text();
}

std::string translate_to_early_modern_english(std::string_view text) {
    std::string out;
    out.reserve(text.size() + text.size() / 8);
    // A large rendering is written once, front to back, into fresh memory:
    // in large pages, that costs a page fault for each 2 MiB of it rather
    // than for each 4 KiB, which on a virtual machine can cost as much as
    // the rendering.
    detail::advise_large_pages(out.data(), out.capacity());
    translation_stream stream;
    stream.feed(text, out);
    stream.finish(out);
    return out;
}

}  // namespace quillthorn
