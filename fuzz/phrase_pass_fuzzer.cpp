// The fast phrase pass against the plain one: one scan of the whole text per
// row, in row order. The input is cut at line breaks into pieces, and every
// byte that cannot occur in a piece is mapped onto one that can (ASCII
// letters, space, apostrophe, question mark), so table keys from the
// dictionary survive unchanged. One memo serves the whole run, as one serves
// all the pieces of a text, so words remembered from earlier pieces and
// inputs are reused; a remembered result must never differ from a fresh one.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "engine/passes.h"
#include "fuzz/fuzz_check.h"

namespace {

constexpr std::string_view piece_alphabet = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ '?";

std::string to_piece(std::string_view bytes) {
    std::string piece;
    piece.reserve(bytes.size());
    for (const char c : bytes) {
        piece += quillthorn::detail::is_piece_byte(c) ? c
                                                       : piece_alphabet[static_cast<unsigned char>(c) % piece_alphabet.size()];
    }
    return piece;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string_view input(reinterpret_cast<const char*>(data), size);
    static const auto memo = quillthorn::detail::make_phrase_memo();
    for (;;) {
        const std::size_t newline = input.find('\n');
        const std::string piece = to_piece(input.substr(0, newline));
        const std::string expected = quillthorn::detail::phrase_pass_reference(piece);

        std::string fast = "kept";  // apply_phrases appends
        quillthorn::detail::apply_phrases(piece, *memo, fast);
        if (std::string_view(fast).substr(4) != expected || !fast.starts_with("kept"))
            quillthorn::fuzz::fail("apply_phrases equals the row-by-row scan", piece, "kept" + expected, fast);

        const std::string direct = quillthorn::detail::apply_phrases_direct(piece);
        if (direct != expected) quillthorn::fuzz::fail("apply_phrases_direct equals the row-by-row scan", piece, expected, direct);

        if (newline == std::string_view::npos) break;
        input.remove_prefix(newline + 1);
    }
    return 0;
}
