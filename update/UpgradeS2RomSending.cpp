// The second stage of an update: the send thread checks the ROM data file against the printer
// and sends its ROM data region in blocks; the main thread then pauses and starts the write wait.
#include "app/MainThread.h"
#include "app/MainWindowController.h"
#include "app/ProgressIndicator.h"
#include "link/Clock.h"
#include "link/DeviceId.h"
#include "link/PrinterLink.h"
#include "link/RomMode.h"
#include "rom/RomFile.h"
#include "rom/RomReader.h"
#include "update/ClockTimer.h"
#include "update/Step2Progress.h"
#include "update/UpdateInformation.h"
#include "update/UpdateMode.h"
#include "update/UpgradeS2ViewController.h"
#include "update/VersionIdentifiers.h"

#include <QTimer>
#include <algorithm>
#include <new>

namespace tov {

namespace {

constexpr std::uint64_t kBlockSize = 4096;
// Least time between two status polls while sending.
constexpr double kStatusPollSeconds = 4.0;
// Between the end of the transfer and the start of the write wait.
constexpr double kPauseAfterSendingSeconds = 5.0;
// Interval of the blinking message while the printer writes.
constexpr double kWritingTimerSeconds = 0.5;

// The ROM data region of a file: from the end of the header to the end of the file.
struct RomRegion {
    std::uint64_t offset = 0;
    std::uint64_t size = 0;
};

// Checks the file once more against the printer it is about to be sent to.
Status checkRomFile(const UpdateInformation& information, RomReader& editor, RomRegion& region) {
    // A file that can no longer be opened reads as all sizes 0, which would pass as an empty
    // transfer.
    if (editor.handle() == nullptr) {
        return Status::RomDataUnfit;
    }
    const std::uint32_t fileSize = editor.romSize();
    const std::uint32_t informationSize = editor.romInformationSize();
    const std::uint32_t dataSize = editor.romDataSize();
    const std::uint32_t fileProductID = editor.productID();
    const std::uint32_t updateMode = information.unsignedIntValue(InformationKey::AppUpdateMode);
    const std::uint32_t productID = information.unsignedIntValue(InformationKey::ProductID);

    // No ROM data at all would leave the printer waiting for it for ever.
    const bool sizesFit =
        dataSize != 0 && std::uint64_t{fileSize} == std::uint64_t{informationSize} + std::uint64_t{dataSize};
    region = {informationSize, dataSize};
    if (productID != fileProductID) {
        const bool otherIDOfSamePrinter = updateMode == kMultiProductIDMode &&
                                          productID == static_cast<std::uint32_t>(kFirstMultiProductID);
        return otherIDOfSamePrinter && sizesFit ? Status::Success : Status::RomDataUnfit;
    }
    if (!sizesFit) {
        return Status::RomDataUnfit;
    }
    if (updateMode == kMultiRomMode &&
        !versionIdentifiersMatch(*information.deviceObject(), *information.romObject())) {
        return Status::PrinterStateRefused;
    }
    return Status::Success;
}

} // namespace

void UpgradeS2ViewController::tov_sendRomDataWithInformation(const Information& information) {
    RomReader editor(information->romObject()->path().value_or(std::string()));
    RomRegion region;
    Status status = checkRomFile(*information, editor, region);
    if (isSuccess(status)) {
        status = tov_sendRomDataWithEditor(*information, editor, region.offset, region.size);
    }
    information->setErrStat(status);
    if (!stageThread_.stopRequested()) {
        postToMainThread(*this, [this, information] { tov_endRomSendingWithInformation(information); });
    }
}

Status UpgradeS2ViewController::tov_sendRomDataWithEditor(const UpdateInformation& information,
                                                          RomReader& editor, std::uint64_t offset,
                                                          std::uint64_t dataSize) {
    PrinterLink& link = *information.sendReadUSB();
    DeviceId& device = *information.deviceObject();
    // One buffer for the whole transfer.
    const std::unique_ptr<std::uint8_t[]> buffer(new (std::nothrow) std::uint8_t[kBlockSize]());
    if (buffer == nullptr) {
        return Status::TransferFailed;
    }
    const std::uint64_t start = offset;
    const std::uint64_t end = start + dataSize;
    setTovPrevDate(clock_.now());
    while (!stageThread_.stopRequested()) {
        const double now = clock_.now();
        if (tovPrevDate_ && now - *tovPrevDate_ >= kStatusPollSeconds) {
            // Flush-mode failure 5 stops the transfer; 6 does not.
            if (!isSuccess(link.readDeviceId(device)) || romModeOf(device) == RomMode::FlushFailed) {
                break;
            }
            setTovPrevDate(now);
        }
        // Never past the region, even if the file has grown meanwhile.
        const auto block = editor.readAt(offset, static_cast<long>(std::min(kBlockSize, end - offset)));
        if (!block || block->empty()) {
            break;
        }
        std::ranges::copy(*block, buffer.get());
        if (!isSuccess(link.send({buffer.get(), block->size()}))) {
            break;
        }
        offset += block->size();
        const auto percentage =
            static_cast<float>(static_cast<double>(offset - start) / static_cast<double>(dataSize) * 100.0);
        if (!stageThread_.runOnMainThreadAndWait(
                *this, [this, percentage] { tov_updateSendIndicatorWithSendPercentage(percentage); })) {
            break;
        }
    }
    return offset == end ? Status::Success : Status::TransferFailed;
}

void UpgradeS2ViewController::tov_updateSendIndicatorWithSendPercentage(std::optional<float> percentage) {
    if (percentage) {
        tovSendIndicator()->setDoubleValue(static_cast<double>(*percentage));
    }
}

void UpgradeS2ViewController::tov_endRomSendingWithInformation(const Information& information) {
    if (information->errStat() == Status::Success) {
        // The page stays in the sending state for the pause; a timer instead of a sleep keeps
        // the window served meanwhile.
        runAfterClockSeconds(*this, clock_, kPauseAfterSendingSeconds,
                             [this, information] { tov_startRomWritingWithInformation(information); });
        return;
    }
    PrinterLink& link = *information->sendReadUSB();
    if (link.isOpen()) {
        link.close();
    }
    setTovProgressOfStep2(Step2Progress::RomSendingInterruption);
    tov_endUpdateWithInformation(information);
}

void UpgradeS2ViewController::tov_startRomWritingWithInformation(const Information& information) {
    setTovProgressOfStep2(Step2Progress::RomWriting);
    auto timer = std::make_unique<QTimer>();
    timer->setInterval(timerInterval(clock_, kWritingTimerSeconds));
    connect(timer.get(), &QTimer::timeout, this, [this] { tov_writingMessageAnimation(); });
    timer->start();
    setTovWritingTimer(std::move(timer));
    updateUI();
    // The link stays open for the write wait.
    stageThread_.start([this, information] { tov_flushRomDataWithInformation(information); });
}

} // namespace tov
