/*
 * Percent-encodes a request target byte by byte. Only ASCII letters, digits and "-._~/" are kept
 * as they are.
 */
#include "online/UrlEncode.h"

namespace {
bool keptAsIs(unsigned char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
           c == '-' || c == '.' || c == '/' || c == '_' || c == '~';
}
}  // namespace

std::string url_encode(const std::string& target) {
    static const char hex[] = "0123456789ABCDEF";
    std::string encoded;
    encoded.reserve(target.size());
    for (const char c : target) {
        const auto byte = static_cast<unsigned char>(c);
        if (keptAsIs(byte)) {
            encoded += c;
        } else {
            encoded += '%';
            // The high half-byte comes first, then the low one. A space (0x20) becomes "%20", and
            // byte 0xE9 becomes "%E9".
            encoded += hex[byte >> 4];
            encoded += hex[byte & 0x0F];
        }
    }
    return encoded;
}
