#include <array>
#include <cstring>

#include "engine/passes.h"
#include "engine/translation_dict.h"

namespace quillthorn::detail {
namespace {

// The contracted forms the first pass expands, matched case-sensitively as
// whole words. The table holds other apostrophe rows too ("they've",
// "I'd've"); those are left to the phrase pass.
constexpr std::array<std::string_view, 29> contraction_forms{
    "isn't",  "wasn't", "can't",  "don't",   "doesn't", "won't",  "aren't", "weren't",
    "I'd",    "I'll",   "I'm",    "I've",    "you'd",   "you'll", "you're", "you've",
    "he'd",   "he'll",  "he's",   "she'd",   "she'll",  "she's",  "we'd",   "we'll",
    "we're",  "we've",  "they'd", "they'll", "they're"};

constexpr bool is_ascii_letter(char c) noexcept { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

}  // namespace

void apply_contractions(std::string_view piece, bool word_before, bool word_after, std::string& out) {
    // Every form holds an apostrophe; most pieces hold none.
    if (std::memchr(piece.data(), '\'', piece.size()) == nullptr) {
        out.append(piece);
        return;
    }
    std::size_t copied = 0;
    std::size_t pos = 0;
    while (pos < piece.size()) {
        const bool starts_word = is_ascii_letter(piece[pos]) && (pos == 0 ? !word_before : !is_ascii_letter(piece[pos - 1]));
        if (!starts_word) {
            ++pos;
            continue;
        }
        std::size_t matched = 0;
        for (std::string_view form : contraction_forms) {
            if (piece.compare(pos, form.size(), form) != 0) continue;
            const std::size_t end = pos + form.size();
            const bool ends_word = end == piece.size() ? !word_after : !is_ascii_letter(piece[end]);
            if (ends_word) {
                out.append(piece.substr(copied, pos - copied));
                out.append(*lookup_translation(form));
                matched = form.size();
                break;
            }
        }
        if (matched == 0) {
            ++pos;
        } else {
            pos += matched;
            copied = pos;
        }
    }
    out.append(piece.substr(copied));
}

}  // namespace quillthorn::detail
