// Which sanitizer the code is compiled with, told alike under GCC and clang:
// GCC defines __SANITIZE_ADDRESS__ and __SANITIZE_THREAD__, clang 14 defines
// neither and answers __has_feature instead. Use it as
// `#if GW_SANITIZER(address)` or `#if GW_SANITIZER(thread)` (1 or 0): in a
// file that misses this header the #if fails to compile instead of reading 0.
// UndefinedBehaviorSanitizer is left out: GCC gives no sign of it.
#pragma once

#define GW_SANITIZER(name) GW_SANITIZER_##name

#if defined(__SANITIZE_ADDRESS__)
#define GW_SANITIZER_address 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define GW_SANITIZER_address 1
#endif
#endif
#ifndef GW_SANITIZER_address
#define GW_SANITIZER_address 0
#endif

#if defined(__SANITIZE_THREAD__)
#define GW_SANITIZER_thread 1
#elif defined(__has_feature)
#if __has_feature(thread_sanitizer)
#define GW_SANITIZER_thread 1
#endif
#endif
#ifndef GW_SANITIZER_thread
#define GW_SANITIZER_thread 0
#endif
