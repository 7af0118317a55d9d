#pragma once

#include <QObject>
#include <QWidget>
#include <memory>

namespace tov {

class AppController;
class MainWindowController;
class DeviceId;
class RomFile;

// Base of the three step pages: the page's view, its refresh, and the ROM data questions
// that the printer check asks. Main thread only.
class UpgradeViewController : public QObject {
    Q_OBJECT

public:
    UpgradeViewController(AppController& app, MainWindowController& windowController);
    ~UpgradeViewController() override;

    // The page's root view, made from its description.
    [[nodiscard]] QWidget* tovView() const { return tovView_.get(); }

    // Shows the page's state; nothing in the base class.
    virtual void updateUI();

    // The data folder holds exactly one ROM data file, for product ID 0x10D6 or 0x10E0.
    [[nodiscard]] bool isMultiProductIDPrinter() const;
    // The data folder holds more than one ROM data file.
    [[nodiscard]] bool isMultiRomData() const;
    // In multi-ROM packaging, the checked ROM model whose version identifier fits the
    // printer's firmware version; null otherwise.
    [[nodiscard]] std::shared_ptr<RomFile>
    romModelWithDeviceModel(const DeviceId& deviceModel) const;

protected:
    [[nodiscard]] AppController& app() const { return app_; }
    [[nodiscard]] MainWindowController& windowController() const { return windowController_; }

private:
    AppController& app_;
    MainWindowController& windowController_;
    std::unique_ptr<QWidget> tovView_ = std::make_unique<QWidget>();
};

} // namespace tov
