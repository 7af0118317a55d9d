#include "app/PercentBar.h"

#include <algorithm>
#include <cmath>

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
    if (barValue != minimum() && barValue != maximum() && filledPixels(barValue) == filledPixels(this->value())) {
        return;
    }
    setValue(barValue);
}

void PercentBar::resizeEvent(QResizeEvent* event) {
    QProgressBar::resizeEvent(event);
    setValue(barValueOf(doubleValue_));
}

long long PercentBar::filledPixels(int barValue) const {
    return static_cast<long long>(barValue - minimum()) * width() / (maximum() - minimum());
}

} // namespace tov
