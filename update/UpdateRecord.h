#pragma once

#include "link/Status.h"

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace tov {

// How long each stage of an update took, in seconds of the update's clock; none for a stage that
// never ran.
struct StageSeconds {
    std::optional<double> shift;
    std::optional<double> sending;
    std::optional<double> writing;

    friend bool operator==(const StageSeconds&, const StageSeconds&) = default;
};

// One update attempt as the history keeps it.
struct UpdateRecord {
    using Time = std::chrono::system_clock::time_point;

    Time started;
    Time ended;
    std::optional<std::string> printerModel;
    // The product ID under which the update found the printer.
    std::optional<std::uint32_t> productId;
    std::optional<std::string> serialNumber;
    // The printer's firmware version when the update started, and the one it runs afterwards as
    // far as the update can tell: the ROM data's after a success, the old one when no ROM data
    // went out to the printer, none when some did but the write did not finish.
    std::optional<std::string> versionBefore;
    std::optional<std::string> versionAfter;
    // The ROM data file's name, version and the SHA-256 (lower-case hex) of its ROM data region.
    std::optional<std::string> romFile;
    std::optional<std::string> romVersion;
    std::optional<std::string> romDataSha256;
    std::uint64_t romDataBytes = 0;
    // ROM data that the printer took, in whole blocks.
    std::uint64_t bytesSent = 0;
    Status status = Status::Success;
    // The key of the update's final progress state, and of the alert that the wizard shows for it.
    std::string state;
    std::string alert;
    // What the update was doing when it failed; empty after a success.
    std::string failedOperation;
    StageSeconds stageSeconds;

    friend bool operator==(const UpdateRecord&, const UpdateRecord&) = default;
};

// The record as one line of JSON (no line end) and back; none when the line is no record.
// Times are UTC to the millisecond, as ISO 8601 texts.
[[nodiscard]] std::string historyLine(const UpdateRecord& record);
[[nodiscard]] std::optional<UpdateRecord> recordFromHistoryLine(std::string_view line);

// "2026-12-13T02:51:02.502Z"; and back, none for anything else.
[[nodiscard]] std::string utcText(UpdateRecord::Time time);
[[nodiscard]] std::optional<UpdateRecord::Time> timeFromUtcText(std::string_view text);

} // namespace tov
