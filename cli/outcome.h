#pragma once
// How a step of the filter's run ended. Every step hands its outcome back to
// its caller, up to main, which prints the message and exits with the
// status: the one path that every failure takes.

#include <string>
#include <string_view>

namespace quillthorn::cli {

// The program's name, as it starts every message.
inline constexpr std::string_view program_name = "quillthorn-translate";

struct [[nodiscard]] outcome {
    int status = 0;       // the exit status: 0 success, 1 failure, 2 usage error
    std::string message;  // for standard error, whole lines; empty when there is nothing worth saying

    [[nodiscard]] bool ok() const noexcept { return status == 0; }
};

// A failure told in one line.
// Example: failure("a.txt: Is a directory").message
//          == "quillthorn-translate: a.txt: Is a directory\n".
outcome failure(std::string_view what, int status = 1);

// A failure with nothing to tell, such as a reader of the output that has
// gone: status 1, no message.
outcome quiet_failure();

// The outcome of two steps done in turn, the second whatever became of the
// first: the first failure's status, with both messages in order.
// Example: both(failure("x"), failure("y")) has status 1 and tells "x", then "y".
outcome both(outcome first, outcome second);

}  // namespace quillthorn::cli
