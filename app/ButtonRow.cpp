/*
 * Keeps a row of absolutely placed buttons aligned. On each resize, and whenever frames change,
 * the trailing pair is shifted so the anchor's right edge sits rightInset from the row's right
 * edge. The size hint asks for room for the leading buttons, a gap and the trailing pair.
 */
#include "app/ButtonRow.h"

#include <QResizeEvent>
#include <algorithm>
#include <climits>

namespace tov {

namespace {

// Least gap between the leading buttons and the trailing ones.
constexpr int kGroupGap = 24;

} // namespace

ButtonRow::ButtonRow(QWidget* parent) : QWidget(parent) {
}

void ButtonRow::setTrailingButtons(QWidget* anchor, QWidget* follower, int rightInset) {
    anchor_ = anchor;
    follower_ = follower;
    rightInset_ = rightInset;
    buttonFramesChanged();
}

void ButtonRow::buttonFramesChanged() {
    alignTrailingButtons();
    updateGeometry();
}

QSize ButtonRow::sizeHint() const {
    int leadingRight = 0;
    int trailingLeft = INT_MAX;
    int trailingRight = 0;
    int top = INT_MAX;
    int bottom = 0;
    // Only direct children count; the trailing pair is measured as one span, and every other child
    // as leading buttons ending at the rightmost edge.
    for (const QWidget* child : findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        const QRect frame = child->geometry();
        top = std::min(top, frame.top());
        // QRect right and bottom are inclusive, hence the + 1.
        bottom = std::max(bottom, frame.bottom() + 1);
        if (child == anchor_ || child == follower_) {
            trailingLeft = std::min(trailingLeft, frame.left());
            trailingRight = std::max(trailingRight, frame.right() + 1);
        } else {
            leadingRight = std::max(leadingRight, frame.right() + 1);
        }
    }
    // A row without children asks for no size.
    if (top == INT_MAX) {
        return {};
    }
    const int trailingWidth = trailingLeft == INT_MAX ? 0 : trailingRight - trailingLeft;
    // The height leaves the top margin again below the lowest button: buttons at y 10 with height
    // 30 give bottom 40 and a hint height of 50.
    return {leadingRight + kGroupGap + trailingWidth + rightInset_, bottom + top};
}

QSize ButtonRow::minimumSizeHint() const {
    // The minimum equals the hint so the layout never squeezes the buttons into overlap.
    return sizeHint();
}

void ButtonRow::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // Alignment runs after the base handler so width() already gives the new size.
    alignTrailingButtons();
}

void ButtonRow::alignTrailingButtons() {
    QWidget* const anchor = anchor_.data();
    if (anchor == nullptr) {
        return;
    }
    // Example: row width 500, inset 16, anchor at x 300 with width 96 gives shift 88, moving both
    // buttons right by 88.
    const int shift = width() - rightInset_ - (anchor->x() + anchor->width());
    if (shift == 0) {
        return;
    }
    anchor->move(anchor->x() + shift, anchor->y());
    // The follower moves by the same shift so its distance to the anchor stays.
    if (QWidget* const follower = follower_.data(); follower != nullptr) {
        follower->move(follower->x() + shift, follower->y());
    }
}

} // namespace tov
