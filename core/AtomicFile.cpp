#include "core/AtomicFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <random>

#include "core/InputFile.h"
#include "core/JsonDocument.h"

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

// Enough names for every file a pilot could collect beside one; beyond that
// the file stays where it is.
constexpr int kSideNames = 1000;

// A new file beside `target` holding `content`, flushed to the disk, with the
// permission bits `mode`; its name is returned in `name`.
struct Temporary {
    bool ok = false;
    std::string name;
    std::string error;
};

Temporary writeTemporaryBeside(const std::string& target, const std::string& content, mode_t mode) {
    std::random_device random;
    const std::string name =
        target + ".tmp" + std::to_string(::getpid()) + "_" + std::to_string(random());
    const int fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
    if (fd < 0) return {false, "", systemError("Cannot create", name)};

    const bool written = writeAll(fd, content) && ::fsync(fd) == 0;
    const std::string writeError = written ? "" : systemError("Cannot write", name);
    if (::close(fd) != 0 && written) {
        const std::string error = systemError("Cannot close", name);
        ::unlink(name.c_str());
        return {false, "", error};
    }
    if (!written) {
        ::unlink(name.c_str());
        return {false, "", writeError};
    }
    return {true, name, ""};
}
// The names a file set aside beside `path` takes, in this order: `path` +
// `suffix`, then + suffix + ".1", ".2", ... `place` is tried with each until it
// succeeds or fails for another reason than the name being taken (EEXIST); it
// must never replace an existing file, so nothing set aside earlier is lost.
std::string sideName(const std::string& path, const std::string& suffix, int number) {
    return path + suffix + (number == 0 ? "" : "." + std::to_string(number));
}

template <typename Place>
MoveResult placeOnFreeSideName(const std::string& path, const std::string& suffix, Place place) {
    for (int number = 0; number < kSideNames; ++number) {
        const std::string name = sideName(path, suffix, number);
        if (place(name)) return {true, name, ""};
        if (errno != EEXIST) return {false, "", systemError("Cannot place", name)};
    }
    return {false, "", "No free name beside " + path + " for " + suffix};
}

// The name of a file set aside beside `path` that holds exactly `content`;
// empty when there is none.
std::string identicalSideFile(const std::string& path, const std::string& suffix,
                              const std::string& content) {
    const fs::path folder = fs::path(path).parent_path().empty() ? fs::path(".") : fs::path(path).parent_path();
    const std::string first = fs::path(sideName(path, suffix, 0)).filename().string();
    std::error_code ec;
    for (const fs::directory_entry& entry : fs::directory_iterator(folder, ec)) {
        const std::string name = entry.path().filename().string();
        // path + suffix, or path + suffix + "." + a number
        if (name.compare(0, first.size(), first) != 0) continue;
        const std::string number = name.substr(first.size());
        if (!number.empty() && (number[0] != '.' || number.size() == 1 ||
                                number.find_first_not_of("0123456789", 1) != std::string::npos))
            continue;
        std::error_code sizeError;
        if (!entry.is_regular_file(sizeError) || entry.file_size(sizeError) != content.size()) continue;
        try {
            if (readRegularFile(entry.path().string(), content.size()) == content)
                return (fs::path(path).parent_path() / name).string();
        } catch (const std::exception&) {
            // Unreadable: it cannot count as the copy.
        }
    }
    return "";
}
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
    if (inputKind(source) == InputKind::Other) return {false, "", "Not a regular file, left unchanged: " + source};
    MoveResult moved = placeOnFreeSideName(
        source, suffix, [&source](const std::string& name) { return renameWithoutReplacing(source, name); });
    if (!moved.ok) moved.error = "Cannot move " + source + " aside: " + moved.error;
    return moved;
}

MoveResult copyAsideWithoutReplacing(const std::string& path, const std::string& suffix,
                                     const std::string& content) {
    const std::string earlier = identicalSideFile(path, suffix, content);
    if (!earlier.empty()) return {true, earlier, "", true};
    const Temporary copy = writeTemporaryBeside(path, content, 0644);
    if (!copy.ok) return {false, "", copy.error};
    MoveResult placed = placeOnFreeSideName(
        path, suffix, [&copy](const std::string& name) { return renameWithoutReplacing(copy.name, name); });
    if (!placed.ok) {
        ::unlink(copy.name.c_str());
        placed.error = "Cannot keep a copy of " + path + ": " + placed.error;
    }
    return placed;
}

WriteResult writeFileAtomically(const std::string& path, const std::string& content) {
    // Replace what a symbolic link points to, not the link itself.
    std::string targetText;
    try {
        targetText = resolveLink(path);
    } catch (const fs::filesystem_error& e) {
        return {false, e.what()};
    }
    struct stat existing {};
    const bool exists = ::stat(targetText.c_str(), &existing) == 0;
    if (exists && !S_ISREG(existing.st_mode))
        return {false, "Not a regular file, left unchanged: " + targetText};
    if (isWriteProtected(targetText))
        return {false, "File is write-protected, left unchanged: " + targetText};
    const Temporary temporary = writeTemporaryBeside(targetText, content, exists ? (existing.st_mode & 07777) : 0644);
    if (!temporary.ok) return {false, temporary.error};
    if (::rename(temporary.name.c_str(), targetText.c_str()) != 0) {
        const std::string error = systemError("Cannot replace", targetText);
        ::unlink(temporary.name.c_str());
        return {false, error};
    }
    return {true, ""};
}

}  // namespace gw
