/*
 * Builds the plain-text details of a failed update: a status line, then the failed operation and
 * the update's log, each only when present.
 */
#include "app/AlertDetails.h"

namespace tov {

QString alertDetails(const UpdateOutcome& outcome, const QStringList& logLines) {
    QString details = QStringLiteral("Status: %1\n").arg(QString::fromStdString(statusText(outcome.status)));
    if (!outcome.failedOperation.empty()) {
        details += QStringLiteral("While: %1\n").arg(QString::fromStdString(outcome.failedOperation));
    }
    // An empty log adds no heading, so the details then end after the status lines.
    if (!logLines.isEmpty()) {
        details +=
            QStringLiteral("\nLog of this update:\n") + logLines.join(QLatin1Char('\n')) + QLatin1Char('\n');
    }
    return details;
}

} // namespace tov
