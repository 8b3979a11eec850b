#include "navdata/LineReader.h"

#include <cstring>

LineReader::LineReader(std::istream& in, std::size_t blockSize) : in_(in), buffer_(blockSize) {}

bool LineReader::fill() {
    if (eof_) return false;
    // Keep the unfinished line at the front; a line longer than the buffer grows it.
    const std::size_t pending = end_ - begin_;
    if (pending > 0 && begin_ > 0) std::memmove(buffer_.data(), buffer_.data() + begin_, pending);
    begin_ = 0;
    end_ = pending;
    if (end_ == buffer_.size()) buffer_.resize(buffer_.size() * 2);
    in_.read(buffer_.data() + end_, static_cast<std::streamsize>(buffer_.size() - end_));
    const std::streamsize got = in_.gcount();
    if (got <= 0) {
        eof_ = true;
        return false;
    }
    end_ += static_cast<std::size_t>(got);
    return true;
}

bool LineReader::next(std::string_view& line) {
    std::size_t searchFrom = begin_;
    while (true) {
        const char* start = buffer_.data() + searchFrom;
        const void* newline = std::memchr(start, '\n', end_ - searchFrom);
        if (newline != nullptr) {
            const std::size_t at = static_cast<std::size_t>(static_cast<const char*>(newline) - buffer_.data());
            line = std::string_view(buffer_.data() + begin_, at - begin_);
            begin_ = at + 1;
            break;
        }
        const std::size_t scanned = end_ - begin_;
        if (!fill()) {
            if (begin_ == end_) return false;
            line = std::string_view(buffer_.data() + begin_, end_ - begin_);
            begin_ = end_;
            break;
        }
        searchFrom = begin_ + scanned;
    }
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    return true;
}
