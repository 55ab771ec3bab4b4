#pragma once
// The filter's rendering: text fed in pieces of any size, as it is read, and
// its rendering written to standard output as it is made, either the whole
// text as one or each line on its own.

#include <cstddef>
#include <string>
#include <string_view>

#include "cli/outcome.h"
#include "engine/translate.h"

namespace quillthorn::cli {

class renderer {
public:
    // by_lines: each line (ended by LF) is rendered on its own, as one output
    // line; otherwise the whole text gives one output line.
    explicit renderer(bool by_lines);

    // Renders bytes, the text's next piece (UTF-8; a character may be cut
    // at either end), and writes out what has gathered once it is enough.
    // Fails only when the output does.
    outcome feed(std::string_view bytes);

    // Ends the text, or its last line, and writes out the rest. Once the
    // output has failed, nothing more is written and the failure, already
    // told, is not told again.
    outcome finish();

private:
    outcome write_out();
    void end_line();

    bool by_lines_;
    bool line_open_ = false;
    bool output_failed_ = false;
    quillthorn::translation_stream stream_;
    std::string out_;
};

}  // namespace quillthorn::cli
