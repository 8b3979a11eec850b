/*
 * Keeps a row index for a growing log, so that each visible line becomes one row per
 * line-break-separated part, held as a line index and begin and end offsets. update appends rows
 * only for lines added since the last call, and rebuilds everything when the level changes, the
 * log shrinks, or its first or last-read line differs. text cuts a row out of the log it is given.
 */
#include "ui/LogRows.h"

void LogRows::update(const std::vector<std::string>& log, int displayLevel) {
    // The first and last-read lines stand for the whole log read so far; with read 0 no line is
    // compared, which also keeps an empty log from reaching front.
    const bool sameLog =
        level == displayLevel && log.size() >= read && (read == 0 || (log.front() == first && log[read - 1] == last));
    if (!sameLog) {
        rows.clear();
        read = 0;
        level = displayLevel;
    }
    if (read == log.size()) return;
    for (; read < log.size(); ++read) add(log[read], read);
    first = log.front();
    last = log.back();
}

void LogRows::add(const std::string& line, std::size_t index) {
    const LogLineLook look = logLineLook(line, level);
    if (look == LogLineLook::Hidden) return;
    // The line break that ends the line ends its last row.
    std::size_t begin = 0;
    do {
        std::size_t end = line.find('\n', begin);
        if (end == std::string::npos) end = line.size();
        rows.push_back(Row{index, begin, end, look});
        // For "a\nb" the rows are [0,1) and [2,3); an empty line still gives one empty row [0,0).
        begin = end + 1;
    } while (begin < line.size());
}

std::string LogRows::text(const std::vector<std::string>& log, std::size_t row) const {
    const Row& r = rows[row];
    if (r.line >= log.size() || r.end > log[r.line].size()) return "";
    return log[r.line].substr(r.begin, r.end - r.begin);
}
