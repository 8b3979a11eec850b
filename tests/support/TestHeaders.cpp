// The unit that compiles the test programs' shared precompiled header
// (gw_test_headers in cmake/GlidewardTesting.cmake); it holds no code.
