/*
 * Builds the read-only history table. The file is read once in the constructor, each record
 * becomes one row of cells from historyCells under historyHeadings, and the notes of the reading
 * fill a label beneath the table.
 */
#include "app/HistoryDialog.h"

#include "app/Localization.h"
#include "qtcore/HistoryTable.h"

#include <QDialogButtonBox>
#include <QHeaderView>
#include <QLabel>
#include <QTableWidget>
#include <QVBoxLayout>

namespace tov {

HistoryDialog::HistoryDialog(const std::filesystem::path& file, QWidget* parent)
    : QDialog(parent), table_(new QTableWidget(this)), note_(new QLabel(this)) {
    setWindowTitle(localized("History_Title"));
    // The reading is a local, so the dialog keeps only the table items and the note text.
    const HistoryReading reading = UpdateHistory(file).read();

    const QStringList headers = historyHeadings();
    table_->setColumnCount(static_cast<int>(headers.size()));
    table_->setHorizontalHeaderLabels(headers);
    table_->setRowCount(static_cast<int>(reading.records.size()));
    table_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table_->setSelectionBehavior(QAbstractItemView::SelectRows);
    table_->verticalHeader()->hide();
    int row = 0;
    // Walking the records backwards puts the last one read in row 0.
    for (auto record = reading.records.rbegin(); record != reading.records.rend(); ++record, ++row) {
        const QStringList cells = historyCells(*record);
        for (int column = 0; column < cells.size(); ++column) {
            auto* item = new QTableWidgetItem(cells[column]); // owned by the table
            // Every cell of a failed attempt shows the failed operation as its tooltip.
            if (!record->failedOperation.empty()) {
                item->setToolTip(QString::fromStdString(record->failedOperation));
            }
            table_->setItem(row, column, item);
        }
    }
    table_->resizeColumnsToContents();

    note_->setText(historyNotes(reading).join(QLatin1Char('\n')));
    // The note is hidden when there are no notes, so it takes no room.
    note_->setVisible(!note_->text().isEmpty());
    note_->setWordWrap(true);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
    // The Close button emits rejected, so it closes the dialog through reject.
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(table_);
    layout->addWidget(note_);
    layout->addWidget(buttons);
    resize(900, 400);
}

} // namespace tov
