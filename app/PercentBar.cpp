#include "app/PercentBar.h"

#include <QStyle>
#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace tov {

namespace {

// Steps of the underlying bar per percent, so that fractions of a percent still move it.
constexpr int kStepsPerPercent = 100;

int barValueOf(double value) {
    const double shown = std::isnan(value) ? 0.0 : std::clamp(value, 0.0, 100.0);
    return static_cast<int>(std::lround(shown * kStepsPerPercent));
}

} // namespace

PercentBar::PercentBar(QWidget* parent) : QProgressBar(parent) {
    setRange(0, 100 * kStepsPerPercent);
    setValue(0);
    setTextVisible(false);
}

void PercentBar::setDoubleValue(double value) {
    doubleValue_ = value;
    const int barValue = barValueOf(value);
    if (barValue == this->value()) {
        return;
    }
    const long long chunk = std::max(1, style()->pixelMetric(QStyle::PM_ProgressBarChunkWidth, nullptr, this));
    if (barValue != minimum() && barValue != maximum() &&
        std::llabs(filledPixels(barValue) - filledPixels(this->value())) < chunk) {
        return;
    }
    showValue(barValue);
}

void PercentBar::paintNow() {
    showValue(barValueOf(doubleValue_));
    repaint();
}

void PercentBar::resizeEvent(QResizeEvent* event) {
    QProgressBar::resizeEvent(event);
    showValue(barValueOf(doubleValue_));
}

void PercentBar::showValue(int barValue) {
    // The underlying bar paints a new value at once; with its updates held it only takes the
    // value, and letting them go again asks for a paint through the event loop.
    setUpdatesEnabled(false);
    setValue(barValue);
    setUpdatesEnabled(true);
}

long long PercentBar::filledPixels(int barValue) const {
    return static_cast<long long>(barValue - minimum()) * width() / (maximum() - minimum());
}

} // namespace tov
