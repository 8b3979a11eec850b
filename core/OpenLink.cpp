/*
 * On macOS, builds a CFURL from the address's ASCII bytes and hands it to Launch Services; on
 * other platforms it only logs an error.
 */
#include "core/OpenLink.h"

#if defined(__APPLE__)
#include <CoreFoundation/CoreFoundation.h>
#include <CoreServices/CoreServices.h>

#include <cstring>

void openLink(const char* address) {
    CFURLRef url = CFURLCreateWithBytes(nullptr, reinterpret_cast<const UInt8*>(address),
                                        static_cast<CFIndex>(std::strlen(address)), kCFStringEncodingASCII, nullptr);
    // An address that does not form a URL is dropped without a log line.
    if (url == nullptr) return;
    LSOpenCFURLRef(url, nullptr);
    CFRelease(url);
}
#else
#include "core/Log.h"

void openLink(const char*) { Log(ERROR, "Opening links not supported on this platform"); }
#endif
