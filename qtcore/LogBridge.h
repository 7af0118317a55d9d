#pragma once

#include "text/Log.h"

namespace tov {

// The log sink of a Qt program: each message of the layers goes to the Qt logging category of
// its area (so to Qt's message handler, the terminal or the journal), and its info and warning
// lines also to every LogCapture alive at the time. Made once by the front end before anything
// logs, and destroyed only after every other thread has ended; any thread may log meanwhile.
class LogBridge final : public LogSink {
public:
    LogBridge();
    LogBridge(const LogBridge&) = delete;
    LogBridge& operator=(const LogBridge&) = delete;
    ~LogBridge() override;

    [[nodiscard]] bool takes(LogArea area, LogLevel level) const override;
    void write(LogArea area, LogLevel level, std::string_view message) override;
};

} // namespace tov
