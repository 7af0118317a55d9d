#pragma once

#include <QString>
#include <optional>
#include <string>

class QMessageBox;

namespace tov {
class WizardWindow;
}

namespace tov::driver {

struct ButtonView {
    std::string title;
    bool enabled = false;

    friend bool operator==(const ButtonView&, const ButtonView&) = default;
};

// What the wizard window shows, as far as a transcript tells it. The driver installs no string
// tables, so every text is its key.
struct WizardView {
    long step = 0;
    std::optional<std::string> state; // the update's progress state
    ButtonView forward;
    ButtonView back;
    ButtonView cancel;
    // The step-2 page's value fields.
    std::string printerName;
    std::string currentVersion;
    std::string newVersion;
    // The step-2 page's bars, in whole percent.
    int sendBar = 0;
    int writeBar = 0;
    // The completion page's message.
    std::string completion;
};

[[nodiscard]] WizardView viewOf(const WizardWindow& window);

// "buttons Button_Next=on Button_Back=off Button_Cancel=on": the forward button, Back, Cancel.
[[nodiscard]] std::string buttonsLine(const WizardView& view);
// "page printer="IJ-200" current="1.020" new="1.030"".
[[nodiscard]] std::string pageLine(const WizardView& view);
// "bars send=100 write=0".
[[nodiscard]] std::string barsLine(const WizardView& view);

struct AlertView {
    std::string message;
    std::optional<int> type; // the alert record's type; none without a record
    std::string style;       // "warning", "informational", "critical"
    std::string defaultButton;
    std::optional<std::string> secondButton;
};

[[nodiscard]] AlertView alertViewOf(const WizardWindow& window, const QMessageBox& alert);
// "alert Error_010 type=0 style=warning button=Button_OK second=Button_Cancel".
[[nodiscard]] std::string alertLine(const AlertView& alert);

// A button title as shown, without its mnemonic marks.
[[nodiscard]] std::string shownTitle(const QString& title);

} // namespace tov::driver
