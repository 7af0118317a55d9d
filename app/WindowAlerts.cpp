/*
 * Queues alerts for one window and shows them one at a time as window-modal message boxes. begin
 * appends a request and shows it at once only when no box is up; each box's finished signal runs
 * finish, which reports the button and then shows the next request.
 */
#include "app/WindowAlerts.h"

#include <QMessageBox>
#include <QPushButton>

namespace tov {

namespace {

QMessageBox::Icon iconFor(AlertStyle style) {
    switch (style) {
    case AlertStyle::Warning:
        return QMessageBox::Warning;
    case AlertStyle::Informational:
        return QMessageBox::Information;
    case AlertStyle::Critical:
        return QMessageBox::Critical;
    }
    // Reached only for a value outside the listed styles.
    return QMessageBox::NoIcon;
}

} // namespace

WindowAlerts::WindowAlerts(QWidget& window) : window_(window) {
}

WindowAlerts::~WindowAlerts() {
    // Queued requests are dropped without running their callbacks; the QPointer is null if the box
    // is already gone, and deleting null does nothing.
    waiting_.clear();
    delete visible_.data();
}

void WindowAlerts::begin(AlertTexts alert, WillShow willShow, DidEnd didEnd) {
    waiting_.push_back(Request{std::move(alert), std::move(willShow), std::move(didEnd)});
    if (visible_ == nullptr) {
        showNext();
    }
}

void WindowAlerts::showNext() {
    if (waiting_.empty()) {
        return;
    }
    Request request = std::move(waiting_.front());
    waiting_.pop_front();

    auto* box = new QMessageBox(&window_); // owned by the window until it closes
    box->setIcon(iconFor(request.alert.style));
    box->setText(request.alert.message);
    box->setTextFormat(Qt::PlainText);
    if (!request.alert.detailedText.isEmpty()) {
        box->setDetailedText(request.alert.detailedText);
    }
    QPushButton* defaultButton =
        request.alert.defaultButtonTitle
            ? box->addButton(*request.alert.defaultButtonTitle, QMessageBox::AcceptRole)
            : box->addButton(QMessageBox::Ok);
    box->setDefaultButton(defaultButton);
    // Escape closes with the default button unless a second button exists, which then takes
    // Escape.
    box->setEscapeButton(defaultButton);
    if (request.alert.secondButtonTitle) {
        box->setEscapeButton(box->addButton(*request.alert.secondButtonTitle, QMessageBox::RejectRole));
    }
    QObject::connect(box, &QDialog::finished, box,
                     [this, box, defaultButton, didEnd = std::move(request.didEnd)]() mutable {
                         finish(box, defaultButton, std::move(didEnd));
                     });
    // Set before willShow, so the callback already sees this box as the visible alert.
    visible_ = box;
    if (request.willShow) {
        request.willShow();
    }
    box->open();
}

void WindowAlerts::finish(QMessageBox* box, const QAbstractButton* defaultButton, DidEnd didEnd) {
    // Any close other than by the default button, including one with no clicked button, reports
    // the second return code.
    const int returnCode = box->clickedButton() == defaultButton ? kAlertDefaultReturn : kAlertSecondReturn;
    visible_ = nullptr;
    // deleteLater, because finish runs from inside the box's own finished signal.
    box->deleteLater();
    if (didEnd) {
        didEnd(returnCode);
    }
    showNext();
}

} // namespace tov
