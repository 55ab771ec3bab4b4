// The filter's seam on POSIX systems.

#include "cli/platform.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>

namespace quillthorn::cli {

static_assert(standard_input == STDIN_FILENO && standard_output == STDOUT_FILENO && standard_error == STDERR_FILENO);

void prepare_process() {
    // A reader that leaves early (`| head`) is normal for a filter: the write
    // error ends the run quietly, where the signal would kill it.
    std::signal(SIGPIPE, SIG_IGN);
}

std::vector<std::string> arguments(int argc, char** argv) {
    std::vector<std::string> args;
    for (int i = 1; i < argc; ++i) args.emplace_back(argv[i]);
    return args;
}

opened open_for_reading(const std::string& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return {-1, errno};
    struct stat info {};
    int error = 0;
    if (::fstat(fd, &info) != 0) {
        error = errno;
    } else if (S_ISDIR(info.st_mode)) {
        error = EISDIR;  // open() accepts a directory; read() would fail later
    }
    if (error != 0) {
        ::close(fd);
        return {-1, error};
    }
    return {fd, 0};
}

void close_file(int fd) noexcept { ::close(fd); }

long long read_some(int fd, char* buffer, std::size_t size) { return ::read(fd, buffer, size); }

long long write_some(int fd, const char* data, std::size_t size) { return ::write(fd, data, size); }

}  // namespace quillthorn::cli
