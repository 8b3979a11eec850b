// The debug window's text rules that need no window: which log lines a
// display level shows and in which colour, the log as one text, the time
// line's stamp and hiding a secret inside a text.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

// How the log page draws one line.
enum class LogLineLook { Hidden, Fatal, Error, Plain };

// The first rule that matches: "[FATAL]" and "[ERROR]" lines always show in
// their colours; "[INFO]" lines from display level 1 (INFO) down; any other
// line (DEBUG, WARN, the header) only at level 0 (DEBUG).
LogLineLook logLineLook(const std::string& line, int displayLevel);

// Every line in order with nothing between them (each brings its line break).
std::string joinLogLines(const std::vector<std::string>& lines);

// ISO 8601 extended UTC date and time ("2024-06-01T12:00:00"), with a point
// and six digits when the microseconds are not zero.
std::string isoExtendedUtc(std::int64_t utcMicroseconds);

// The text with every occurrence of `secret` replaced by `shown`; an empty
// secret changes nothing.
std::string maskSecret(std::string text, const std::string& secret, const std::string& shown);
