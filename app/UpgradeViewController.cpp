/*
 * Shared base of the step pages: keeps the application and window controllers and answers the ROM
 * data questions by looking in the application's data folder.
 */
#include "app/UpgradeViewController.h"

#include "app/AppController.h"
#include "app/MainWindowController.h"
#include "link/DeviceId.h"
#include "rom/RomSelection.h"
#include "rom/RomReader.h"
#include "rom/RomFile.h"

namespace tov {

UpgradeViewController::UpgradeViewController(AppController& app, MainWindowController& windowController)
    : app_(app), windowController_(windowController) {
}

UpgradeViewController::~UpgradeViewController() = default;

void UpgradeViewController::updateUI() {
}

bool UpgradeViewController::isMultiProductIDPrinter() const {
    return tov::isMultiProductIDPrinter(app_.environment().dataFolder);
}

bool UpgradeViewController::isMultiRomData() const {
    return tov::isMultiRomData(app_.environment().dataFolder);
}

std::shared_ptr<RomFile>
UpgradeViewController::romModelWithDeviceModel(const DeviceId& deviceModel) const {
    // Each step can end the lookup with null: single-ROM packaging, a printer version with no
    // identifier, or an identifier with no ROM file in the data folder. A found path goes to the
    // window controller, which gives the model.
    if (!isMultiRomData()) {
        return nullptr;
    }
    const auto identifier = versionIdentifier(deviceModel.version());
    if (!identifier) {
        return nullptr;
    }
    const auto path = romPathForIdentifier(app_.environment().dataFolder, *identifier);
    if (!path) {
        return nullptr;
    }
    return windowController_.romModelWithRomPath(path);
}

} // namespace tov
