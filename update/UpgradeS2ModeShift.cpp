// The first stage of an update: Start switches the printer into flush mode on the shift thread,
// and the main thread opens it again for the transfer.
#include "app/AppController.h"
#include "app/MainThread.h"
#include "app/MainWindowController.h"
#include "link/Clock.h"
#include "link/DeviceId.h"
#include "link/PrinterLink.h"
#include "link/RomMode.h"
#include "rom/RomFile.h"
#include "update/ShiftCommands.h"
#include "update/Step2Progress.h"
#include "update/UpdateInformation.h"
#include "update/UpdateMode.h"
#include "update/UpgradeS2ViewController.h"
#include "update/VersionIdentifiers.h"

namespace tov {

namespace {

// Between two looks at a busy printer.
constexpr double kBusyPollSeconds = 0.5;
// After the shift command the printer leaves the bus and comes back in flush mode.
constexpr int kFlushModeAttempts = 36;
// Together with the attempt count, this allows up to 36 × 5 = 180 s of waiting for flush mode,
// plus the time spent opening and reading.
constexpr double kFlushModePollSeconds = 5.0;

Status sendCommand(PrinterLink& link, std::span<const std::uint8_t> command) {
    return link.send(command);
}

} // namespace

// Bundles the link, device model, ROM model and app update mode into one shared UpdateInformation.
// Every stage gets this same object in turn.
void UpgradeS2ViewController::shitfFRomMode() {
    // Only the idle page starts an update: one stage thread at a time.
    if (tovProgressOfStep2_ != Step2Progress::Default) {
        return;
    }
    auto information = std::make_shared<UpdateInformation>();
    information->set(InformationKey::SendReadUSB,
                     std::make_shared<PrinterLink>(app().environment().usb, app().environment().clock));
    information->set(InformationKey::DeviceObject, app().tovDeviceModel());
    information->set(InformationKey::RomObject, app().tovRomModel());
    information->set(InformationKey::AppUpdateMode, std::int64_t{app().tovAppUpdateMode()});
    // Without both models no thread starts: the update ends at once with RomDataUnfit.
    if (app().tovDeviceModel() != nullptr && app().tovRomModel() != nullptr) {
        setTovProgressOfStep2(Step2Progress::Preparation);
        updateUI();
        windowController().updateUI();
        // The progress is set before the thread starts, so a second call is turned away by the
        // check at the top.
        stageThread_.start([this, information] { tov_shiftFRomModeWithInformation(information); });
        return;
    }
    // The progress is set to Default again so the page stays able to start.
    information->setErrStat(Status::RomDataUnfit);
    setTovProgressOfStep2(Step2Progress::Default);
    updateUI();
    tov_endUpdateWithInformation(information);
}

// Runs on the stage thread. When a stop was requested, the end handler is not posted and the
// result goes nowhere.
void UpgradeS2ViewController::tov_shiftFRomModeWithInformation(const Information& information) {
    information->setErrStat(tov_shiftFRomMode(*information));
    if (!stageThread_.stopRequested()) {
        postToMainThread(*this, [this, information] { tov_endShiftModeWithInformation(information); });
    }
}

// Failures before the open return directly. After the open, closeWith closes the link on every
// error path.
Status UpgradeS2ViewController::tov_shiftFRomMode(UpdateInformation& information) {
    PrinterLink& link = *information.sendReadUSB();
    DeviceId& device = *information.deviceObject();
    const RomFile& rom = *information.romObject();
    const std::uint32_t updateMode = information.unsignedIntValue(InformationKey::AppUpdateMode);
    const auto closeWith = [&link](Status status) {
        link.close();
        return status;
    };

    auto productID = static_cast<std::int32_t>(rom.productId());
    if (updateMode == kMultiProductIDMode) {
        productID = kFirstMultiProductID;
        if (!isSuccess(link.findPrinter(static_cast<std::uint32_t>(productID)))) {
            productID = kSecondMultiProductID;
            if (const Status found = link.findPrinter(static_cast<std::uint32_t>(productID));
                !isSuccess(found)) {
                return found;
            }
        }
    } else if (const Status found = link.findPrinter(static_cast<std::uint32_t>(productID));
               !isSuccess(found)) {
        return found;
    }

    if (const Status opened = link.open(static_cast<std::uint32_t>(productID)); !isSuccess(opened)) {
        return closeWith(opened);
    }
    if (const Status read = link.readDeviceId(device); !isSuccess(read)) {
        return closeWith(read);
    }
    // In multi-ROM mode the version identifiers are checked again against the device as read now.
    if (updateMode == kMultiRomMode && !versionIdentifiersMatch(device, rom)) {
        return closeWith(Status::PrinterStateRefused);
    }
    // A busy printer is closed, polled until it is no longer busy, then reopened and reread, so
    // the mode below is the one after the wait.
    if (romModeOf(device) == RomMode::NormalBusy) {
        link.close();
        if (const Status waited = tov_waitingWhileBusyStateWithDeviceModel(device, rom, link, productID);
            !isSuccess(waited)) {
            return closeWith(waited);
        }
        if (const Status opened = link.open(static_cast<std::uint32_t>(productID)); !isSuccess(opened)) {
            return closeWith(opened);
        }
        if (const Status read = link.readDeviceId(device); !isSuccess(read)) {
            return closeWith(read);
        }
    }

    const RomMode romMode = romModeOf(device);
    // The ROM mode met here is stored for later stages under its own key, separate from
    // AppUpdateMode.
    information.set(InformationKey::UpdateMode, std::int64_t{toUInt(romMode)});
    if (romMode == RomMode::NormalReady) {
        Status sent = Status::Success;
        // A printer that takes the XML command gets it, and ISZAVI records that; otherwise it gets
        // the two command blocks.
        if (device.takesXmlCommand()) {
            information.setBool(InformationKey::ISZAVI, true);
            sent = tov_zaviSendFRomCommandWithUSBModel(link);
        } else {
            sent = tov_sendFRomCommandWithUSBModel(link);
        }
        // The link is closed before waiting, because the printer leaves the bus after the shift
        // command.
        link.close();
        if (!isSuccess(sent)) {
            return sent;
        }
        // In multi-product mode the printer in flush mode is looked for under the first ID,
        // whichever ID it was found under.
        const std::int32_t returnProductID =
            updateMode == kMultiProductIDMode ? kFirstMultiProductID : productID;
        return tov_checkDeviceChangeFlushModeWithDeviceModel(device, rom, link, returnProductID);
    }
    // Already in flush mode: nothing to send.
    return closeWith(romMode == RomMode::Flush ? Status::Success : Status::PrinterStateRefused);
}

// Used for success and failure alike: the signal goes out first, then the window controller ends
// the write.
void UpgradeS2ViewController::tov_endUpdateWithInformation(const Information& information) {
    emit informationHandedOver(information);
    windowController().endRomWriteWithInformation(information);
}

Status UpgradeS2ViewController::tov_zaviSendFRomCommandWithUSBModel(PrinterLink& sendReadModel) {
    return sendCommand(sendReadModel, xmlUpdateModeCommand());
}

// If the settings block fails, the update-mode block is not sent.
Status UpgradeS2ViewController::tov_sendFRomCommandWithUSBModel(PrinterLink& sendReadModel) {
    if (const Status sent = sendCommand(sendReadModel, kSettingsCommandBlock); !isSuccess(sent)) {
        return sent;
    }
    return sendCommand(sendReadModel, kUpdateModeCommandBlock);
}

// Every 0.5 s it opens, reads and closes again. It returns the first error, or Success once the
// mode is not NormalBusy, and leaves the link closed. Only a stop request ends it with
// PrinterStateRefused.
Status UpgradeS2ViewController::tov_waitingWhileBusyStateWithDeviceModel(DeviceId& deviceModel,
                                                                         const RomFile& /*romModel*/,
                                                                         PrinterLink& sendReadModel,
                                                                         std::int32_t productID) {
    // No limit: a printer stays busy as long as it has work in hand.
    while (!stageThread_.stopRequested()) {
        clock_.sleepFor(kBusyPollSeconds);
        // A failed open skips the read, but the close still runs.
        Status status = sendReadModel.open(static_cast<std::uint32_t>(productID));
        if (isSuccess(status)) {
            status = sendReadModel.readDeviceId(deviceModel);
        }
        sendReadModel.close();
        if (!isSuccess(status)) {
            return status;
        }
        if (romModeOf(deviceModel) != RomMode::NormalBusy) {
            return Status::Success;
        }
    }
    return Status::PrinterStateRefused;
}

Status UpgradeS2ViewController::tov_checkDeviceChangeFlushModeWithDeviceModel(DeviceId& deviceModel,
                                                                              const RomFile& /*romModel*/,
                                                                              PrinterLink& sendReadModel,
                                                                              std::int32_t productID) {
    // A failed open, a failed read or a mode other than Flush only uses up an attempt; the &&
    // chain skips the later checks.
    for (int attempt = 0; attempt < kFlushModeAttempts && !stageThread_.stopRequested(); ++attempt) {
        clock_.sleepFor(kFlushModePollSeconds);
        // The printer is a new device on the bus each time it comes back: open it afresh.
        const bool flushMode = isSuccess(sendReadModel.open(static_cast<std::uint32_t>(productID))) &&
                               isSuccess(sendReadModel.readDeviceId(deviceModel)) &&
                               romModeOf(deviceModel) == RomMode::Flush;
        sendReadModel.close();
        if (flushMode) {
            return Status::Success;
        }
    }
    // Reached after all attempts fail or on a stop request.
    return Status::PrinterStateRefused;
}

// On the main thread. A failed shift returns the page to Default so the update can be started
// again.
void UpgradeS2ViewController::tov_endShiftModeWithInformation(const Information& information) {
    if (information->errStat() != Status::Success) {
        setTovProgressOfStep2(Step2Progress::Default);
        updateUI();
        tov_endUpdateWithInformation(information);
        return;
    }
    // The same product ID the shift looked for: the first multi ID in multi-product mode,
    // otherwise the ROM's.
    const std::int32_t productID =
        information->unsignedIntValue(InformationKey::AppUpdateMode) == kMultiProductIDMode
            ? kFirstMultiProductID
            : static_cast<std::int32_t>(information->romObject()->productId());
    PrinterLink& link = *information->sendReadUSB();
    if (const Status opened = link.open(static_cast<std::uint32_t>(productID)); !isSuccess(opened)) {
        link.close();
        information->setErrStat(opened);
        // An open failure ends through the flush-end path, which closes the link if open and sets
        // RomWritingInterruption.
        tov_endFlushRomDataWithInformation(information);
        return;
    }
    // The sending stage reads the product ID under which the link was opened.
    information->set(InformationKey::ProductID, std::int64_t{productID});
    setTovProgressOfStep2(Step2Progress::RomSending);
    updateUI();
    // The link is left open on purpose: the sending stage uses it.
    stageThread_.start([this, information] { tov_sendRomDataWithInformation(information); });
}

} // namespace tov
