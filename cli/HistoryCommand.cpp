/*
 * Prints the update history read from the context's history file, either as one JSON line per
 * record or as a table with a heading row. A read error goes to the error stream, after the
 * application name, and ends the command with NothingToDo. Otherwise the history's notes follow
 * the records and the command succeeds.
 */
#include "cli/Commands.h"
#include "qtcore/HistoryTable.h"
#include "update/UpdateHistory.h"

#include <QCoreApplication>
#include <algorithm>
#include <vector>

namespace tov {

namespace {

// Each column as wide as its widest cell, two spaces apart.
void writeTable(std::ostream& out, const std::vector<QStringList>& rows) {
    std::vector<qsizetype> widths;
    for (const QStringList& row : rows) {
        // Rows may differ in length, so widths grows to the longest row seen and every column
        // index has a slot.
        widths.resize(std::max(widths.size(), static_cast<std::size_t>(row.size())));
        for (qsizetype column = 0; column < row.size(); ++column) {
            auto& width = widths[static_cast<std::size_t>(column)];
            width = std::max(width, row[column].size());
        }
    }
    for (const QStringList& row : rows) {
        QString line;
        for (qsizetype column = 0; column < row.size(); ++column) {
            const bool last = column + 1 == row.size();
            // Only cells before the last are padded, to their column's width plus two spaces, so
            // no line ends in spaces.
            line += last ? row[column] : row[column].leftJustified(widths[static_cast<std::size_t>(column)] + 2);
        }
        out << line.toStdString() << '\n';
    }
}

} // namespace

CommandEnd runHistory(CommandContext& context, bool json) {
    const HistoryReading reading = UpdateHistory(context.historyFile).read();
    if (!reading.error.empty()) {
        context.err << QCoreApplication::applicationName().toStdString() << ": "
                    << historyNotes(reading).join(QLatin1Char(' ')).toStdString() << '\n';
        return {ExitStatus::NothingToDo, std::nullopt};
    }
    if (json) {
        for (const UpdateRecord& record : reading.records) {
            context.out << historyLine(record) << '\n';
        }
    } else if (!reading.records.empty()) {
        // The heading row goes first, so its cells count toward the column widths too.
        std::vector<QStringList> rows{historyHeadings()};
        for (const UpdateRecord& record : reading.records) {
            rows.push_back(historyCells(record));
        }
        writeTable(context.out, rows);
    }
    // Said beside the records, never among them: --json prints records alone.
    std::ostream& notes = json ? context.err : context.out;
    for (const QString& note : historyNotes(reading)) {
        notes << note.toStdString() << '\n';
    }
    return {ExitStatus::Success, std::nullopt};
}

} // namespace tov
