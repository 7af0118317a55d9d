/*
 * Passes the layers' log messages to Qt logging and to LogCapture. The constructor installs the
 * bridge as the log sink and the destructor takes it out again. takes tells a caller whether
 * formatting a message is worth it. write hands the message to Qt when its category is on, and to
 * the captures when it is info or a warning.
 */
#include "qtcore/LogBridge.h"

#include "qtcore/LogCapture.h"
#include "qtcore/LogCategories.h"

#include <QByteArray>

namespace tov {

LogBridge::LogBridge() {
    setLogSink(this);
}

LogBridge::~LogBridge() {
    setLogSink(nullptr);
}

bool LogBridge::takes(LogArea area, LogLevel level) const {
    // A live capture makes info and warnings wanted even when their category is off.
    return logCategory(area).isEnabled(qtMessageType(level)) ||
           (level != LogLevel::Debug && LogCapture::isCapturing());
}

void LogBridge::write(LogArea area, LogLevel level, std::string_view message) {
    const QLoggingCategory& category = logCategory(area);
    if (category.isEnabled(qtMessageType(level))) {
        // The view need not end in a NUL, so the copy gives "%s" a terminated string; as an
        // argument, a "%" in the message is never read as a format.
        const QByteArray text(message.data(), static_cast<qsizetype>(message.size()));
        const QMessageLogger logger(nullptr, 0, nullptr, category.categoryName());
        switch (level) {
        case LogLevel::Debug:
            logger.debug("%s", text.constData());
            break;
        case LogLevel::Info:
            logger.info("%s", text.constData());
            break;
        case LogLevel::Warning:
            logger.warning("%s", text.constData());
            break;
        }
    }
    if (level != LogLevel::Debug) {
        LogCapture::deliver(area, level, message);
    }
}

} // namespace tov
