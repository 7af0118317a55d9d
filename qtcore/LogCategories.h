#pragma once

#include "text/Log.h"

#include <QLoggingCategory>

namespace tov {

// The Qt logging category of each area: printer.rom, printer.link, printer.update and
// printer.app. Debug is off unless QT_LOGGING_RULES (or a rules file) turns it on; info and
// warnings are on.
Q_DECLARE_LOGGING_CATEGORY(printerRomLog)
Q_DECLARE_LOGGING_CATEGORY(printerLinkLog)
Q_DECLARE_LOGGING_CATEGORY(printerUpdateLog)
Q_DECLARE_LOGGING_CATEGORY(printerAppLog)

[[nodiscard]] const QLoggingCategory& logCategory(LogArea area);
[[nodiscard]] QtMsgType qtMessageType(LogLevel level);

} // namespace tov
