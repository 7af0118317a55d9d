#include "app/PercentBar.h"

#include <QSignalSpy>
#include <QWidget>
#include <cmath>
#include <gtest/gtest.h>
#include <limits>

namespace tov {
namespace {

constexpr int kBarWidth = 200;

class PercentBarTest : public ::testing::Test {
protected:
    PercentBarTest() {
        window.resize(kBarWidth * 20, 100);
        window.show();
        bar.setGeometry(0, 0, kBarWidth, 20);
    }

    // Pixels of the bar's width that a value of the underlying bar fills.
    [[nodiscard]] static long long pixelsOf(int barValue) {
        return static_cast<long long>(barValue) * kBarWidth / 10000;
    }

    QWidget window;
    PercentBar& bar = *new PercentBar(&window);
};

TEST_F(PercentBarTest, TheUnderlyingBarTakesAValueOnlyWhenItFillsAnotherPixelOrAnEnd) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const struct {
        double set;
        int shown; // the underlying bar's value afterwards
    } steps[] = {
        {0.1, 0},      // 10 steps: no pixel yet
        {0.5, 50},     // the first pixel
        {0.7, 50},     // still the first pixel
        {1.0, 100},    // the second
        {99.9, 9990},  // 199 pixels
        {99.99, 9990}, // still 199 of 200
        {100.0, 10000},
        {150.0, 10000},
        {0.4, 40},    // back: fewer pixels
        {nan, 0},     // an end, whatever the pixels
        {55.0, 5500},
        {-3.0, 0},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(::testing::Message() << "set " << step.set);
        bar.setDoubleValue(step.set);
        if (std::isnan(step.set)) {
            EXPECT_TRUE(std::isnan(bar.doubleValue()));
        } else {
            EXPECT_EQ(bar.doubleValue(), step.set);
        }
        EXPECT_EQ(bar.value(), step.shown);
    }
}

TEST_F(PercentBarTest, ASendingOfManyBlocksFillsEveryPixelInTimeWithOneValuePerPixel) {
    QSignalSpy taken(&bar, &QProgressBar::valueChanged);
    constexpr int kBlocks = 16384;
    for (int block = 1; block <= kBlocks; ++block) {
        const double percent = static_cast<double>(block) / kBlocks * 100.0;
        bar.setDoubleValue(percent);
        ASSERT_EQ(pixelsOf(bar.value()), pixelsOf(static_cast<int>(std::lround(percent * 100.0))))
            << "block " << block;
    }
    EXPECT_EQ(bar.value(), 10000);
    EXPECT_LE(taken.count(), kBarWidth + 1);
}

TEST_F(PercentBarTest, AWiderBarShowsTheValueThatANarrowerOneSkipped) {
    bar.setDoubleValue(0.5);
    bar.setDoubleValue(0.7);
    EXPECT_EQ(bar.value(), 50);
    bar.resize(kBarWidth * 10, 20);
    EXPECT_EQ(bar.value(), 70);
}

} // namespace
} // namespace tov
