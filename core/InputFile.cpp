/*
 * Classifies a path with stat, which follows links, without opening the file.
 */
#include "core/InputFile.h"

#include <sys/stat.h>

namespace gw {

InputKind inputKind(const std::filesystem::path& path) {
    struct stat info {};
    // Any stat failure, not only a missing file, is reported as Missing.
    if (::stat(path.c_str(), &info) != 0) return InputKind::Missing;
    return S_ISREG(info.st_mode) ? InputKind::Regular : InputKind::Other;
}

}  // namespace gw
