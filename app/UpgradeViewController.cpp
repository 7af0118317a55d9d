#include "app/UpgradeViewController.h"

#include "app/AppController.h"
#include "app/MainWindowController.h"
#include "link/TOVDeviceModel.h"
#include "rom/RomSelection.h"
#include "rom/TOVRomEditor.h"
#include "rom/TOVRomModel.h"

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

std::shared_ptr<TOVRomModel>
UpgradeViewController::romModelWithDeviceModel(const TOVDeviceModel& deviceModel) const {
    if (!isMultiRomData()) {
        return nullptr;
    }
    const auto identifier = TOVDeviceModel::versionIdentifierWithDeviceVersion(deviceModel.tovRomVersion());
    if (!identifier) {
        return nullptr;
    }
    const auto path = TOVRomEditor::romPathWithIdentifier(app_.environment().dataFolder, *identifier);
    if (!path) {
        return nullptr;
    }
    return windowController_.romModelWithRomPath(path);
}

} // namespace tov
