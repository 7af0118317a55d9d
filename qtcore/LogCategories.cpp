/*
 * Maps each log area to its Qt logging category and each level to Qt's message type, the pair the
 * bridge uses to ask whether a message is enabled.
 */
#include "qtcore/LogCategories.h"

namespace tov {

Q_LOGGING_CATEGORY(printerRomLog, "printer.rom", QtInfoMsg)
Q_LOGGING_CATEGORY(printerLinkLog, "printer.link", QtInfoMsg)
Q_LOGGING_CATEGORY(printerUpdateLog, "printer.update", QtInfoMsg)
Q_LOGGING_CATEGORY(printerAppLog, "printer.app", QtInfoMsg)

const QLoggingCategory& logCategory(LogArea area) {
    switch (area) {
    case LogArea::Rom:
        return printerRomLog();
    case LogArea::Link:
        return printerLinkLog();
    case LogArea::Update:
        return printerUpdateLog();
    case LogArea::App:
        return printerAppLog();
    }
    // A value outside the enumeration is logged under printer.app.
    return printerAppLog();
}

QtMsgType qtMessageType(LogLevel level) {
    switch (level) {
    case LogLevel::Debug:
        return QtDebugMsg;
    case LogLevel::Info:
        return QtInfoMsg;
    case LogLevel::Warning:
        return QtWarningMsg;
    }
    // A level outside the enumeration counts as a warning.
    return QtWarningMsg;
}

} // namespace tov
