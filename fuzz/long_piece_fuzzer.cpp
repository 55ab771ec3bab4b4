// Long stretches of words with no separator, fed in cuts of every size,
// where the stream must hold back, from one feed to the next, the word whose
// end it has not seen and the words before it that a key might still join to
// it, and render a chain of words that keep joining whole. The input, mapped
// onto the characters of a piece (ASCII letters, space, apostrophe, question
// mark), is repeated past 64 KiB; the rendering, whole and over random cuts,
// must equal the plain four-pass definition.

#include <cstddef>
#include <cstdint>
#include <random>
#include <string>
#include <string_view>

#include "engine/alphabet.h"
#include "engine/reference.h"
#include "engine/translate.h"
#include "fuzz/fuzz_check.h"

namespace {

using quillthorn::alphabet::piece_bytes;

// Longer than the 64-byte blocks the engine reads and than most cuts, and
// short enough for the plain definition's 299 scans.
constexpr std::size_t min_length = (std::size_t{1} << 16) + 1024;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    std::string unit;
    for (std::size_t i = 1; i < size; ++i) {
        const char c = static_cast<char>(data[i]);
        unit += quillthorn::alphabet::is_piece_byte(c) ? c : piece_bytes[data[i] % piece_bytes.size()];
    }
    if (unit.empty()) return 0;
    std::string text;
    while (text.size() < min_length) text += unit;
    text.append(unit, 0, data[0] % unit.size());  // the stretch ends anywhere in a unit

    const std::string expected = quillthorn::detail::reference_translate(text);
    const std::string whole = quillthorn::translate_to_early_modern_english(text);
    if (whole != expected)
        quillthorn::fuzz::fail("rendering equals the plain four-pass definition", text, expected, whole);

    // Cuts of every size, from single bytes to more than the prefix length.
    std::minstd_rand random(1u + data[0]);
    static quillthorn::translation_stream stream;
    std::string out;
    for (std::size_t pos = 0; pos < text.size();) {
        const std::size_t scale = std::size_t{1} << (random() % 18);
        const std::size_t length = 1 + random() % scale;
        stream.feed(std::string_view(text).substr(pos, length), out);
        pos += length;
    }
    stream.finish(out);
    if (out != expected)
        quillthorn::fuzz::fail("stream over random cuts equals the plain definition", text, expected, out);
    return 0;
}
