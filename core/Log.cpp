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
}  // namespace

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

void Log(logLevel level, const char* format, ...) {
    va_list arguments;
    va_start(arguments, format);
    try {
        std::lock_guard<std::mutex> lock(logMutex());
        const char* line = Logger(level, format, arguments);
        if (sink != nullptr) sink(line);
    } catch (...) {
        // Logging never fails its caller; a line lost to a full memory is acceptable.
    }
    va_end(arguments);
}
