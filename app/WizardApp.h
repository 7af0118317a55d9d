#pragma once

#include "app/WizardEnvironment.h"
#include "update/UpdatePlan.h"

#include <QObject>
#include <QString>
#include <memory>

class QMenu;
class QMenuBar;

namespace tov {

class WizardWindow;

// The application: holds the plan of the update that the wizard prepares and runs, opens the
// wizard window, titles its menus and decides whether the program may end. There is one for the
// whole run; everything here runs on the main thread.
class WizardApp final : public QObject {
    Q_OBJECT

public:
    explicit WizardApp(WizardEnvironment environment);
    WizardApp(const WizardApp&) = delete;
    WizardApp& operator=(const WizardApp&) = delete;
    ~WizardApp() override;

    [[nodiscard]] const WizardEnvironment& environment() const { return environment_; }
    [[nodiscard]] UpdatePlan& plan() { return plan_; }
    [[nodiscard]] const UpdatePlan& plan() const { return plan_; }
    // Null until open().
    [[nodiscard]] WizardWindow* window() const { return window_.get(); }

    // Start-up: creates the wizard window on step 1, gives it its menus and shows it.
    void open();

    // The quit rule: refused, with a beep, while the update is changing the printer.
    [[nodiscard]] bool mayQuit();
    // A request to end the program: the menu, the window's close button, End on step 3 or a fatal
    // alert. When the quit rule grants it, the window frame is saved and terminating() is
    // emitted; returns whether it was granted.
    bool quit();

    // Titles the menus by the tags of their items; the structure of the bar is the caller's.
    void titleMenus(QMenuBar& menuBar) const;
    void titleApplicationMenu(QMenu* menu) const;
    void titleWindowMenu(QMenu* menu) const;
    // The application display name; when empty, the text of "ApplicationName".
    [[nodiscard]] QString applicationName() const;

signals:
    // The program is to end now.
    void terminating();

private:
    WizardEnvironment environment_;
    UpdatePlan plan_;
    // Last, so that the window goes before the plan it shows.
    std::unique_ptr<WizardWindow> window_;
};

} // namespace tov
