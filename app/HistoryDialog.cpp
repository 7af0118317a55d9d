#include "app/HistoryDialog.h"

#include "app/Localization.h"
#include "text/Hex.h"
#include "update/UpdateHistory.h"

#include <QDateTime>
#include <QDialogButtonBox>
#include <QHeaderView>
#include <QLabel>
#include <QTableWidget>
#include <QVBoxLayout>
#include <array>
#include <chrono>

namespace tov {

namespace {

constexpr std::array kColumnKeys{"History_Started",       "History_Printer",      "History_SerialNumber",
                                 "History_VersionBefore", "History_VersionAfter", "History_RomFile",
                                 "History_Result",        "History_Duration"};

QString text(const std::optional<std::string>& value) {
    return value ? QString::fromStdString(*value) : QStringLiteral("-");
}

QString localTime(UpdateRecord::Time time) {
    const auto milliseconds = std::chrono::floor<std::chrono::milliseconds>(time.time_since_epoch()).count();
    return QDateTime::fromMSecsSinceEpoch(milliseconds)
        .toLocalTime()
        .toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

QString printer(const UpdateRecord& record) {
    QString name = text(record.printerModel);
    if (record.productId) {
        name += QStringLiteral(" (%1)").arg(QString::fromStdString(hexNumber(*record.productId, 4)));
    }
    return name;
}

QString duration(const UpdateRecord& record) {
    const auto seconds = std::chrono::round<std::chrono::seconds>(record.ended - record.started).count();
    return QStringLiteral("%1 s").arg(seconds);
}

QStringList cellsOf(const UpdateRecord& record) {
    return {localTime(record.started),
            printer(record),
            text(record.serialNumber),
            text(record.versionBefore),
            text(record.versionAfter),
            text(record.romFile),
            QString::fromStdString(statusText(record.status)),
            duration(record)};
}

QString noteOf(const HistoryReading& reading) {
    QStringList notes;
    if (!reading.error.empty()) {
        notes << localized("History_Unreadable").arg(QString::fromStdString(reading.error));
    } else if (reading.records.empty()) {
        notes << localized("History_Empty");
    }
    if (reading.skippedLines > 0) {
        notes << localized("History_Skipped").arg(reading.skippedLines);
    }
    if (reading.tornLastLine) {
        notes << localized("History_Torn");
    }
    return notes.join(QLatin1Char('\n'));
}

} // namespace

HistoryDialog::HistoryDialog(const std::filesystem::path& file, QWidget* parent)
    : QDialog(parent), table_(new QTableWidget(this)), note_(new QLabel(this)) {
    setWindowTitle(localized("History_Title"));
    const HistoryReading reading = UpdateHistory(file).read();

    QStringList headers;
    for (const char* key : kColumnKeys) {
        headers << localized(key);
    }
    table_->setColumnCount(static_cast<int>(headers.size()));
    table_->setHorizontalHeaderLabels(headers);
    table_->setRowCount(static_cast<int>(reading.records.size()));
    table_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table_->setSelectionBehavior(QAbstractItemView::SelectRows);
    table_->verticalHeader()->hide();
    int row = 0;
    for (auto record = reading.records.rbegin(); record != reading.records.rend(); ++record, ++row) {
        const QStringList cells = cellsOf(*record);
        for (int column = 0; column < cells.size(); ++column) {
            auto* item = new QTableWidgetItem(cells[column]); // owned by the table
            if (!record->failedOperation.empty()) {
                item->setToolTip(QString::fromStdString(record->failedOperation));
            }
            table_->setItem(row, column, item);
        }
    }
    table_->resizeColumnsToContents();

    note_->setText(noteOf(reading));
    note_->setVisible(!note_->text().isEmpty());
    note_->setWordWrap(true);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(table_);
    layout->addWidget(note_);
    layout->addWidget(buttons);
    resize(900, 400);
}

} // namespace tov
