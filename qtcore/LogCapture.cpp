/*
 * Collects log lines in every live LogCapture. Each capture enters a shared registry when it is
 * made and leaves it when destroyed. deliver formats a line once and appends it to each registered
 * capture under the registry lock and then that capture's own lock.
 */
#include "qtcore/LogCapture.h"

#include <QTime>
#include <atomic>
#include <vector>

namespace tov {

namespace {

// The captures alive now; registry and count change under the lock.
std::mutex registryMutex;
std::vector<LogCapture*> captures;
// Lets isCapturing answer without taking the registry lock.
std::atomic<int> captureCount{0};

} // namespace

LogCapture::LogCapture() {
    const std::scoped_lock lock(registryMutex);
    captures.push_back(this);
    ++captureCount;
}

LogCapture::~LogCapture() {
    const std::scoped_lock lock(registryMutex);
    std::erase(captures, this);
    --captureCount;
}

QStringList LogCapture::lines() const {
    const std::scoped_lock lock(mutex_);
    return lines_;
}

bool LogCapture::isCapturing() {
    return captureCount.load() > 0;
}

void LogCapture::deliver(LogArea area, LogLevel level, std::string_view message) {
    // Holding the registry lock through the loop keeps a capture from being destroyed while a line
    // is appended to it.
    const std::scoped_lock lock(registryMutex);
    if (captures.empty()) {
        return;
    }
    const auto text = [](std::string_view view) {
        return QString::fromUtf8(view.data(), static_cast<qsizetype>(view.size()));
    };
    const QString line = QTime::currentTime().toString(QStringLiteral("HH:mm:ss.zzz")) + QLatin1Char(' ') +
                         text(logLevelName(level)) + QLatin1Char(' ') + text(logAreaName(area)) +
                         QStringLiteral(": ") + text(message);
    for (LogCapture* capture : captures) {
        capture->take(line);
    }
}

void LogCapture::take(const QString& line) {
    const std::scoped_lock lock(mutex_);
    lines_.append(line);
}

} // namespace tov
