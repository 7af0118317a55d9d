#pragma once

#include <QProgressBar>

namespace tov {

// A progress bar whose value is a double from 0 to 100, shown without a text of its own.
class PercentBar final : public QProgressBar {
    Q_OBJECT

public:
    explicit PercentBar(QWidget* parent = nullptr);

    // Values outside 0 to 100 are shown at the nearer end; the value read back is the one set.
    // The underlying bar takes a new value only when it fills another pixel of the bar's width
    // or reaches either end: it weighs every value it takes against its style, which costs far
    // more than the sending of a block that moved it by a fraction of a pixel.
    void setDoubleValue(double value);
    [[nodiscard]] double doubleValue() const { return doubleValue_; }

protected:
    // The pixels of the old width decided which values the underlying bar took.
    void resizeEvent(QResizeEvent* event) override;

private:
    // Pixels of the bar's width that the value of the underlying bar fills.
    [[nodiscard]] long long filledPixels(int barValue) const;

    double doubleValue_ = 0.0;
};

} // namespace tov
