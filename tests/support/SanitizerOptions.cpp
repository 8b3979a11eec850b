// Default options of the sanitizer runtimes, compiled into every executable of
// a sanitizer build so that a test run by hand stops and reports exactly as in
// scripts/test. ASAN_OPTIONS, UBSAN_OPTIONS and TSAN_OPTIONS still override them.
//
// The runtime looks these functions up in the executable: they must stay
// visible even though the project hides its symbols by default.
#define GW_SANITIZER_DEFAULTS extern "C" __attribute__((visibility("default"), used))

// clang's runtimes name a report's functions through this program (the
// build's own; see cmake/GlidewardTesting.cmake); GCC's need none.
#ifdef GW_LLVM_SYMBOLIZER
#define GW_SYMBOLIZER_OPTION "external_symbolizer_path=" GW_LLVM_SYMBOLIZER ":"
#else
#define GW_SYMBOLIZER_OPTION ""
#endif

// Leaks count as findings; use-after-return and the order of static
// initialisation across files are checked too.
//
// __tls_get_addr is not intercepted: GCC 12's runtime sizes a dynamic TLS block
// (Mesa's, once the host loads it) by guessing from its address, and a block
// that malloc places 16 bytes into a page is misread as a header, so the leak
// check scans a made-up range at exit and crashes. The block is still scanned:
// glibc's loader allocates it, and the leak check treats what the loader
// allocates as reachable.
GW_SANITIZER_DEFAULTS const char* __asan_default_options() {
    return GW_SYMBOLIZER_OPTION
           "halt_on_error=1:detect_leaks=1:detect_stack_use_after_return=1:"
           "check_initialization_order=1:strict_init_order=1:strict_string_checks=1:"
           "handle_abort=1:print_legend=0:intercept_tls_get_addr=0";
}

GW_SANITIZER_DEFAULTS const char* __ubsan_default_options() {
    return GW_SYMBOLIZER_OPTION "halt_on_error=1:print_stacktrace=1:report_error_type=1";
}

// Both stacks of a lock-order inversion, and a longer history so that the
// earlier access of a race keeps its stack in long tests.
GW_SANITIZER_DEFAULTS const char* __tsan_default_options() {
    return GW_SYMBOLIZER_OPTION
           "halt_on_error=1:second_deadlock_stack=1:detect_deadlocks=1:"
           "report_signal_unsafe=1:history_size=4";
}

// Mesa keeps a few allocations of its own (its screen and context caches) for
// the life of the process; they are Mesa's, never the plug-in's.
GW_SANITIZER_DEFAULTS const char* __lsan_default_suppressions() { return "leak:libOSMesa.so\n"; }
