// The MD5 message digest (RFC 1321), computed incrementally. It protects report
// files against editing by hand; it is no defence against a deliberate forger.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

class MD5 {
public:
    MD5() { reset(); }

    // Back to the state before any byte was added.
    void reset();
    void add(const void* data, std::size_t length);
    // The digest of every byte added so far as 32 lower-case hexadecimal digits;
    // more bytes may still be added afterwards.
    std::string getHash() const;
    // The same digest as 16 raw bytes.
    void getHash(unsigned char digest[16]) const;

    // reset, add, getHash in one.
    std::string operator()(const void* data, std::size_t length);
    std::string operator()(const std::string& text);

private:
    void compress(const unsigned char block[64]);

    std::uint64_t compressedBytes = 0;
    unsigned char buffer[64] = {};
    std::size_t bufferFill = 0;
    std::uint32_t words[4] = {};
};
