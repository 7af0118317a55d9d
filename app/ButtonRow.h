#pragma once

#include <QPointer>
#include <QWidget>

namespace tov {

// A row of buttons placed by absolute frames. The trailing buttons keep their distance from
// the row's right edge when the row is resized: the anchor's right edge stays at the inset,
// the follower moves with it. The row asks for room for all its buttons.
class ButtonRow final : public QWidget {
    Q_OBJECT

public:
    explicit ButtonRow(QWidget* parent = nullptr);

    void setTrailingButtons(QWidget* anchor, QWidget* follower, int rightInset);
    // To be called after the buttons' frames have changed.
    void buttonFramesChanged();

    [[nodiscard]] QSize sizeHint() const override;
    [[nodiscard]] QSize minimumSizeHint() const override;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void alignTrailingButtons();

    QPointer<QWidget> anchor_;
    QPointer<QWidget> follower_;
    int rightInset_ = 0;
};

} // namespace tov
