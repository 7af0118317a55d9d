/*
 * One process-wide sink, held in an atomic pointer, receives every message; both the area and
 * level check and the writing go to whichever sink is installed at the moment of the call.
 */
#include "text/Log.h"

#include <array>
#include <atomic>
#include <charconv>

namespace tov {

namespace {

std::atomic<LogSink*> installedSink{nullptr};

} // namespace

std::string_view logAreaName(LogArea area) {
    switch (area) {
    case LogArea::Rom:
        return "rom";
    case LogArea::Link:
        return "link";
    case LogArea::Update:
        return "update";
    case LogArea::App:
        return "app";
    }
    // Reached only for a value outside the enumerators, such as one cast from a raw number.
    return "unknown";
}

std::string_view logLevelName(LogLevel level) {
    switch (level) {
    case LogLevel::Debug:
        return "debug";
    case LogLevel::Info:
        return "info";
    case LogLevel::Warning:
        return "warning";
    }
    return "unknown";
}

void setLogSink(LogSink* sink) {
    // Release here pairs with the acquire loads below, so a thread that sees the new pointer also
    // sees the sink fully built.
    installedSink.store(sink, std::memory_order_release);
}

bool isLogged(LogArea area, LogLevel level) {
    const LogSink* sink = installedSink.load(std::memory_order_acquire);
    return sink != nullptr && sink->takes(area, level);
}

void writeLog(LogArea area, LogLevel level, std::string_view message) {
    if (LogSink* sink = installedSink.load(std::memory_order_acquire)) {
        sink->write(area, level, message);
    }
}

std::string secondsText(double seconds) {
    std::array<char, 32> buffer{};
    const auto [end, error] =
        std::to_chars(buffer.data(), buffer.data() + buffer.size(), seconds, std::chars_format::fixed, 3);
    return error == std::errc() ? std::string(buffer.data(), end) + " s" : std::string("? s");
}

} // namespace tov
