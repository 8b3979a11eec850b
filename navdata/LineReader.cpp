/*
 * Holds the unread bytes as the window [begin_, end_) of one buffer. fill() moves an unfinished
 * line to the front, appends the next block and doubles the buffer only when that line fills it
 * completely. nextAcrossBlocks searches for a newline across fills, looking only at bytes not yet
 * scanned, and discards lines over the limit. A set stop flag ends the reading at the next fill.
 */
#include "navdata/LineReader.h"

#include <cstring>

#include "core/Log.h"

LineReader::LineReader(std::istream& in, std::string name, const std::atomic<bool>* stop,
                       std::size_t blockSize, std::size_t maxLineBytes)
    : in_(in), name_(std::move(name)), stop_(stop), maxLineBytes_(maxLineBytes), buffer_(blockSize) {}

bool LineReader::fill() {
    if (eof_) return false;
    if (stop_ != nullptr && *stop_) {
        eof_ = true;
        return false;
    }
    // Keep the unfinished line at the front; a line longer than the buffer grows it.
    const std::size_t pending = end_ - begin_;
    // The source and destination may overlap, which std::memmove allows.
    if (pending > 0 && begin_ > 0) std::memmove(buffer_.data(), buffer_.data() + begin_, pending);
    begin_ = 0;
    end_ = pending;
    // Over-long bytes are discarded before a fill, so pending never exceeds the limit and the
    // buffer stays within a few times its size. Example: a 256 KiB block holding a 256 KiB
    // unfinished line grows to 512 KiB.
    if (end_ == buffer_.size()) buffer_.resize(buffer_.size() * 2);
    in_.read(buffer_.data() + end_, static_cast<std::streamsize>(buffer_.size() - end_));
    const std::streamsize got = in_.gcount();
    // gcount is 0 both at the end of the stream and after a read failure.
    if (got <= 0) {
        eof_ = true;
        return false;
    }
    end_ += static_cast<std::size_t>(got);
    return true;
}

void LineReader::skipped() {
    Log(ERROR, "Skipped line %zu of %s: longer than %zu bytes", lineNumber_, name_.c_str(), maxLineBytes_);
}

bool LineReader::nextAcrossBlocks(std::string_view& line) {
    std::size_t searchFrom = begin_;
    // The line began more than the limit ago: its bytes are dropped up to its end.
    bool overLong = false;
    while (true) {
        const char* start = buffer_.data() + searchFrom;
        const void* newline = std::memchr(start, '\n', end_ - searchFrom);
        if (newline != nullptr) {
            const std::size_t at = static_cast<std::size_t>(static_cast<const char*>(newline) - buffer_.data());
            ++lineNumber_;
            const std::size_t length = at - begin_;
            const std::size_t lineBegin = begin_;
            begin_ = at + 1;
            if (overLong || length > maxLineBytes_) {
                skipped();
                overLong = false;
                searchFrom = begin_;
                continue;
            }
            line = std::string_view(buffer_.data() + lineBegin, length);
            break;
        }
        // Dropping the bytes now keeps the buffer from growing. overLong then discards everything
        // up to the next newline.
        if (end_ - begin_ > maxLineBytes_) {
            overLong = true;
            begin_ = end_;
        }
        // fill() moves the pending bytes to offset 0, so the search resumes scanned bytes past the
        // new begin_ and never rescans them.
        const std::size_t scanned = end_ - begin_;
        if (!fill()) {
            // Reading ends when nothing is pending and no line is being dropped, or on a stop even
            // with bytes pending. Otherwise the remaining bytes form a last line without a line
            // end.
            if ((begin_ == end_ && !overLong) || (stop_ != nullptr && *stop_)) return false;
            ++lineNumber_;
            const std::size_t length = end_ - begin_;
            const std::size_t lineBegin = begin_;
            begin_ = end_;
            if (overLong || length > maxLineBytes_) {
                skipped();
                return false;
            }
            line = std::string_view(buffer_.data() + lineBegin, length);
            break;
        }
        searchFrom = begin_ + scanned;
    }
    // The '\r' is removed after the length check, so it counts toward the limit.
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    return true;
}
