#include "core/AtomicFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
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

// rename() that fails with EEXIST instead of replacing an existing `to`.
bool renameWithoutReplacing(const std::string& from, const std::string& to) {
#if defined(__linux__)
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return true;
    if (errno != EINVAL && errno != ENOSYS) return false;  // else: not offered here
#endif
    // A new hard link fails when the name exists; then the old name goes.
    if (::link(from.c_str(), to.c_str()) != 0) return false;
    if (::unlink(from.c_str()) != 0) {
        const int error = errno;
        ::unlink(to.c_str());
        errno = error;
        return false;
    }
    return true;
}

// Enough names for every broken file a pilot could collect; beyond that the
// file stays where it is.
constexpr int kAsideNames = 1000;
}  // namespace

std::string resolveLink(const std::string& path) {
    fs::path current(path);
    // The system's own limit of links followed in one lookup.
    for (int hops = 0; hops < 40; ++hops) {
        if (!fs::is_symlink(current)) return current.string();
        const fs::path target = fs::read_symlink(current);
        current = target.is_absolute() ? target : current.parent_path() / target;
    }
    throw fs::filesystem_error("Cannot resolve link", fs::path(path),
                               std::make_error_code(std::errc::too_many_symbolic_link_levels));
}

bool isWriteProtected(const std::string& path) {
    struct stat existing {};
    if (::stat(path.c_str(), &existing) != 0) return false;
    return ::access(path.c_str(), W_OK) != 0 ||
           (existing.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0;
}

MoveResult moveAsideWithoutReplacing(const std::string& path, const std::string& suffix) {
    std::string source;
    try {
        source = resolveLink(path);
    } catch (const fs::filesystem_error& e) {
        return {false, "", e.what()};
    }
    for (int number = 0; number < kAsideNames; ++number) {
        const std::string aside =
            source + suffix + (number == 0 ? "" : "." + std::to_string(number));
        if (renameWithoutReplacing(source, aside)) return {true, aside, ""};
        if (errno != EEXIST) return {false, "", systemError("Cannot move aside", source)};
    }
    return {false, "", "No free name to move " + source + " aside"};
}

WriteResult writeFileAtomically(const std::string& path, const std::string& content) {
    // Replace what a symbolic link points to, not the link itself.
    std::string targetText;
    try {
        targetText = resolveLink(path);
    } catch (const fs::filesystem_error& e) {
        return {false, e.what()};
    }
    if (isWriteProtected(targetText))
        return {false, "File is write-protected, left unchanged: " + targetText};

    struct stat existing {};
    const bool exists = ::stat(targetText.c_str(), &existing) == 0;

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
