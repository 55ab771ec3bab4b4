/*
 * Builds failure outcomes and folds two into one; nothing is printed here.
 */
#include "cli/outcome.h"

#include <utility>

namespace quillthorn::cli {

outcome failure(std::string_view what, int status) {
    std::string line(program_name);
    line += ": ";
    line += what;
    line += '\n';
    return {status, std::move(line)};
}

outcome quiet_failure() { return {1, {}}; }

// When first succeeded, any message it holds is dropped and second is returned unchanged.
outcome both(outcome first, outcome second) {
    if (first.ok()) return second;
    first.message += second.message;
    return first;
}

}  // namespace quillthorn::cli
