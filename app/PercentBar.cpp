#include "app/PercentBar.h"

#include <algorithm>
#include <cmath>

namespace tov {

namespace {

// Steps of the underlying bar per percent, so that fractions of a percent still move it.
constexpr int kStepsPerPercent = 100;

} // namespace

PercentBar::PercentBar(QWidget* parent) : QProgressBar(parent) {
    setRange(0, 100 * kStepsPerPercent);
    setValue(0);
    setTextVisible(false);
}

void PercentBar::setDoubleValue(double value) {
    doubleValue_ = value;
    const double shown = std::isnan(value) ? 0.0 : std::clamp(value, 0.0, 100.0);
    setValue(static_cast<int>(std::lround(shown * kStepsPerPercent)));
}

} // namespace tov
