// quillthorn-translate: the translation engine as a command-line filter.
//
// Reads its files in turn (standard input for none, or for "-") as one text
// and prints the rendering on one line. Input is streamed, one file open at a
// time: memory and open files stay bounded however large the text is and
// however many files hold it.
//
// Every step hands back an outcome, and main alone prints what went wrong;
// the only exceptions are those of the language and its library, such as
// memory running out, which main reports in one line.

#include <exception>
#include <new>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "cli/outcome.h"
#include "cli/output.h"
#include "cli/platform.h"
#include "cli/renderer.h"
#include "cli/text_reader.h"
#include "engine/translation_dict.h"
#include "quillthorn_version.h"

using namespace quillthorn::cli;

namespace {

constexpr std::string_view usage_text =
    "Usage: quillthorn-translate [--lines] [FILE]...\n"
    "       quillthorn-translate --table\n"
    "Render modern English text in the style of Early Modern English.\n"
    "\n"
    "The FILEs are read in turn as one text (standard input when there is none,\n"
    "or for -), and its rendering is printed on one line.\n"
    "\n"
    "  --lines     translate each input line on its own: one output line per line\n"
    "  --table     print the translation table, one row a line: key TAB value\n"
    "  --help, /?  show this help and exit\n"
    "  --version   show the version, copyright and licence, and exit\n"
    "\n"
    "Input must be UTF-8, or UTF-16 in a file (or standard input) that starts\n"
    "with a UTF-16 byte order mark. Exit status: 0 on success, 1 when a file\n"
    "cannot be read or is not well-formed, 2 for a usage error.\n";

// As the GNU coding standards lay it out: program (package) version, then
// the copyright and licence.
constexpr std::string_view version_text = "quillthorn-translate (Quillthorn) " QUILLTHORN_VERSION
                                          "\n"
                                          "Copyright (C) 2026 Velmorrow Productions, Oskavel LLC.\n"
                                          "License MIT: <https://spdx.org/licenses/MIT.html>.\n"
                                          "This is free software: you are free to change and redistribute it.\n"
                                          "There is NO WARRANTY, to the extent permitted by law.\n";

// What is wrong, then where to read more: the help itself would bury the
// message.
outcome usage_error(std::string_view what) {
    outcome usage = failure(what, 2);
    usage.message += "Try 'quillthorn-translate --help' for more information.\n";
    return usage;
}

// Renders the named inputs in turn as one text. A file that cannot be read
// stops the run where it is met, as a fault in the text does: the text
// before it is rendered in full, and nothing is written for the file itself.
outcome render_files(const std::vector<std::string>& names, bool by_lines) {
    renderer render(by_lines);
    text_reader reader(render);
    outcome read;
    for (const std::string& name : names) {
        read = reader.read(name);
        if (!read.ok()) break;
    }
    if (read.ok()) read = reader.finish();
    // The input's fault is told first; failing to write what came before it
    // as well is told after it.
    return both(std::move(read), render.finish());
}

outcome print_table() {
    std::string out;
    for (const auto& row : quillthorn::translation_dict) {
        out += row.key;
        out += '\t';
        out += row.value;
        out += '\n';
    }
    return write_output(out);
}

// Does what the arguments ask.
outcome run(const std::vector<std::string>& args) {
    bool by_lines = false;
    bool table = false;
    bool options_done = false;
    std::vector<std::string> names;
    for (const std::string& arg : args) {
        if (!options_done && arg == "--") {
            options_done = true;
        } else if (!options_done && (arg == "--help" || arg == "/?")) {
            // "/?" as Windows programs take it; a file of that name is
            // still read after "--".
            return write_output(usage_text);
        } else if (!options_done && arg == "--version") {
            return write_output(version_text);
        } else if (!options_done && arg == "--lines") {
            by_lines = true;
        } else if (!options_done && arg == "--table") {
            table = true;
        } else if (!options_done && arg.size() > 1 && arg[0] == '-') {
            return usage_error("unknown option '" + arg + "'");
        } else {
            names.emplace_back(arg);
        }
    }
    if (table) {
        if (by_lines || !names.empty()) return usage_error("--table takes no other option and no file");
        return print_table();
    }
    if (names.empty()) names.emplace_back("-");
    return render_files(names, by_lines);
}

}  // namespace

int main(int argc, char** argv) {
    try {
        prepare_process();
        const outcome done = run(arguments(argc, argv));
        write_message(done.message);
        return done.status;
    } catch (const std::bad_alloc&) {
        write_error_line("out of memory");
    } catch (const std::exception& e) {
        write_error_line(e.what());
    }
    return 1;
}
