// The plug-in's log: one formatted line per call, kept in memory for the debug
// window and handed to the log sink (the plug-in makes the simulator's log the
// sink when it starts; without one the lines stay in memory). Callable from
// any thread.
#pragma once
#include <cstdarg>
#include <mutex>
#include <string>
#include <vector>

enum logLevel { DEBUG = 0, INFO = 1, WARN = 2, ERROR = 3, FATAL = 4 };

extern const char* const LOG_LEVEL[5];

// The in-memory log; element 0 is the header (putLogHeader) until the debug
// window clears it. Read, copied or cleared only while holding logMutex().
extern std::vector<std::string> log_vector;

// Puts the header line in front of the in-memory log, where the debug window
// shows it; it never reaches the sink. Only the first call of the process puts
// it there: once cleared, the header does not return.
void putLogHeader(const std::string& header);

// Serialises every log call and every access to log_vector.
std::mutex& logMutex();

// Receives every finished line, line break included, under logMutex().
using LogSink = void (*)(const char* line);

// Replaces the sink; nullptr keeps the lines in memory only.
void setLogSink(LogSink sink);

void Log(logLevel level, const char* format, ...) __attribute__((format(printf, 2, 3)));

// One line held back by a LogHold: its level and its text without the time.
struct HeldLogLine {
    logLevel level;
    std::string message;
};

// While a hold lives, the lines its thread logs are kept in the hold instead
// of the log, so that work repeated every frame can write the lines of a cause
// once (writeHeldLines) and drop them afterwards. Holds nest.
class LogHold {
public:
    LogHold();
    ~LogHold();
    LogHold(const LogHold&) = delete;
    LogHold& operator=(const LogHold&) = delete;
    // Ends the hold and returns what it kept.
    std::vector<HeldLogLine> release();

private:
    std::vector<HeldLogLine> lines;
    std::vector<HeldLogLine>* outer;
    bool holding = true;
};

// Logs held lines now, in order.
void writeHeldLines(const std::vector<HeldLogLine>& lines);

// Whether a LogHold keeps what this thread logs now.
bool logHeldOnThisThread();

// Formats one line into the shared buffer and appends it to log_vector. The
// caller holds logMutex(); the result is valid until the next call.
const char* Logger(logLevel level, const char* format, va_list arguments)
    __attribute__((format(printf, 2, 0)));

// The time-of-day field of a log line for the given microseconds since the epoch.
std::string logTimeOfDay(long long utcMicroseconds);
