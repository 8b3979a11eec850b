#include "core/AtomicFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <random>

namespace gw {

namespace fs = std::filesystem;

namespace {
std::string systemError(const std::string& what, const std::string& file) {
    return what + " " + file + ": " + std::strerror(errno);
}

bool writeAll(int fd, const std::string& content) {
    const char* data = content.data();
    std::size_t left = content.size();
    while (left > 0) {
        const ssize_t n = ::write(fd, data, left);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        data += n;
        left -= static_cast<std::size_t>(n);
    }
    return true;
}
}  // namespace

WriteResult writeFileAtomically(const std::string& path, const std::string& content) {
    std::error_code ec;
    fs::path target(path);
    // Replace what a symbolic link points to, not the link itself.
    if (fs::is_symlink(target, ec)) {
        const fs::path resolved = fs::canonical(target, ec);
        if (ec) return {false, "Cannot resolve link " + path + ": " + ec.message()};
        target = resolved;
    }
    const std::string targetText = target.string();

    struct stat existing {};
    const bool exists = ::stat(targetText.c_str(), &existing) == 0;
    // A file without any write permission bit counts as locked even for root,
    // who could write it anyway.
    const bool locked = exists && (::access(targetText.c_str(), W_OK) != 0 ||
                                   (existing.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0);
    if (locked)
        return {false, "File is write-protected, left unchanged: " + targetText};

    std::random_device random;
    const std::string temporary =
        targetText + ".tmp" + std::to_string(::getpid()) + "_" + std::to_string(random());
    const mode_t mode = exists ? (existing.st_mode & 07777) : 0644;
    const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
    if (fd < 0) return {false, systemError("Cannot create", temporary)};

    const bool written = writeAll(fd, content) && ::fsync(fd) == 0;
    const std::string writeError = written ? "" : systemError("Cannot write", temporary);
    if (::close(fd) != 0 && written) {
        ::unlink(temporary.c_str());
        return {false, systemError("Cannot close", temporary)};
    }
    if (!written) {
        ::unlink(temporary.c_str());
        return {false, writeError};
    }
    if (::rename(temporary.c_str(), targetText.c_str()) != 0) {
        const std::string error = systemError("Cannot replace", targetText);
        ::unlink(temporary.c_str());
        return {false, error};
    }
    return {true, ""};
}

}  // namespace gw
