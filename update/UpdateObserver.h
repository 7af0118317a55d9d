#pragma once

#include "link/DeviceId.h"
#include "link/RomMode.h"
#include "link/Status.h"
#include "update/ProgressState.h"
#include "update/UpdateRecord.h"

#include <cstdint>
#include <optional>
#include <string>

namespace tov {

// How an update ended.
struct UpdateOutcome {
    Status status = Status::Success;
    // The ROM mode met just before the shift command was due, when the shift got that far.
    std::optional<RomMode> romModeAtShift;
    // The printer took the XML vendor command.
    bool sentXmlCommand = false;
    // What the update was doing when it failed, in its own words; empty after a success.
    std::string failedOperation{};
    // The attempt for the history; none when the update could not start.
    std::optional<UpdateRecord> record{};

    // After a successful update the printer starts again by itself when it took the XML
    // command or was in its update mode already; otherwise it must be switched off and on.
    [[nodiscard]] bool printerRestartsByItself() const {
        return sentXmlCommand || romModeAtShift == RomMode::Flush;
    }
};

// What a front end hears of an update, always on the update's UI thread.
class UpdateObserver {
public:
    UpdateObserver() = default;
    UpdateObserver(const UpdateObserver&) = delete;
    UpdateObserver& operator=(const UpdateObserver&) = delete;
    virtual ~UpdateObserver() = default;

    virtual void progressStateChanged(ProgressState state) = 0;
    // The share of the ROM data sent, after every block; the worker waits until this returns.
    virtual void sendBarMoved(float percent) = 0;
    // The write bar; the worker waits until this returns. During the finishing run the UI thread
    // sleeps between the steps, so each value must be drawn at once (drawNow).
    virtual void writeBarMoved(float percent, bool drawNow) = 0;
    // The writing message blinks while the printer writes: shown, then blank, every half second.
    virtual void writingMessageBlinked(bool shown) = 0;
    // The printer's device ID as the last stage read it, handed back before the state changes.
    virtual void printerRead(const DeviceId& printer) = 0;
    // After the final state of the update is set (or at once, when it could not start).
    virtual void updateEnded(const UpdateOutcome& outcome) = 0;
};

} // namespace tov
