/*
 * Formats each line into one shared buffer as time, tag, level and text. The line is appended to
 * log_vector and passed to the sink, all under logMutex(). A thread with a LogHold skips all of
 * that: its lines go, untimed, into the innermost hold through a thread-local pointer that holds
 * chain and restore.
 */
#include "core/Log.h"

#include <cstdio>
#include <cstring>
#include <ctime>

#include "core/Clock.h"

const char* const LOG_LEVEL[5] = {"[DEBUG]", "[INFO]", "[WARN]", "[ERROR]", "[FATAL]"};

std::vector<std::string> log_vector;

namespace {
constexpr std::size_t kBufferSize = 16384;
char buf[kBufferSize];
LogSink sink = nullptr;  // guarded by logMutex()
bool headerPut = false;  // guarded by logMutex()
// The lines of the calling thread's innermost LogHold, if one holds.
thread_local std::vector<HeldLogLine>* heldLines = nullptr;
}  // namespace

// Saves the hold that was innermost on this thread and makes this one innermost, so holds must end
// in the reverse order they began.
LogHold::LogHold() : outer(heldLines) { heldLines = &lines; }

LogHold::~LogHold() { release(); }

// Restores the outer hold only once; a later call, such as the destructor's after an explicit
// release, returns the moved-from vector.
std::vector<HeldLogLine> LogHold::release() {
    if (holding) {
        heldLines = outer;
        holding = false;
    }
    return std::move(lines);
}

void writeHeldLines(const std::vector<HeldLogLine>& lines) {
    for (const HeldLogLine& line : lines) Log(line.level, "%s", line.message.c_str());
}

bool logHeldOnThisThread() { return heldLines != nullptr; }

std::mutex& logMutex() {
    static std::mutex mutex;
    return mutex;
}

void setLogSink(LogSink newSink) {
    std::lock_guard<std::mutex> lock(logMutex());
    sink = newSink;
}

void putLogHeader(const std::string& header) {
    std::lock_guard<std::mutex> lock(logMutex());
    if (headerPut) return;
    log_vector.insert(log_vector.begin(), header);
    headerPut = true;
}

std::string logTimeOfDay(long long utcMicroseconds) {
    long long seconds = utcMicroseconds / 1000000;
    long long micros = utcMicroseconds % 1000000;
    // Division truncates toward zero, so times before the epoch borrow. -1 microsecond gives
    // seconds 0 and micros -1, then seconds -1 and micros 999999, and the field reads
    // 23:59:59.999999.
    if (micros < 0) {
        micros += 1000000;
        seconds -= 1;
    }
    long long secondOfDay = seconds % 86400;
    if (secondOfDay < 0) secondOfDay += 86400;
    char text[32];
    const int h = static_cast<int>(secondOfDay / 3600);
    const int m = static_cast<int>(secondOfDay / 60 % 60);
    const int s = static_cast<int>(secondOfDay % 60);
    if (micros == 0)
        std::snprintf(text, sizeof text, "%02d:%02d:%02d", h, m, s);
    else
        std::snprintf(text, sizeof text, "%02d:%02d:%02d.%06lld", h, m, s, micros);
    return text;
}

const char* Logger(logLevel level, const char* format, va_list arguments) {
    const std::string timeOfDay = logTimeOfDay(gw::utcMicroseconds());
    int prefix = std::snprintf(buf, kBufferSize, "%s %s %s ", timeOfDay.c_str(), "Glideward",
                               LOG_LEVEL[level]);
    if (prefix < 0) prefix = 0;
    std::size_t n = static_cast<std::size_t>(prefix);
    // Keeps two bytes for the line break and terminating zero added below, so a line is cut at
    // kBufferSize - 2 characters.
    if (n > kBufferSize - 2) n = kBufferSize - 2;
    std::vsnprintf(buf + n, kBufferSize - 1 - n, format, arguments);
    std::size_t length = std::strlen(buf);
    if (length == 0 || buf[length - 1] != '\n') {
        buf[length] = '\n';
        buf[length + 1] = '\0';
    }
    log_vector.emplace_back(buf);
    return buf;
}

namespace {

__attribute__((format(printf, 2, 0))) void hold(logLevel level, const char* format, va_list arguments) {
    va_list measuring;
    // vsnprintf consumes its va_list, so the length is measured on a copy before the real
    // formatting.
    va_copy(measuring, arguments);
    const int length = std::vsnprintf(nullptr, 0, format, measuring);
    va_end(measuring);
    std::string message(length > 0 ? static_cast<std::size_t>(length) : 0, '\0');
    if (length > 0) std::vsnprintf(message.data(), message.size() + 1, format, arguments);
    heldLines->push_back(HeldLogLine{level, std::move(message)});
}

}  // namespace

void Log(logLevel level, const char* format, ...) {
    va_list arguments;
    va_start(arguments, format);
    try {
        // A held line skips the mutex, the shared buffer and the sink; heldLines belongs to this
        // thread alone.
        if (heldLines != nullptr) {
            hold(level, format, arguments);
            va_end(arguments);
            return;
        }
        std::lock_guard<std::mutex> lock(logMutex());
        const char* line = Logger(level, format, arguments);
        if (sink != nullptr) sink(line);
    } catch (...) {
        // Logging never fails its caller; a line lost to a full memory is acceptable.
    }
    va_end(arguments);
}
