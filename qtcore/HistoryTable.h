#pragma once

#include "update/UpdateHistory.h"

#include <QStringList>

namespace tov {

// The history of updates as the window and the command line show it, in the language of the
// string tables installed: the columns' headings, one attempt's cells, and the notes on a reading
// (empty, unreadable, lines passed over).
[[nodiscard]] QStringList historyHeadings();
[[nodiscard]] QStringList historyCells(const UpdateRecord& record);
[[nodiscard]] QStringList historyNotes(const HistoryReading& reading);

} // namespace tov
