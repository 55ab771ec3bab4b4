#pragma once
// What the fuzzers do when a property fails: print the evidence and abort, so
// that libFuzzer saves the input as a crash.

#include <cstdio>
#include <cstdlib>
#include <string_view>

namespace quillthorn::fuzz {

// Prints a text with every byte outside printable ASCII escaped as \xHH.
inline void print_escaped(const char* label, std::string_view text) {
    std::fprintf(stderr, "%s (%zu bytes): \"", label, text.size());
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte >= 0x20 && byte < 0x7F && byte != '"' && byte != '\\') {
            std::fputc(byte, stderr);
        } else {
            std::fprintf(stderr, "\\x%02X", byte);
        }
    }
    std::fputs("\"\n", stderr);
}

[[noreturn]] inline void fail(const char* what, std::string_view input, std::string_view expected,
                              std::string_view actual) {
    std::fprintf(stderr, "property failed: %s\n", what);
    print_escaped("input", input);
    print_escaped("expected", expected);
    print_escaped("actual", actual);
    std::abort();
}

}  // namespace quillthorn::fuzz
