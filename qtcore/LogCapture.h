#pragma once

#include "text/Log.h"

#include <QStringList>
#include <mutex>

namespace tov {

// Keeps the info and warning lines that pass the LogBridge while it lives, from every thread,
// each with the time of day: the log of one update, for the details of an alert. Made and read
// on one thread; the lines come from any.
class LogCapture {
public:
    LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;
    ~LogCapture();

    // "14:03:27.512 warning update: ..." each.
    [[nodiscard]] QStringList lines() const;

    // For the bridge: whether any capture is alive, and a line for all of them.
    [[nodiscard]] static bool isCapturing();
    static void deliver(LogArea area, LogLevel level, std::string_view message);

private:
    void take(const QString& line);

    mutable std::mutex mutex_;
    QStringList lines_;
};

} // namespace tov
