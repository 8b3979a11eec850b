// The rows the debug window's log page shows at one display level: one row
// per line of text of each log line the level shows (a log line holding line
// breaks gives several rows). The rows follow the log by looking only at the
// lines appended since the last update, so that a frame costs the same with
// a hundred lines or a hundred thousand.
#pragma once
#include <cstddef>
#include <string>
#include <vector>

#include "ui/DebugTexts.h"

class LogRows {
public:
    struct Row {
        std::size_t line;   // index in the log
        std::size_t begin;  // the row's characters in that line
        std::size_t end;
        LogLineLook look;
    };

    // Brings the rows up to date with the log; the caller holds the log's
    // lock. The log only grows between clears: a log that shrank, or whose
    // first or last line read so far changed, was cleared or replaced and is
    // read afresh, as is the log at another level.
    void update(const std::vector<std::string>& log, int displayLevel);

    std::size_t size() const { return rows.size(); }
    const Row& operator[](std::size_t row) const { return rows[row]; }
    // The row's text as the log holds it now (empty when its line is gone);
    // the caller holds the log's lock.
    std::string text(const std::vector<std::string>& log, std::size_t row) const;

private:
    void add(const std::string& line, std::size_t index);

    std::vector<Row> rows;
    int level = -1;
    std::size_t read = 0;
    std::string first;
    std::string last;
};
