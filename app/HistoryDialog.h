#pragma once

#include <QDialog>
#include <filesystem>

class QLabel;
class QTableWidget;

namespace tov {

// The history of updates, read-only: one row an attempt, the newest first, and a note when the
// history is empty, could not be read or had lines that were passed over. Reads the file once,
// when it opens.
class HistoryDialog final : public QDialog {
    Q_OBJECT

public:
    HistoryDialog(const std::filesystem::path& file, QWidget* parent);

    [[nodiscard]] QTableWidget* table() const { return table_; }
    [[nodiscard]] QLabel* note() const { return note_; }

private:
    QTableWidget* table_;
    QLabel* note_;
};

} // namespace tov
