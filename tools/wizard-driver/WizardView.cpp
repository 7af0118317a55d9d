/*
 * Reads the wizard window's step, progress state, buttons, step-2 fields, bars and completion
 * message into a WizardView, and an open alert into an AlertView, then renders these as the
 * transcript's one-line forms. Button titles lose their mnemonic marks and bars are floored to
 * whole percent, so the views hold exactly what the transcript prints.
 */
#include "tools/wizard-driver/WizardView.h"

#include "app/CompletionPage.h"
#include "app/PercentBar.h"
#include "app/UpdatePage.h"
#include "app/WizardWindow.h"
#include "tools/wizard-driver/Transcript.h"

#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <cmath>

namespace tov::driver {

namespace {

ButtonView buttonView(const QPushButton& button) {
    return {shownTitle(button.text()), button.isEnabled()};
}

// Floors, so 99.9 reads 99 and the bar reads 100 only once its value reaches 100.
int wholePercent(const PercentBar& bar) {
    return static_cast<int>(std::floor(bar.doubleValue()));
}

std::string buttonText(const ButtonView& button) {
    // For example "Button_Next=on".
    return button.title + (button.enabled ? "=on" : "=off");
}

std::string styleName(QMessageBox::Icon icon) {
    switch (icon) {
    case QMessageBox::Warning:
        return "warning";
    case QMessageBox::Information:
        return "informational";
    case QMessageBox::Critical:
        return "critical";
    // Any other icon, such as none or a question mark, reads "none".
    default:
        return "none";
    }
}

} // namespace

std::string shownTitle(const QString& title) {
    QString shown;
    for (qsizetype index = 0; index < title.size(); ++index) {
        // "&Next" gives "Next" and "A&&B" gives "A&B"; a lone "&" at the very end is kept as it
        // is.
        if (title[index] == u'&' && index + 1 < title.size()) {
            ++index; // "&&" shows one "&", "&x" shows "x"
        }
        shown += title[index];
    }
    return shown.toStdString();
}

WizardView viewOf(const WizardWindow& window) {
    const UpdatePage& page = window.updatePage();
    WizardView view;
    view.step = window.step();
    view.state = std::string(progressStateText(page.state()));
    view.forward = buttonView(*window.nextButton());
    view.back = buttonView(*window.backButton());
    view.cancel = buttonView(*window.cancelButton());
    view.printerName = page.printerNameField()->text().toStdString();
    view.currentVersion = page.currentVersionField()->text().toStdString();
    view.newVersion = page.newVersionField()->text().toStdString();
    view.sendBar = wholePercent(*page.sendBar());
    view.writeBar = wholePercent(*page.writeBar());
    view.completion = window.completionPage().messageField()->text().toStdString();
    return view;
}

std::string buttonsLine(const WizardView& view) {
    return "buttons " + buttonText(view.forward) + " " + buttonText(view.back) + " " +
           buttonText(view.cancel);
}

std::string pageLine(const WizardView& view) {
    return "page printer=" + inQuotes(view.printerName) + " current=" + inQuotes(view.currentVersion) +
           " new=" + inQuotes(view.newVersion);
}

std::string barsLine(const WizardView& view) {
    return "bars send=" + std::to_string(view.sendBar) + " write=" + std::to_string(view.writeBar);
}

AlertView alertViewOf(const WizardWindow& window, const QMessageBox& alert) {
    AlertView view;
    view.message = alert.text().toStdString();
    // The type stays empty when the window holds no record of the shown alert's kind.
    if (const auto kind = window.shownAlertKind()) {
        view.type = static_cast<int>(*kind);
    }
    view.style = styleName(alert.icon());
    // Without a default button, defaultButton stays the empty string.
    const QAbstractButton* defaultButton = alert.defaultButton();
    if (defaultButton != nullptr) {
        view.defaultButton = shownTitle(defaultButton->text());
    }
    // When several buttons pass the test, the last one in the alert's button list is kept as the
    // second.
    for (QAbstractButton* button : alert.buttons()) {
        // Show Details opens the alert's details and answers nothing.
        if (button != defaultButton && alert.buttonRole(button) != QMessageBox::ActionRole) {
            view.secondButton = shownTitle(button->text());
        }
    }
    return view;
}

std::string alertLine(const AlertView& alert) {
    std::string line = "alert " + alert.message;
    // An alert without a type reads type=none, and "second=" is added only when there is a second
    // button.
    line += " type=" + (alert.type ? std::to_string(*alert.type) : std::string("none"));
    line += " style=" + alert.style + " button=" + alert.defaultButton;
    if (alert.secondButton) {
        line += " second=" + *alert.secondButton;
    }
    return line;
}

} // namespace tov::driver
