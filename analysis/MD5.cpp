/*
 * Computes MD5 incrementally: add buffers bytes until a 64-byte block is full and hands each full
 * block to compress, which mixes it into the four state words over 64 steps in four rounds.
 * getHash pads a copy of the state, so bytes can still be added after a digest is taken. The call
 * operators reset first, so one object can hash many unrelated inputs.
 */
#include "analysis/MD5.h"

#include <cstring>

namespace {

// floor(2^32 * |sin(i + 1)|) for step i.
constexpr std::uint32_t kSine[64] = {
    0xd76aa478, 0xe8c7b756, 0x242070db, 0xc1bdceee,
    0xf57c0faf, 0x4787c62a, 0xa8304613, 0xfd469501,
    0x698098d8, 0x8b44f7af, 0xffff5bb1, 0x895cd7be,
    0x6b901122, 0xfd987193, 0xa679438e, 0x49b40821,
    0xf61e2562, 0xc040b340, 0x265e5a51, 0xe9b6c7aa,
    0xd62f105d, 0x02441453, 0xd8a1e681, 0xe7d3fbc8,
    0x21e1cde6, 0xc33707d6, 0xf4d50d87, 0x455a14ed,
    0xa9e3e905, 0xfcefa3f8, 0x676f02d9, 0x8d2a4c8a,
    0xfffa3942, 0x8771f681, 0x6d9d6122, 0xfde5380c,
    0xa4beea44, 0x4bdecfa9, 0xf6bb4b60, 0xbebfbc70,
    0x289b7ec6, 0xeaa127fa, 0xd4ef3085, 0x04881d05,
    0xd9d4d039, 0xe6db99e5, 0x1fa27cf8, 0xc4ac5665,
    0xf4292244, 0x432aff97, 0xab9423a7, 0xfc93a039,
    0x655b59c3, 0x8f0ccc92, 0xffeff47d, 0x85845dd1,
    0x6fa87e4f, 0xfe2ce6e0, 0xa3014314, 0x4e0811a1,
    0xf7537e82, 0xbd3af235, 0x2ad7d2bb, 0xeb86d391,
};

// Left rotations of the four rounds, four per round.
constexpr int kRotation[4][4] = {{7, 12, 17, 22}, {5, 9, 14, 20}, {4, 11, 16, 23}, {6, 10, 15, 21}};

// n always comes from kRotation (4 to 23), so the right shift by 32 - n never reaches 32.
std::uint32_t rotateLeft(std::uint32_t x, int n) { return (x << n) | (x >> (32 - n)); }

// The least significant byte comes first, so the words read the same on any host byte order.
std::uint32_t readLittleEndian(const unsigned char* p) {
    return std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8 | std::uint32_t(p[2]) << 16 |
           std::uint32_t(p[3]) << 24;
}

// Writes the low `bytes` bytes of value, least significant first: 8 for the bit length, 4 for each
// digest word.
void writeLittleEndian(std::uint64_t value, unsigned char* p, int bytes) {
    for (int i = 0; i < bytes; ++i) p[i] = static_cast<unsigned char>(value >> (8 * i));
}

}  // namespace

void MD5::reset() {
    compressedBytes = 0;
    bufferFill = 0;
    words[0] = 0x67452301;
    words[1] = 0xefcdab89;
    words[2] = 0x98badcfe;
    words[3] = 0x10325476;
}

void MD5::compress(const unsigned char block[64]) {
    std::uint32_t x[16];
    for (int i = 0; i < 16; ++i) x[i] = readLittleEndian(block + 4 * i);
    std::uint32_t a = words[0], b = words[1], c = words[2], d = words[3];
    // Each round has its own mixing function and word order: round 0 reads the words in order, the
    // others step by 5, 3 and 7, so step 17 reads word (5 * 17 + 1) % 16 = 6.
    for (int step = 0; step < 64; ++step) {
        const int round = step / 16;
        std::uint32_t f;
        int word;
        switch (round) {
            case 0: f = (b & c) | (~b & d); word = step; break;
            case 1: f = (b & d) | (c & ~d); word = (5 * step + 1) % 16; break;
            case 2: f = b ^ c ^ d; word = (3 * step + 5) % 16; break;
            default: f = c ^ (b | ~d); word = (7 * step) % 16; break;
        }
        const std::uint32_t rotated = rotateLeft(a + f + kSine[step] + x[word], kRotation[round][step % 4]);
        // The four values shift places each step, and only b takes in the new sum.
        a = d;
        d = c;
        c = b;
        b = b + rotated;
    }
    // The block's result is added to the state from before it, not put in its place.
    words[0] += a;
    words[1] += b;
    words[2] += c;
    words[3] += d;
    compressedBytes += 64;
}

void MD5::add(const void* data, std::size_t length) {
    if (length == 0) return;  // data may then be null
    const auto* bytes = static_cast<const unsigned char*>(data);
    // A partial block is completed first; with 60 bytes pending and 10 added, 4 finish the block
    // and the other 6 are buffered below.
    if (bufferFill > 0) {
        const std::size_t taken = length < 64 - bufferFill ? length : 64 - bufferFill;
        std::memcpy(buffer + bufferFill, bytes, taken);
        bufferFill += taken;
        bytes += taken;
        length -= taken;
        if (bufferFill < 64) return;
        compress(buffer);
        bufferFill = 0;
    }
    // Whole blocks are compressed straight from the caller's memory.
    for (; length >= 64; bytes += 64, length -= 64) compress(bytes);
    if (length > 0) std::memcpy(buffer, bytes, length);
    bufferFill = length;
}

void MD5::getHash(unsigned char digest[16]) const {
    // Padding goes into a copy, which keeps this object's buffer and state as they were.
    MD5 last = *this;
    const std::uint64_t bits = (compressedBytes + bufferFill) * 8;
    // 0x80, zeros up to 56 bytes into a block, then the length in bits.
    unsigned char padding[72] = {0x80};
    // Padding brings the total to 56 modulo 64 before the 8 length bytes: 10 pending bytes take
    // 46, while 60 take 60 and spill into a second block.
    const std::size_t padded = bufferFill < 56 ? 56 - bufferFill : 120 - bufferFill;
    writeLittleEndian(bits, padding + padded, 8);
    // With padded + 8 added, the buffer ends empty, so every byte is in last.words.
    last.add(padding, padded + 8);
    for (int i = 0; i < 4; ++i) writeLittleEndian(last.words[i], digest + 4 * i, 4);
}

std::string MD5::getHash() const {
    static const char kDigits[] = "0123456789abcdef";
    unsigned char digest[16];
    getHash(digest);
    std::string text(32, '0');
    for (int i = 0; i < 16; ++i) {
        text[2 * i] = kDigits[digest[i] >> 4];
        text[2 * i + 1] = kDigits[digest[i] & 0x0f];
    }
    return text;
}

std::string MD5::operator()(const void* data, std::size_t length) {
    reset();
    add(data, length);
    return getHash();
}

std::string MD5::operator()(const std::string& text) { return (*this)(text.data(), text.size()); }
