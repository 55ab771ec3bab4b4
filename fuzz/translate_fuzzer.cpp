// The engine on arbitrary bytes. For every input:
//   - no crash and no sanitizer report;
//   - the rendering is well-formed UTF-8 on one line, made of tokens joined
//     by single spaces with each mark glued to what comes before it;
//   - the streaming form gives the same rendering whatever the cut points
//     (chosen from the input's first byte), one byte at a time included;
//   - for inputs up to a few KB, the rendering equals the plain four-pass
//     definition.

#include <cstddef>
#include <cstdint>
#include <random>
#include <string>
#include <string_view>

#include "engine/alphabet.h"
#include "engine/reference.h"
#include "engine/translate.h"
#include "engine/utf8.h"
#include "fuzz/fuzz_check.h"

namespace {

using quillthorn::fuzz::fail;

// The plain definition rescans the text once per row: keep it to texts it
// handles in well under a millisecond.
constexpr std::size_t reference_limit = 4096;
constexpr std::size_t byte_by_byte_limit = 1024;

using quillthorn::alphabet::is_mark;

// What a rendering may hold of ASCII: word characters, marks and spaces.
constexpr bool is_allowed_ascii(char c) noexcept {
    return quillthorn::alphabet::is_ascii_word_char(c) || is_mark(c) || c == ' ';
}

void check_shape(std::string_view input, std::string_view out) {
    if (quillthorn::find_invalid_utf8(out) != std::string_view::npos)
        fail("rendering is well-formed UTF-8", input, "", out);
    if (!out.empty() && (out.front() == ' ' || out.back() == ' ')) fail("no leading or trailing space", input, "", out);
    for (std::size_t i = 0; i < out.size(); ++i) {
        const char c = out[i];
        if (static_cast<unsigned char>(c) < 0x80 && !is_allowed_ascii(c))
            fail("only word characters, marks and single spaces (no line break, no control)", input, "", out);
        if (i + 1 == out.size()) break;
        const char next = out[i + 1];
        if (c == ' ' && (next == ' ' || is_mark(next))) fail("no double space, no space before a mark", input, "", out);
        if (is_mark(c) && next != ' ' && !is_mark(next))
            fail("a mark is followed by a space or a mark", input, "", out);
    }
}

std::string render_in_chunks(quillthorn::translation_stream& stream, std::string_view text, std::minstd_rand& random) {
    std::string out;
    std::size_t pos = 0;
    while (pos < text.size()) {
        std::size_t length = 0;
        switch (random() % 4) {
            case 0: length = 1 + random() % 3; break;  // inside characters and words
            case 1: length = 1 + random() % 16; break;
            case 2: length = 1 + random() % 256; break;
            default: length = 0; break;  // an empty feed changes nothing
        }
        stream.feed(text.substr(pos, length), out);
        pos += length;
    }
    stream.finish(out);
    return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const std::string whole = quillthorn::translate_to_early_modern_english(text);
    check_shape(text, whole);

    // The stream must agree on every input, ill-formed bytes included: they
    // are dropped like any symbol, wherever a cut falls.
    std::minstd_rand random(size == 0 ? 1u : 1u + data[0] + 257u * static_cast<unsigned>(size));
    // One stream for the whole run, as the filter keeps one for all its
    // input: whatever it remembers from earlier texts must never show in a
    // later one. (It also spares each input the caches' first allocation.)
    static quillthorn::translation_stream stream;
    const std::string chunked = render_in_chunks(stream, text, random);
    if (chunked != whole) fail("stream over random cuts equals the whole rendering", text, whole, chunked);
    // finish starts a new, independent text on the same stream.
    const std::string again = render_in_chunks(stream, text, random);
    if (again != whole) fail("a stream reused after finish renders the next text afresh", text, whole, again);

    if (size <= byte_by_byte_limit) {
        std::string bytewise;
        for (std::size_t i = 0; i < size; ++i) stream.feed(text.substr(i, 1), bytewise);
        stream.finish(bytewise);
        if (bytewise != whole) fail("stream fed one byte at a time equals the whole rendering", text, whole, bytewise);
    }

    if (size <= reference_limit) {
        const std::string reference = quillthorn::detail::reference_translate(text);
        if (reference != whole) fail("rendering equals the plain four-pass definition", text, reference, whole);
    }
    return 0;
}
