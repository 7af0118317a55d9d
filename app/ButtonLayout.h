#pragma once

#include <QRect>

namespace tov {

// Narrowest width of a wizard button, in points.
inline constexpr int kMinimumButtonWidth = 96;

struct ButtonRowFrames {
    QRect cancel;
    QRect forward;
    QRect back;
};

// Frames of the button row after new titles: each fitted frame is the button's frame after
// sizing it to its new title (origin unchanged). Buttons are never narrower than the minimum;
// Cancel keeps its origin; the forward button keeps its right edge; Back moves by the
// forward button's growth and grows to the left by its own.
[[nodiscard]] ButtonRowFrames layOutButtonRow(const QRect& cancelFitted, int forwardWidthBefore,
                                              const QRect& forwardFitted, int backWidthBefore,
                                              const QRect& backFitted);

} // namespace tov
