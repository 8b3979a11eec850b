// Log lines name the function that failed by its signature as the compiler
// writes it (__PRETTY_FUNCTION__), where the code does not name itself with
// a text of its own. Tests give such a signature as GCC writes it, which is
// how the released plug-in writes it; clang, which builds the sanitizer
// builds, sets a pointer or reference apart from its type ("void *",
// "const T &") where GCC writes "void*" and "const T&".
#pragma once
#include <string>

namespace gwtest {

namespace detail {
inline std::string probeSignature(int*) { return __PRETTY_FUNCTION__; }
}  // namespace detail

// The text with the signatures in it (as GCC writes them) written as the
// compiler of this program writes them.
inline std::string signatures(const std::string& asGccWritesThem) {
    static const bool spaced = detail::probeSignature(nullptr).find("int *") != std::string::npos;
    if (!spaced) return asGccWritesThem;
    std::string written;
    for (const char c : asGccWritesThem) {
        const bool declarator = c == '*' || c == '&';
        if (declarator && !written.empty() && written.back() != ' ' && written.back() != '(' &&
            written.back() != '*' && written.back() != '&')
            written += ' ';
        written += c;
    }
    return written;
}

}  // namespace gwtest
