// The report hash's digest against RFC 1321's own vectors, the sizes around
// its 64-byte blocks and its 56-byte padding limit, and input fed in pieces.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "analysis/MD5.h"

namespace {

struct Vector {
    std::string input;
    const char* digest;
};

// RFC 1321, appendix A.5.
const Vector kRfcVectors[] = {
    {"", "d41d8cd98f00b204e9800998ecf8427e"},
    {"a", "0cc175b9c0f1b6a831c399e269772661"},
    {"abc", "900150983cd24fb0d6963f7d28e17f72"},
    {"message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
    {"abcdefghijklmnopqrstuvwxyz", "c3fcd3d76192e4007dfb496cca67e13b"},
    {"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789",
     "d174ab98d277d9f5a5611c2c9f419d9f"},
    {"12345678901234567890123456789012345678901234567890123456789012345678901234567890",
     "57edf4a22be3c955ac49da2e2107b67a"},
};

// Runs of "a" on both sides of the padding limit (56) and of block ends.
const Vector kBoundaryVectors[] = {
    {std::string(55, 'a'), "ef1772b6dff9a122358552954ad0df65"},
    {std::string(56, 'a'), "3b0c8ac703f828b04c6c197006d17218"},
    {std::string(57, 'a'), "652b906d60af96844ebd21b674f35e93"},
    {std::string(63, 'a'), "b06521f39153d618550606be297466d5"},
    {std::string(64, 'a'), "014842d480b571495a4a0363793f7367"},
    {std::string(65, 'a'), "c743a45e0d2e6a95cb859adae0248435"},
    {std::string(119, 'a'), "8a7bd0732ed6a28ce75f6dabc90e1613"},
    {std::string(120, 'a'), "5f61c0ccad4cac44c75ff505e1f1e537"},
    {std::string(127, 'a'), "020406e1d05cdc2aa287641f7ae2cc39"},
    {std::string(128, 'a'), "e510683b3f5ffe4093d021808bc6ff70"},
    {std::string(129, 'a'), "b325dc1c6f5e7a2b7cf465b9feab7948"},
    {std::string(1000, 'a'), "cabe45dcc9ae5b66ba86600cca6b8ba8"},
};

// Every byte value four times over: 1024 bytes.
std::string allBytes() {
    std::string bytes;
    for (int round = 0; round < 4; ++round)
        for (int b = 0; b < 256; ++b) bytes.push_back(static_cast<char>(b));
    return bytes;
}
const char* const kAllBytesDigest = "b2ea9f7fcea831a4a63b213f41a8855b";

TEST(MD5Test, DigestsOfTheRfcVectorsAndBlockBoundaries) {
    MD5 md5;
    for (const Vector& v : kRfcVectors) EXPECT_EQ(md5(v.input), v.digest) << '"' << v.input << '"';
    for (const Vector& v : kBoundaryVectors) EXPECT_EQ(md5(v.input), v.digest) << v.input.size() << " bytes";
    EXPECT_EQ(md5(allBytes()), kAllBytesDigest);
}

TEST(MD5Test, InputInPiecesGivesTheSameDigest) {
    const std::string input = allBytes();
    // Pieces that end inside the buffer, exactly at its end, and span blocks.
    for (std::size_t piece : {1u, 3u, 55u, 56u, 63u, 64u, 65u, 200u}) {
        MD5 md5;
        for (std::size_t at = 0; at < input.size(); at += piece)
            md5.add(input.data() + at, std::min(piece, input.size() - at));
        EXPECT_EQ(md5.getHash(), kAllBytesDigest) << "pieces of " << piece;
    }
}

TEST(MD5Test, ReadingTheDigestLeavesTheStateRunning) {
    MD5 md5;
    md5.add("message ", 8);
    EXPECT_EQ(md5.getHash(), MD5()("message "));
    md5.add("digest", 6);
    md5.add(nullptr, 0);
    EXPECT_EQ(md5.getHash(), "f96b697d7cb7938d525a2f31aaf161d0");

    unsigned char raw[16];
    md5.getHash(raw);
    std::string hex;
    for (unsigned char byte : raw) {
        static const char kDigits[] = "0123456789abcdef";
        hex += kDigits[byte >> 4];
        hex += kDigits[byte & 0xf];
    }
    EXPECT_EQ(hex, md5.getHash());

    // Calling the object starts over.
    EXPECT_EQ(md5("abc", 3), "900150983cd24fb0d6963f7d28e17f72");
    md5.reset();
    EXPECT_EQ(md5.getHash(), "d41d8cd98f00b204e9800998ecf8427e");
}

}  // namespace
