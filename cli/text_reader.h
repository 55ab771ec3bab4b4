#pragma once
// The filter's input: the named files read in turn into a renderer as one
// text, one file open at a time, streamed in reads of 32 KiB whatever their
// size. Each file is judged by its own first bytes: one that starts with a
// UTF-16 byte order mark is UTF-16 (the mark is no part of the text), any
// other is UTF-8 (its own byte order mark, if any, is kept as text). A UTF-8
// character may begin in one file and end in the next, so that the files
// read as `cat` would join them; a UTF-16 file holds whole characters.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "cli/outcome.h"
#include "cli/renderer.h"

namespace quillthorn::cli {

class text_reader {
public:
    explicit text_reader(renderer& render);

    // Streams one named input ("-" for standard input, which stays open for
    // the next "-") into the renderer. Fails when the input cannot be opened
    // or read, when it is not well-formed, or when the output fails; the
    // text before the fault has then been fed, and nothing from it on.
    // Example message: "quillthorn-translate: a.txt: invalid UTF-16 at byte offset 6".
    outcome read(const std::string& name);

    // Ends the text: a UTF-8 character still cut there is never completed.
    outcome finish();

private:
    struct position {
        std::string name;  // as shown in messages
        std::uint64_t offset = 0;
    };

    // "NAME: invalid FORM at byte offset N", for the ill-formed character at.
    static outcome invalid(const position& at, std::string_view form);

    renderer& render_;
    std::unique_ptr<char[]> buffer_;  // the held bytes, then the reads after them
    std::size_t held_ = 0;            // bytes held at the buffer's start: a character still cut
    position held_at_;                // where the first of them came from
    std::string decoded_;             // UTF-16 read, as UTF-8
};

}  // namespace quillthorn::cli
