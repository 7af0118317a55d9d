#pragma once

#include <QProgressBar>

namespace tov {

// A progress bar whose value is a double from 0 to 100, shown without a text of its own.
class PercentBar final : public QProgressBar {
    Q_OBJECT

public:
    explicit PercentBar(QWidget* parent = nullptr);

    // Values outside 0 to 100 are shown at the nearer end; the value read back is the one set.
    // The bar shows a new value once it fills a chunk of the style's width more or less than
    // the value shown, or reaches either end, and paints it when the event loop comes round,
    // never within the call: a bar update after every block of a transfer costs its caller
    // next to nothing.
    void setDoubleValue(double value);
    [[nodiscard]] double doubleValue() const { return doubleValue_; }
    // Shows the value set last as it is and paints it before returning: for steps that are
    // each to be seen while the thread sleeps between them.
    void paintNow();

protected:
    // The pixels of the old width decided which values the bar showed.
    void resizeEvent(QResizeEvent* event) override;

private:
    // Gives the underlying bar the value, painted later.
    void showValue(int barValue);
    // Pixels of the bar's width that a value of the underlying bar fills.
    [[nodiscard]] long long filledPixels(int barValue) const;

    double doubleValue_ = 0.0;
};

} // namespace tov
