/*
 * Turns update history records into table text: translated column headings, one row of cells per
 * record, and notes on how the history was read. Cells follow the heading order, and absent
 * optional values show as a dash.
 */
#include "qtcore/HistoryTable.h"

#include "text/Hex.h"

#include <QDateTime>
#include <array>
#include <chrono>

namespace tov {

namespace {

// These are translation ids in the order historyCells fills a row, so both must change together.
constexpr std::array kColumnKeys{"History_Started",       "History_Printer",      "History_SerialNumber",
                                 "History_VersionBefore", "History_VersionAfter", "History_RomFile",
                                 "History_Result",        "History_Duration"};

QString text(const std::optional<std::string>& value) {
    return value ? QString::fromStdString(*value) : QStringLiteral("-");
}

QString localTime(UpdateRecord::Time time) {
    // Floors to whole milliseconds, the unit QDateTime counts since the epoch.
    const auto milliseconds = std::chrono::floor<std::chrono::milliseconds>(time.time_since_epoch()).count();
    return QDateTime::fromMSecsSinceEpoch(milliseconds)
        .toLocalTime()
        .toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

QString printer(const UpdateRecord& record) {
    QString name = text(record.printerModel);
    if (record.productId) {
        // The product id is appended in parentheses as hexNumber formats it with width 4, after
        // the model or its dash.
        name += QStringLiteral(" (%1)").arg(QString::fromStdString(hexNumber(*record.productId, 4)));
    }
    return name;
}

QString duration(const UpdateRecord& record) {
    // The duration is rounded to the nearest second, so an update lasting 2.6 s reads 3 s.
    const auto seconds = std::chrono::round<std::chrono::seconds>(record.ended - record.started).count();
    return QStringLiteral("%1 s").arg(seconds);
}

} // namespace

QStringList historyHeadings() {
    QStringList headings;
    for (const char* key : kColumnKeys) {
        headings << qtTrId(key);
    }
    return headings;
}

QStringList historyCells(const UpdateRecord& record) {
    return {localTime(record.started),
            printer(record),
            text(record.serialNumber),
            text(record.versionBefore),
            text(record.versionAfter),
            text(record.romFile),
            QString::fromStdString(statusText(record.status)),
            duration(record)};
}

QStringList historyNotes(const HistoryReading& reading) {
    QStringList notes;
    // An unreadable history reports only its error, not emptiness; skipped-line and torn-line
    // notes can follow either case.
    if (!reading.error.empty()) {
        notes << qtTrId("History_Unreadable").arg(QString::fromStdString(reading.error));
    } else if (reading.records.empty()) {
        notes << qtTrId("History_Empty");
    }
    if (reading.skippedLines > 0) {
        notes << qtTrId("History_Skipped").arg(reading.skippedLines);
    }
    if (reading.tornLastLine) {
        notes << qtTrId("History_Torn");
    }
    return notes;
}

} // namespace tov
