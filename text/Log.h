#pragma once

#include <cstdint>
#include <sstream>
#include <string>
#include <string_view>

namespace tov {

// The layer a log message comes from; each has a logging category of its own in the front ends.
enum class LogArea : std::uint8_t { Rom, Link, Update, App };

// Debug: each transfer and each status poll. Info: each step of an update. Warning: each failure,
// with its status and context.
enum class LogLevel : std::uint8_t { Debug, Info, Warning };

[[nodiscard]] std::string_view logAreaName(LogArea area);
[[nodiscard]] std::string_view logLevelName(LogLevel level);

// Where the log messages of the layers without Qt go. There is one for the whole process, set by
// the front end; it is called from every thread of the program, at the same time too.
class LogSink {
public:
    LogSink() = default;
    LogSink(const LogSink&) = delete;
    LogSink& operator=(const LogSink&) = delete;
    virtual ~LogSink() = default;

    // Whether messages of the area and level are wanted at all; the others are not even formatted.
    [[nodiscard]] virtual bool takes(LogArea area, LogLevel level) const = 0;
    virtual void write(LogArea area, LogLevel level, std::string_view message) = 0;
};

// Sets the process's sink (null: nothing is logged). The front end sets it before anything logs
// and clears it only once no other thread of the program can log any more.
void setLogSink(LogSink* sink);

[[nodiscard]] bool isLogged(LogArea area, LogLevel level);
void writeLog(LogArea area, LogLevel level, std::string_view message);

// Seconds with three decimals and the unit, for log lines: "10.000 s".
[[nodiscard]] std::string secondsText(double seconds);

// Writes the parts one after the other, as an output stream shows them, when the sink takes
// messages of the area and level; formats nothing otherwise.
template <typename... Parts> void logParts(LogArea area, LogLevel level, const Parts&... parts) {
    if (isLogged(area, level)) {
        std::ostringstream message;
        (message << ... << parts);
        writeLog(area, level, message.view());
    }
}

template <typename... Parts> void logDebug(LogArea area, const Parts&... parts) {
    logParts(area, LogLevel::Debug, parts...);
}
template <typename... Parts> void logInfo(LogArea area, const Parts&... parts) {
    logParts(area, LogLevel::Info, parts...);
}
template <typename... Parts> void logWarning(LogArea area, const Parts&... parts) {
    logParts(area, LogLevel::Warning, parts...);
}

} // namespace tov
