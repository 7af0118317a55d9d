#pragma once

#include <QProgressBar>

namespace tov {

// A progress bar whose value is a double from 0 to 100, shown without a text of its own.
class PercentBar final : public QProgressBar {
    Q_OBJECT

public:
    explicit PercentBar(QWidget* parent = nullptr);

    // Values outside 0 to 100 are shown at the nearer end; the value read back is the one set.
    void setDoubleValue(double value);
    [[nodiscard]] double doubleValue() const { return doubleValue_; }

private:
    double doubleValue_ = 0.0;
};

} // namespace tov
