// Reads a stream line by line as views into a block buffer: the lines of a
// 100 MB airport file are looked at, almost all of them only at their first
// word, and copying each into a string of its own would cost more than the
// rest of the reading. Lines end at '\n'; a '\r' before it (files written on
// Windows) is dropped; a last line without a line end still counts. A line
// longer than the limit is skipped with a log line, so that one endless line
// cannot fill the memory.
#pragma once
#include <atomic>
#include <cstddef>
#include <cstring>
#include <istream>
#include <string>
#include <string_view>
#include <vector>

class LineReader {
public:
    static constexpr std::size_t kMaxLineBytes = 1 << 20;

    // `name` names the stream in the log. When `stop` is set, the reading ends
    // at the next block, also in the middle of an over-long line.
    LineReader(std::istream& in, std::string name, const std::atomic<bool>* stop = nullptr,
               std::size_t blockSize = 1 << 18, std::size_t maxLineBytes = kMaxLineBytes);

    // The next line, valid until the following call; false at the end of the
    // stream, on a read failure or on a stop request.
    bool next(std::string_view& line) {
        // Nearly every line ends inside the block already read.
        const char* const start = buffer_.data() + begin_;
        const void* const newline = std::memchr(start, '\n', end_ - begin_);
        if (newline == nullptr) return nextAcrossBlocks(line);
        const std::size_t length = static_cast<std::size_t>(static_cast<const char*>(newline) - start);
        if (length > maxLineBytes_) return nextAcrossBlocks(line);
        ++lineNumber_;
        begin_ += length + 1;
        line = std::string_view(start, length);
        if (length > 0 && start[length - 1] == '\r') line.remove_suffix(1);
        return true;
    }
    // The number of the line last returned (or skipped), counted from 1.
    std::size_t lineNumber() const { return lineNumber_; }
    const std::string& name() const { return name_; }

private:
    // next() for a line that does not end inside the block, or is over-long.
    bool nextAcrossBlocks(std::string_view& line);
    bool fill();
    void skipped();

    std::istream& in_;
    std::string name_;
    const std::atomic<bool>* stop_;
    std::size_t maxLineBytes_;
    std::vector<char> buffer_;
    std::size_t begin_ = 0;  // first unread byte
    std::size_t end_ = 0;    // one past the last byte read
    std::size_t lineNumber_ = 0;
    bool eof_ = false;
};
