#pragma once

#include "update/Alert.h"

#include <QMessageBox>
#include <QPointer>
#include <QString>
#include <deque>
#include <functional>
#include <optional>

namespace tov {

// Return codes of an alert: the default button and the second button.
inline constexpr int kAlertDefaultReturn = 1;
inline constexpr int kAlertSecondReturn = 0;

struct AlertTexts {
    QString message;
    std::optional<QString> defaultButtonTitle; // none: the toolkit's own title
    std::optional<QString> secondButtonTitle;  // none: no second button
    AlertStyle style = AlertStyle::Warning;
    // Behind the box's Show Details button, for the user to copy; none when empty.
    QString detailedText{};
};

// Alerts shown as window-modal message boxes on one window, one at a time: an alert begun
// while another is on screen waits until that one has closed.
class WindowAlerts {
public:
    // Runs just before the alert appears.
    using WillShow = std::function<void()>;
    // Runs after the alert has closed, with the return code of the button that closed it.
    using DidEnd = std::function<void(int returnCode)>;

    explicit WindowAlerts(QWidget& window);
    WindowAlerts(const WindowAlerts&) = delete;
    WindowAlerts& operator=(const WindowAlerts&) = delete;
    ~WindowAlerts();

    void begin(AlertTexts alert, WillShow willShow, DidEnd didEnd);

    // The alert on screen, or null.
    [[nodiscard]] QMessageBox* visibleAlert() const { return visible_; }
    [[nodiscard]] std::size_t waitingCount() const { return waiting_.size(); }

private:
    struct Request {
        AlertTexts alert;
        WillShow willShow;
        DidEnd didEnd;
    };

    void showNext();
    void finish(QMessageBox* box, const QAbstractButton* defaultButton, DidEnd didEnd);

    QWidget& window_;
    std::deque<Request> waiting_;
    QPointer<QMessageBox> visible_;
};

} // namespace tov
