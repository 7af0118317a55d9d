#include "qtcore/UpdateHistoryFile.h"

#include "DesktopIdentity.h"

#include <QStandardPaths>

namespace tov {

std::filesystem::path updateHistoryFile(bool isDemo) {
    // The window's data folder, as Qt names it for an application and organisation that are both
    // called by the program's name (Qt 6.4 has no state location); spelt out, since the command
    // line runs under a name of its own.
    const QString data = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    const std::filesystem::path folder = std::filesystem::path(data.toStdString()) / kProgramName / kProgramName;
    return folder / (isDemo ? "demo-history.jsonl" : "history.jsonl");
}

} // namespace tov
