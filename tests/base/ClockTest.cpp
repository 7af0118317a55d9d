/*
 * Checks both clocks: ScaledClock's sleep advances its own time, realDuration divides by the
 * factor and clamps negatives to zero, a non-positive factor throws, and RealClock sleeps at least
 * as long as asked.
 */
#include "link/Clock.h"

#include <gtest/gtest.h>

namespace tov {
namespace {

TEST(ScaledClock, SleepAdvancesItsOwnTimeByAtLeastTheSleptSeconds) {
    const ScaledClock clock(1000.0);
    const double before = clock.now();
    clock.sleepFor(5.0);
    EXPECT_GE(clock.now() - before, 5.0);
}

TEST(ScaledClock, RealDurationShrinksByTheFactor) {
    const ScaledClock clock(1000.0);
    // 180 s at factor 1000 is 0.18 s, which is 180e6 ns.
    EXPECT_NEAR(static_cast<double>(clock.realDuration(180.0).count()), 180e6, 1.0);
    EXPECT_EQ(clock.realDuration(-1.0), std::chrono::nanoseconds::zero());
}

TEST(ScaledClock, RefusesAFactorThatIsNotPositive) {
    EXPECT_THROW(ScaledClock(0.0), std::invalid_argument);
}

TEST(RealClock, SleepLastsAtLeastTheGivenTime) {
    const RealClock clock;
    const double before = clock.now();
    clock.sleepFor(0.01);
    EXPECT_GE(clock.now() - before, 0.01);
}

} // namespace
} // namespace tov
