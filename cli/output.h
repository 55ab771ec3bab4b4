#pragma once
// Writing to the standard streams: the rendering to standard output, the
// messages to standard error.

#include <string_view>

#include "cli/outcome.h"

namespace quillthorn::cli {

// Writes all of text to standard output, going on after interrupted and
// partial writes. A reader that has gone (a pipe closed early, as by
// `| head`) ends the run quietly: no error worth a message.
outcome write_output(std::string_view text);

// Writes text to standard error, as well as it can: a failure to write a
// message has nowhere left to be told.
void write_message(std::string_view text) noexcept;

// Writes "quillthorn-translate: what" to standard error as one line, in one
// write, taking no memory from the heap, for a failure that may have used it
// all. Only the first 200 bytes of a longer what are written.
// Example: write_error_line("out of memory").
void write_error_line(std::string_view what) noexcept;

}  // namespace quillthorn::cli
