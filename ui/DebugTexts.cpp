/*
 * Text helpers of the debug window. They classify a log line by its level tag and the display
 * level, join the log into one text, write UTC microseconds as ISO text, and replace a secret
 * within a text.
 */
#include "ui/DebugTexts.h"

#include <boost/date_time/posix_time/posix_time.hpp>

namespace {

bool contains(const std::string& text, const char* part) { return text.find(part) != std::string::npos; }

}  // namespace

LogLineLook logLineLook(const std::string& line, int displayLevel) {
    // "[FATAL]" is tested first, so a line with both tags is Fatal. An "[INFO]" line is Plain at
    // level 1 and Hidden at level 2.
    if (contains(line, "[FATAL]")) return LogLineLook::Fatal;
    if (contains(line, "[ERROR]")) return LogLineLook::Error;
    if (contains(line, "[INFO]")) return displayLevel <= 1 ? LogLineLook::Plain : LogLineLook::Hidden;
    return displayLevel == 0 ? LogLineLook::Plain : LogLineLook::Hidden;
}

std::string joinLogLines(const std::vector<std::string>& lines) {
    std::size_t size = 0;
    for (const std::string& line : lines) size += line.size();
    std::string joined;
    joined.reserve(size);
    for (const std::string& line : lines) joined += line;
    return joined;
}

std::string isoExtendedUtc(std::int64_t utcMicroseconds) {
    using namespace boost::posix_time;
    // Microseconds from 1970-01-01; 1500000 gives "1970-01-01T00:00:01.500000".
    const ptime epoch(boost::gregorian::date(1970, 1, 1));
    return to_iso_extended_string(epoch + microseconds(utcMicroseconds));
}

std::string maskSecret(std::string text, const std::string& secret, const std::string& shown) {
    // An empty secret would be found at every position; with an empty shown text the loop would
    // never move on.
    if (secret.empty()) return text;
    // The next search starts after the inserted text, so a shown text that contains the secret is
    // not replaced again.
    for (std::size_t at = text.find(secret); at != std::string::npos; at = text.find(secret, at + shown.size()))
        text.replace(at, secret.size(), shown);
    return text;
}
