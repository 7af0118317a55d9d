/*
 * Tests a progress bar that takes a percentage as a double and passes it to its underlying integer
 * bar, in hundredths of a percent from 0 to 10000, only once the filled width moves by at least a
 * style chunk or reaches an end. The fixture shows a 400-pixel bar and lets the first paints pass
 * before installing a paint counter, so each test counts only the paints it causes. The tests
 * check which values reach the bar, how few a long climb emits, when painting happens, and that
 * paintNow or a widening releases a held-back value.
 */
#include "app/PercentBar.h"

#include <QCoreApplication>
#include <QSignalSpy>
#include <QStyle>
#include <QWidget>
#include <cmath>
#include <gtest/gtest.h>
#include <limits>

namespace tov {
namespace {

// One pixel of this width is 0.25 percent.
constexpr int kBarWidth = 400;
// 10000 steps over 400 pixels are 25 steps a pixel, so value 2500 fills pixel 100.
constexpr int kSteps = 10000; // of the underlying bar

// Counts the paints of a widget.
class PaintCounter final : public QObject {
public:
    // Counts paint events only and passes every event on, so the bar still paints.
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Paint) {
            ++paints;
        }
        return QObject::eventFilter(watched, event);
    }
    int paints = 0;
};

class PercentBarTest : public ::testing::Test {
protected:
    PercentBarTest() {
        // The window is wider than the widest bar any test makes, ten bar widths.
        window.resize(kBarWidth * 20, 100);
        window.show();
        bar.setGeometry(0, 0, kBarWidth, 20);
        // The show and layout paints happen here, before the counter is installed.
        QCoreApplication::processEvents();
        bar.installEventFilter(&counter);
    }

    // The style's chunk: the least change of the filled width that the bar shows.
    [[nodiscard]] int chunk() const {
        // Clamped to one, since a style may report zero for the chunk width.
        return std::max(1, bar.style()->pixelMetric(QStyle::PM_ProgressBarChunkWidth, nullptr, &bar));
    }
    // The percentage that fills so many pixels of the bar.
    [[nodiscard]] static double percentFor(int pixels) { return pixels * 100.0 / kBarWidth; }
    // Rounds down: value 2499 gives 2499 * 400 / 10000 = 99 pixels.
    [[nodiscard]] static long long pixelsOf(int barValue) {
        return static_cast<long long>(barValue) * kBarWidth / kSteps;
    }

    QWidget window;
    PercentBar& bar = *new PercentBar(&window);
    PaintCounter counter;
};

TEST_F(PercentBarTest, TheBarShowsAValueOnlyOnceItFillsAChunkMoreOrLessOrAnEnd) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const int c = chunk();
    // Each row depends on the value shown before it, so the order matters. With a chunk of 8,
    // percentFor(15) differs from the shown percentFor(8) by 7 pixels and stays held, while 150 is
    // clamped to 100 and NaN or -3 drop to the empty end.
    const struct {
        double set;
        double shown; // percentage of the underlying bar afterwards
    } steps[] = {
        {percentFor(c - 1), 0.0},
        {percentFor(c), percentFor(c)},
        {percentFor(2 * c - 1), percentFor(c)},
        {percentFor(2 * c), percentFor(2 * c)},
        {100.0, 100.0},
        {150.0, 100.0},
        {percentFor(kBarWidth - 1), 100.0}, // less than a chunk back
        {percentFor(2 * c), percentFor(2 * c)},
        {nan, 0.0}, // an end, whatever the pixels
        {percentFor(c - 1), 0.0},
        {-3.0, 0.0},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(::testing::Message() << "set " << step.set);
        // doubleValue keeps exactly what was set, NaN included, while value() holds only what was
        // passed on.
        bar.setDoubleValue(step.set);
        if (std::isnan(step.set)) {
            EXPECT_TRUE(std::isnan(bar.doubleValue()));
        } else {
            EXPECT_EQ(bar.doubleValue(), step.set);
        }
        // A shown percentage of 2.0 is underlying value 200.
        EXPECT_EQ(bar.value(), static_cast<int>(std::lround(step.shown * 100.0)));
    }
}

TEST_F(PercentBarTest, ASendingOfManyBlocksIsShownWithinAChunkWithFewValues) {
    QSignalSpy taken(&bar, &QProgressBar::valueChanged);
    // About 41 blocks a pixel, so most settings must be held back.
    constexpr int kBlocks = 16384;
    for (int block = 1; block <= kBlocks; ++block) {
        const double percent = static_cast<double>(block) / kBlocks * 100.0;
        bar.setDoubleValue(percent);
        // The exact value's pixels never lead the shown value's pixels by a whole chunk.
        ASSERT_LT(pixelsOf(static_cast<int>(std::lround(percent * 100.0))) - pixelsOf(bar.value()), chunk())
            << "block " << block;
    }
    EXPECT_EQ(bar.value(), kSteps);
    // At most one value per chunk of the width, plus one.
    EXPECT_LE(taken.count(), kBarWidth / chunk() + 1);
}

TEST_F(PercentBarTest, TheBarIsPaintedWhenTheEventLoopComesRoundNeverWithinTheCall) {
    // Three chunks from empty is far enough to be passed on at once.
    bar.setDoubleValue(percentFor(3 * chunk()));
    EXPECT_EQ(counter.paints, 0);
    QCoreApplication::processEvents();
    EXPECT_EQ(counter.paints, 1);
    EXPECT_EQ(bar.value(), static_cast<int>(std::lround(percentFor(3 * chunk()) * 100.0)));
}

TEST_F(PercentBarTest, PaintNowShowsTheExactValueBeforeItReturns) {
    // Less than a chunk from empty, so the value is held back.
    bar.setDoubleValue(percentFor(chunk() - 1));
    EXPECT_EQ(bar.value(), 0);
    // Passes the held value on and paints before returning, exactly once.
    bar.paintNow();
    EXPECT_EQ(counter.paints, 1);
    EXPECT_EQ(bar.value(), static_cast<int>(std::lround(percentFor(chunk() - 1) * 100.0)));
}

TEST_F(PercentBarTest, AWiderBarShowsTheValueThatANarrowerOneHeldBack) {
    bar.setDoubleValue(percentFor(chunk() - 1));
    EXPECT_EQ(bar.value(), 0);
    // At ten times the width, c - 1 pixels become 10(c - 1), a whole chunk once c exceeds one;
    // with a chunk of one the percentage is zero anyway.
    bar.resize(kBarWidth * 10, 20);
    EXPECT_EQ(bar.value(), static_cast<int>(std::lround(percentFor(chunk() - 1) * 100.0)));
}

} // namespace
} // namespace tov
