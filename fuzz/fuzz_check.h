#pragma once
// What the fuzzers do when a property fails: print the evidence and abort, so
// that libFuzzer saves the input as a crash.

#include <algorithm>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <string_view>

namespace quillthorn::fuzz {

// Prints a text, or the window of it from `from` on, with every byte
// outside printable ASCII escaped as \xHH.
inline void print_escaped(const char* label, std::string_view text, std::size_t from = 0) {
    constexpr std::size_t window = 400;
    std::fprintf(stderr, "%s (%zu bytes", label, text.size());
    if (from > 0 || text.size() > window) std::fprintf(stderr, ", from byte %zu", from);
    std::fputs("): \"", stderr);
    for (const char c : text.substr(std::min(from, text.size()), window)) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte >= 0x20 && byte < 0x7F && byte != '"' && byte != '\\') {
            std::fputc(byte, stderr);
        } else {
            std::fprintf(stderr, "\\x%02X", byte);
        }
    }
    std::fputs("\"\n", stderr);
}

// Long texts are shown from a little before the first difference.
[[noreturn]] inline void fail(const char* what, std::string_view input, std::string_view expected,
                              std::string_view actual) {
    std::size_t differ = 0;
    while (differ < expected.size() && differ < actual.size() && expected[differ] == actual[differ]) ++differ;
    const std::size_t from = differ > 100 ? differ - 100 : 0;
    std::fprintf(stderr, "property failed: %s\n", what);
    print_escaped("input", input);
    if (!expected.empty() || !actual.empty()) std::fprintf(stderr, "first difference at byte %zu\n", differ);
    print_escaped("expected", expected, from);
    print_escaped("actual", actual, from);
    std::abort();
}

}  // namespace quillthorn::fuzz
