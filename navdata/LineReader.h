// Reads a stream line by line as views into a block buffer: the lines of a
// 100 MB airport file are looked at, almost all of them only at their first
// word, and copying each into a string of its own would cost more than the
// rest of the reading. Lines end at '\n'; a '\r' before it (files written on
// Windows) is dropped; a last line without a line end still counts.
#pragma once
#include <cstddef>
#include <istream>
#include <string_view>
#include <vector>

class LineReader {
public:
    explicit LineReader(std::istream& in, std::size_t blockSize = 1 << 18);

    // The next line, valid until the following call; false at the end of the
    // stream or on a read failure.
    bool next(std::string_view& line);

private:
    bool fill();

    std::istream& in_;
    std::vector<char> buffer_;
    std::size_t begin_ = 0;  // first unread byte
    std::size_t end_ = 0;    // one past the last byte read
    bool eof_ = false;
};
