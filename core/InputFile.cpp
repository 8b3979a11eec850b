#include "core/InputFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <stdexcept>

namespace gw {

namespace {

[[noreturn]] void fail(const std::string& what, const std::filesystem::path& path) {
    throw std::runtime_error(what + ": " + path.string());
}

// Closes the descriptor when the read ends, however it ends.
struct Descriptor {
    int fd;
    ~Descriptor() {
        if (fd >= 0) ::close(fd);
    }
};

}  // namespace

InputKind inputKind(const std::filesystem::path& path) {
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0) return InputKind::Missing;
    return S_ISREG(info.st_mode) ? InputKind::Regular : InputKind::Other;
}

std::string readInputFile(const std::filesystem::path& path, std::size_t maxBytes) {
    if (inputKind(path) == InputKind::Other) fail("Not a regular file", path);
    // Non-blocking, so that a FIFO put in the file's place meanwhile cannot
    // make the open wait; it is refused below like any other non-file.
    const Descriptor file{::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC)};
    if (file.fd < 0) fail(std::string("Cannot open (") + std::strerror(errno) + ")", path);
    struct stat info {};
    if (::fstat(file.fd, &info) != 0) fail(std::string("Cannot read (") + std::strerror(errno) + ")", path);
    if (!S_ISREG(info.st_mode)) fail("Not a regular file", path);
    if (static_cast<std::size_t>(info.st_size) > maxBytes)
        fail("Larger than " + std::to_string(maxBytes) + " bytes", path);

    // The size may change while it is read: never more than the limit.
    std::string text;
    text.resize(static_cast<std::size_t>(info.st_size));
    std::size_t got = 0;
    while (true) {
        if (got == text.size()) {
            if (text.size() > maxBytes) fail("Larger than " + std::to_string(maxBytes) + " bytes", path);
            text.resize(std::min(maxBytes + 1, text.size() + 4096));
        }
        const ssize_t n = ::read(file.fd, text.data() + got, text.size() - got);
        if (n < 0) {
            if (errno == EINTR) continue;
            fail(std::string("Cannot read (") + std::strerror(errno) + ")", path);
        }
        if (n == 0) break;
        got += static_cast<std::size_t>(n);
    }
    text.resize(got);
    return text;
}

}  // namespace gw
