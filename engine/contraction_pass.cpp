#include <cstring>
#include <string>

#include "engine/alphabet.h"
#include "engine/contraction_pass.h"
#include "engine/translation_dict.h"

namespace quillthorn::detail {

using alphabet::is_ascii_letter;

void apply_contractions(std::string_view piece, bool word_before, bool word_after, std::string& out) {
    // Every form holds an apostrophe; most pieces hold none.
    if (std::memchr(piece.data(), '\'', piece.size()) == nullptr) {
        out.append(piece);
        return;
    }
    std::size_t copied = 0;
    std::size_t pos = 0;
    while (pos < piece.size()) {
        const bool letter_before = pos == 0 ? word_before : is_ascii_letter(piece[pos - 1]);
        const bool starts_word = is_ascii_letter(piece[pos]) && !letter_before;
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
