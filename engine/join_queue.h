#pragma once
// The words held back for a key with a space (internal to the engine): a key
// such as "thank you" may still join the last of them to the word that comes
// next, so none can be written out yet.

#include <cstddef>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "engine/bytes.h"
#include "engine/phrase_pass.h"
#include "engine/rendered_word_cache.h"
#include "engine/token_writer.h"

namespace quillthorn::detail {

// The held words stand one space apart in the text, in text order, and each
// but the last cannot be written before the next: a key may join them. Each
// keeps a copy of its rendering and key parts, so that whatever they were
// taken from (the cache, a scratch rendering) may change meanwhile.
//
// Example: after push of "How" (which a key may join to the next word) and
// of "are", the two are joined: the stream takes both off and pushes the
// rendering of "How are" instead.
class join_queue {
public:
    struct held_word {
        std::size_t begin;  // its bytes in the text
        std::size_t end;
        key_parts parts;
        bool may_join_next;
        std::size_t length;                         // of its rendering, which is
        char short_text[bytes::padded_copy_width];  // here when it is padded and at most this long,
        std::size_t long_text = npos;               // else from here in long_texts_
    };

    [[nodiscard]] bool empty() const noexcept { return words_.empty(); }
    [[nodiscard]] std::size_t size() const noexcept { return words_.size(); }
    [[nodiscard]] const held_word& first() const noexcept { return words_.front(); }
    [[nodiscard]] const held_word& last() const noexcept { return words_.back(); }
    [[nodiscard]] const held_word& before_last() const noexcept { return words_[words_.size() - 2]; }

    void push(std::size_t begin, std::size_t end, const rendered_word& rendered) {
        held_word& word = words_.emplace_back();
        word.begin = begin;
        word.end = end;
        word.parts = *rendered.parts;
        word.may_join_next = rendered.may_join_next;
        word.length = rendered.text.size();
        if (rendered.padded && rendered.text.size() <= sizeof word.short_text) {
            std::memcpy(word.short_text, rendered.text.data(), sizeof word.short_text);
        } else {
            word.long_text = long_texts_.size();
            long_texts_.append(rendered.text);
        }
    }

    // Takes the last word off.
    void pop() {
        if (words_.back().long_text != npos) long_texts_.resize(words_.back().long_text);
        words_.pop_back();
    }

    // Writes every held word's rendering out, in order, and empties the queue.
    void write_to(token_writer& out) {
        for (const held_word& word : words_) {
            if (word.long_text == npos) {
                out.write_short(word.short_text, word.length);
            } else {
                out.write(std::string_view(long_texts_).substr(word.long_text, word.length));
            }
        }
        clear();
    }

    void clear() noexcept {
        words_.clear();
        long_texts_.clear();
    }

private:
    static constexpr std::size_t npos = std::string_view::npos;

    std::vector<held_word> words_;
    std::string long_texts_;
};

}  // namespace quillthorn::detail
