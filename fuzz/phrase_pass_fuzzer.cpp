// The fast phrase pass against the plain one: one scan of the whole text per
// row, in row order. The input is cut at line breaks into pieces, and every
// byte that cannot occur in a piece is mapped onto one that can (ASCII
// letters, space, apostrophe, question mark), so table keys from the
// dictionary survive unchanged. Besides the result, the key parts are
// checked where the engine relies on them: cut at a single space into two
// texts whose parts cannot join, the piece must come out as the two texts'
// results joined by the space. And the whole rendering of the piece, with its
// words in every case pattern, must equal the plain four-pass definition,
// whose word pass and case rule share no code with the engine's.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "engine/alphabet.h"
#include "engine/phrase_pass.h"
#include "engine/reference.h"
#include "engine/translate.h"
#include "fuzz/fuzz_check.h"

namespace {

using quillthorn::alphabet::piece_bytes;

std::string to_piece(std::string_view bytes) {
    std::string piece;
    piece.reserve(bytes.size());
    for (const char c : bytes) {
        piece += quillthorn::alphabet::is_piece_byte(c)
                     ? c
                     : piece_bytes[static_cast<unsigned char>(c) % piece_bytes.size()];
    }
    return piece;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using quillthorn::detail::apply_phrases_with_parts;
    using quillthorn::detail::phrase_pass_reference;
    std::string_view input(reinterpret_cast<const char*>(data), size);
    for (;;) {
        const std::size_t newline = input.find('\n');
        const std::string piece = to_piece(input.substr(0, newline));
        const std::string expected = phrase_pass_reference(piece);
        const std::string fast = apply_phrases_with_parts(piece).text;
        if (fast != expected)
            quillthorn::fuzz::fail("apply_phrases_with_parts equals the row-by-row scan", piece, expected, fast);
        const std::string rendered = quillthorn::translate_to_early_modern_english(piece);
        const std::string reference = quillthorn::detail::reference_translate(piece);
        if (rendered != reference)
            quillthorn::fuzz::fail("rendering equals the plain four-pass definition", piece, reference, rendered);

        // A few cuts at single spaces, spread over the piece.
        for (std::size_t cut = piece.find(' '), tried = 0; cut != std::string::npos && tried < 8;
             cut = piece.find(' ', cut + 1 + piece.size() / 8)) {
            if (cut == 0 || cut + 1 == piece.size() || piece[cut - 1] == ' ' || piece[cut + 1] == ' ') continue;
            ++tried;
            const std::string left = piece.substr(0, cut);
            const std::string right = piece.substr(cut + 1);
            const auto l = apply_phrases_with_parts(left);
            const auto r = apply_phrases_with_parts(right);
            if (quillthorn::detail::may_join(l.parts, r.parts)) continue;
            const std::string apart = l.text + " " + r.text;
            if (apart != expected)
                quillthorn::fuzz::fail("texts whose key parts cannot join are rewritten apart", piece, expected, apart);
        }

        if (newline == std::string_view::npos) break;
        input.remove_prefix(newline + 1);
    }
    return 0;
}
