/*
 * Runs the step-1 printer check for the update wizard. canBecomeStep2 fixes the update mode and
 * calls tov_deviceModelWithErrStat, which finds, opens and reads the printer under the ROM model's
 * product ID and judges its ROM mode. The resulting device model goes into the application
 * controller. With several ROM data files, the ROM model there is then replaced by the one that
 * fits the device.
 */
#include "update/UpgradeS1ViewController.h"

#include "app/AppController.h"
#include "app/Localization.h"
#include "link/DeviceId.h"
#include "link/PrinterLink.h"
#include "link/RomMode.h"
#include "rom/RomFile.h"
#include "ui_UpgradeS1View.h"
#include "update/UpdateMode.h"

namespace tov {

UpgradeS1ViewController::UpgradeS1ViewController(AppController& app, MainWindowController& windowController)
    : UpgradeViewController(app, windowController), ui_(std::make_unique<Ui::UpgradeS1View>()) {
    // setupUi creates tovMessageField, so it must run before awakeFromNib sets its text.
    ui_->setupUi(tovView());
    awakeFromNib();
}

UpgradeS1ViewController::~UpgradeS1ViewController() = default;

QLabel* UpgradeS1ViewController::tovMessageField() const {
    return ui_->tovMessageField;
}

void UpgradeS1ViewController::awakeFromNib() {
    ui_->tovMessageField->setText(localized("Step1_Text"));
}

Status UpgradeS1ViewController::canBecomeStep2() {
    Status status = Status::Success;
    // In multi-product mode the device model is stored even when it is null, and no ROM model is
    // chosen.
    if (isMultiProductIDPrinter()) {
        app().setTovAppUpdateMode(kMultiProductIDMode);
        app().setTovDeviceModel(tov_deviceModelWithErrStat(&status));
        return status;
    }
    auto device = tov_deviceModelWithErrStat(&status);
    app().setTovDeviceModel(device);
    if (device == nullptr || !isSuccess(status)) {
        return status;
    }
    // In single-ROM mode the app's update mode is not touched here, and status stays Success.
    if (isMultiRomData()) {
        app().setTovAppUpdateMode(kMultiRomMode);
        if (auto rom = romModelWithDeviceModel(*device)) {
            app().setTovRomModel(std::move(rom));
        } else {
            status = Status::RomDataUnfit;
        }
    }
    return status;
}

std::shared_ptr<DeviceId> UpgradeS1ViewController::tov_deviceModelWithErrStat(Status* errStat) {
    // Writes the status when errStat is given, and always yields null.
    const auto fail = [errStat](Status status) -> std::shared_ptr<DeviceId> {
        if (errStat != nullptr) {
            *errStat = status;
        }
        return nullptr;
    };
    const auto& rom = app().tovRomModel();
    if (rom == nullptr) {
        return fail(Status::RomDataUnfit);
    }
    auto device = std::make_shared<DeviceId>();
    PrinterLink link(app().environment().usb, app().environment().clock);

    auto productID = static_cast<std::int32_t>(rom->productId());
    if (isMultiProductIDPrinter()) {
        // The first ID's failure is dropped. Only the second ID's status reaches the caller when
        // both fail.
        productID = kFirstMultiProductID;
        if (!isSuccess(link.findPrinter(static_cast<std::uint32_t>(productID)))) {
            productID = kSecondMultiProductID;
            if (const Status found = link.findPrinter(static_cast<std::uint32_t>(productID));
                !isSuccess(found)) {
                return fail(found);
            }
        }
    } else if (const Status found = link.findPrinter(static_cast<std::uint32_t>(productID));
               !isSuccess(found)) {
        return fail(found);
    }

    if (const Status opened = link.open(static_cast<std::uint32_t>(productID)); !isSuccess(opened)) {
        // The link is closed even though the open failed.
        link.close();
        return fail(opened);
    }
    const Status read = link.readDeviceId(*device);
    // The local link is closed straight after the read, so the printer is free again before the
    // ROM mode is judged.
    link.close();
    if (!isSuccess(read)) {
        return fail(read);
    }

    // Flush mode is the update mode already; normal mode is accepted ready or busy.
    const RomMode romMode = romModeOf(*device);
    // Any mode other than Flush marks the device as in normal mode, even one that is then refused.
    // NormalBusy, for example, is marked and accepted.
    if (romMode != RomMode::Flush) {
        device->setIsNormalMode(true);
        if (romMode != RomMode::NormalReady && romMode != RomMode::NormalBusy) {
            return fail(Status::PrinterStateRefused);
        }
    }
    // Success is written explicitly, so a caller's earlier value cannot linger.
    if (errStat != nullptr) {
        *errStat = Status::Success;
    }
    return device;
}

} // namespace tov
