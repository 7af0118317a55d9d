/*
 * Checks layOutButtonRow as a pure function. It gets Cancel's fitted frame and, for forward and
 * Back, the width before and the fitted frame at the old origin. It must keep forward's right edge
 * at 736, hold every width at least 96, keep Back 8 pixels left of forward and let Cancel grow
 * only to the right.
 */
#include "app/ButtonLayout.h"

#include <gtest/gtest.h>

namespace tov {
namespace {

// Widths before and after fitting; the three rects are the expected frames.
struct ButtonLayoutRow {
    const char* what;
    int cancelFittedWidth;
    int forwardWidthBefore;
    int forwardFittedWidth;
    int backWidthBefore;
    int backFittedWidth;
    QRect cancel;
    QRect forward;
    QRect back;
};

// Before the titles change: Cancel at x 16, Back at 536, forward at 640 (right edge 736).
TEST(ButtonLayout, KeepsTheForwardRightEdgeAndTheMinimumWidth) {
    // Example, "both wider": forward becomes 110 wide, so it starts at 736 - 110 = 626; Back keeps
    // the 8-pixel gap, ending at 618 and starting at 618 - 105 = 513.
    const ButtonLayoutRow rows[] = {
        {"all narrower than the minimum", 70, 96, 60, 96, 50, //
         QRect(16, 12, 96, 30), QRect(640, 12, 96, 30), QRect(536, 12, 96, 30)},
        {"exactly the minimum", 96, 96, 96, 96, 96, //
         QRect(16, 12, 96, 30), QRect(640, 12, 96, 30), QRect(536, 12, 96, 30)},
        {"forward wider: Back moves left by the growth", 96, 96, 130, 96, 80, //
         QRect(16, 12, 96, 30), QRect(606, 12, 130, 30), QRect(502, 12, 96, 30)},
        {"Back wider: it grows to the left", 96, 96, 96, 96, 120, //
         QRect(16, 12, 96, 30), QRect(640, 12, 96, 30), QRect(512, 12, 120, 30)},
        {"both wider", 96, 96, 110, 96, 105, //
         QRect(16, 12, 96, 30), QRect(626, 12, 110, 30), QRect(513, 12, 105, 30)},
        {"forward shrinks back to the minimum from a wide title", 96, 130, 70, 96, 70, //
         QRect(16, 12, 96, 30), QRect(640, 12, 96, 30), QRect(536, 12, 96, 30)},
        {"Cancel wider: it grows to the right only", 140, 96, 96, 96, 96, //
         QRect(16, 12, 140, 30), QRect(640, 12, 96, 30), QRect(536, 12, 96, 30)},
    };
    for (const ButtonLayoutRow& row : rows) {
        SCOPED_TRACE(row.what);
        // A fitted frame keeps the origin of the frame before.
        const int forwardX = row.forwardWidthBefore == 96 ? 640 : 606;
        const ButtonRowFrames frames =
            layOutButtonRow(QRect(16, 12, row.cancelFittedWidth, 30), row.forwardWidthBefore,
                            QRect(forwardX, 12, row.forwardFittedWidth, 30), row.backWidthBefore,
                            QRect(row.forwardWidthBefore == 96 ? 536 : 502, 12, row.backFittedWidth, 30));
        EXPECT_EQ(frames.cancel, row.cancel);
        EXPECT_EQ(frames.forward, row.forward);
        EXPECT_EQ(frames.back, row.back);
        EXPECT_EQ(frames.forward.x() + frames.forward.width(), forwardX + row.forwardWidthBefore);
    }
}

} // namespace
} // namespace tov
