#include "update/UpgradeS1ViewController.h"

#include "app/AppController.h"
#include "app/Localization.h"
#include "link/TOVDeviceModel.h"
#include "link/TOVSendReadUSB.h"
#include "rom/TOVRomModel.h"
#include "ui_UpgradeS1View.h"
#include "update/UpdateMode.h"

namespace tov {

UpgradeS1ViewController::UpgradeS1ViewController(AppController& app, MainWindowController& windowController)
    : UpgradeViewController(app, windowController), ui_(std::make_unique<Ui::UpgradeS1View>()) {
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

ErrStat UpgradeS1ViewController::canBecomeStep2() {
    ErrStat status = ErrStat::Success;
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
    if (isMultiRomData()) {
        app().setTovAppUpdateMode(kMultiRomMode);
        if (auto rom = romModelWithDeviceModel(*device)) {
            app().setTovRomModel(std::move(rom));
        } else {
            status = ErrStat::RomDataUnfit;
        }
    }
    return status;
}

std::shared_ptr<TOVDeviceModel> UpgradeS1ViewController::tov_deviceModelWithErrStat(ErrStat* errStat) {
    const auto fail = [errStat](ErrStat status) -> std::shared_ptr<TOVDeviceModel> {
        if (errStat != nullptr) {
            *errStat = status;
        }
        return nullptr;
    };
    const auto& rom = app().tovRomModel();
    if (rom == nullptr) {
        return fail(ErrStat::RomDataUnfit);
    }
    auto device = std::make_shared<TOVDeviceModel>();
    TOVSendReadUSB link(app().environment().usb, app().environment().clock);

    auto productID = static_cast<std::int32_t>(rom->tovProductID());
    if (isMultiProductIDPrinter()) {
        productID = kFirstMultiProductID;
        if (!isSuccess(link.findUSBDeviceWithProductID(productID))) {
            productID = kSecondMultiProductID;
            if (const ErrStat found = link.findUSBDeviceWithProductID(productID); !isSuccess(found)) {
                return fail(found);
            }
        }
    } else if (const ErrStat found = link.findUSBDeviceWithProductID(productID); !isSuccess(found)) {
        return fail(found);
    }

    if (const ErrStat opened = link.openUSBPortWithProductID(productID); !isSuccess(opened)) {
        (void)link.closeUSBPort();
        return fail(opened);
    }
    const ErrStat read = link.getPrinterInformationWithDeviceModel(*device);
    (void)link.closeUSBPort();
    if (!isSuccess(read)) {
        return fail(read);
    }

    // Flush mode is the update mode already; normal mode is accepted ready or busy.
    const RomMode romMode = TOVSendReadUSB::checkRomModeWithDeviceModel(device.get());
    if (romMode != RomMode::Flush) {
        device->setIsNormalMode(true);
        if (romMode != RomMode::NormalReady && romMode != RomMode::NormalBusy) {
            return fail(ErrStat::PrinterStateRefused);
        }
    }
    if (errStat != nullptr) {
        *errStat = ErrStat::Success;
    }
    return device;
}

} // namespace tov
