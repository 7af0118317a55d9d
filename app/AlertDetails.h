#pragma once

#include "update/UpdateObserver.h"

#include <QString>
#include <QStringList>

namespace tov {

// The details behind the alert of a failed update, for the user to copy into a request for help:
// the status code in hex and its name, what the update was doing, and its log lines.
[[nodiscard]] QString alertDetails(const UpdateOutcome& outcome, const QStringList& logLines);

} // namespace tov
