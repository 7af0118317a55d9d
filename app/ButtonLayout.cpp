/*
 * Computes the wizard's button frames after retitling, so that the forward and Back buttons grow
 * leftward from fixed right edges and no button is narrower than the minimum width.
 */
#include "app/ButtonLayout.h"

#include <algorithm>

namespace tov {

namespace {

int atLeastMinimum(int width) {
    return std::max(width, kMinimumButtonWidth);
}

} // namespace

ButtonRowFrames layOutButtonRow(const QRect& cancelFitted, int forwardWidthBefore, const QRect& forwardFitted,
                                int backWidthBefore, const QRect& backFitted) {
    ButtonRowFrames frames;
    frames.cancel = cancelFitted;
    frames.cancel.setWidth(atLeastMinimum(cancelFitted.width()));

    const int forwardWidth = atLeastMinimum(forwardFitted.width());
    // Example: forward was 96 wide and now fits 120, so growth is 24 and its x moves left by 24 to
    // keep the right edge; a shorter title gives negative growth.
    const int forwardGrowth = forwardWidth - forwardWidthBefore;
    frames.forward =
        QRect(forwardFitted.x() - forwardGrowth, forwardFitted.y(), forwardWidth, forwardFitted.height());

    const int backWidth = atLeastMinimum(backFitted.width());
    const int backGrowth = backWidth - backWidthBefore;
    // Back shifts left by both growths: with forward +24 and back +10, Back's x drops by 34.
    frames.back =
        QRect(backFitted.x() - (forwardGrowth + backGrowth), backFitted.y(), backWidth, backFitted.height());
    return frames;
}

} // namespace tov
