#pragma once

#include "app/WizardEnvironment.h"

#include <QObject>
#include <QString>
#include <cstdint>
#include <memory>

class QMenu;
class QMenuBar;

namespace tov {

class MainWindowController;
class DeviceId;
class RomFile;

// The application delegate: holds the shared state of one update (ROM model, device model,
// update mode, the wizard window), titles the menus and decides whether the program may end.
// There is one for the whole run; everything here runs on the main thread.
class AppController final : public QObject {
    Q_OBJECT

public:
    enum class TerminateReply { Cancel, Now };

    explicit AppController(WizardEnvironment environment);
    AppController(const AppController&) = delete;
    AppController& operator=(const AppController&) = delete;
    ~AppController() override;

    [[nodiscard]] const WizardEnvironment& environment() const { return environment_; }

    // Start-up: creates the wizard window on step 1, gives it its menus and shows it.
    void awakeFromNib();

    // The quit rule: refused (with a beep) while step 2 is changing the printer.
    [[nodiscard]] TerminateReply applicationShouldTerminate();
    // A request to end the program, from the menu, the window's close button, End on step 3
    // or a fatal alert. When the quit rule grants it, the window frame is saved and
    // terminating() is emitted; returns whether it was granted.
    bool terminate();

    // Menu titling by tag; the structure of the bar is the caller's.
    void tov_prepareMainMenuItem(QMenuBar& mainMenu) const;
    void tov_prepareApplicationMenuItemWithSubmenu(QMenu* submenu) const;
    void tov_prepareWindowMenuItemWithSubmenu(QMenu* submenu) const;
    // The application display name; when empty, the text of "ApplicationName".
    [[nodiscard]] QString applicationName() const;

    [[nodiscard]] const std::shared_ptr<RomFile>& tovRomModel() const { return tovRomModel_; }
    void setTovRomModel(std::shared_ptr<RomFile> model) { tovRomModel_ = std::move(model); }
    [[nodiscard]] const std::shared_ptr<DeviceId>& tovDeviceModel() const { return tovDeviceModel_; }
    void setTovDeviceModel(std::shared_ptr<DeviceId> model) { tovDeviceModel_ = std::move(model); }
    // Null until awakeFromNib.
    [[nodiscard]] MainWindowController* tovMainWindowController() const {
        return tovMainWindowController_.get();
    }
    [[nodiscard]] std::uint32_t tovAppUpdateMode() const { return tovAppUpdateMode_; }
    void setTovAppUpdateMode(std::uint32_t mode) { tovAppUpdateMode_ = mode; }

signals:
    // The program is to end now.
    void terminating();

private:
    WizardEnvironment environment_;
    std::shared_ptr<RomFile> tovRomModel_;
    std::shared_ptr<DeviceId> tovDeviceModel_;
    std::uint32_t tovAppUpdateMode_ = 0;
    // Last, so that the window goes before the models it shows.
    std::unique_ptr<MainWindowController> tovMainWindowController_;
};

} // namespace tov
