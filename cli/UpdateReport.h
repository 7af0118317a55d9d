#pragma once

#include "cli/CheckSummary.h"
#include "cli/ExitStatus.h"
#include "update/ProgressState.h"

#include <optional>
#include <string>

namespace tov {

// How a command ended.
struct UpdateEnd {
    ExitStatus exitStatus = ExitStatus::Success;
    Status status = Status::Success;
    // The update's final state, when it ran.
    std::optional<ProgressState> finalState{};
    // The key of the alert that the window shows for this end; null when it shows none.
    const char* alertKey = nullptr;
    // After a successful update: the key of the completion page's text, which says what to do
    // with the printer now.
    const char* noticeKey = nullptr;
    // Without an alert: why nothing was done.
    std::string reason{};
    // After a failed update: what it was doing when it failed.
    std::string failedOperation{};
};

enum class ProgressBar { Sending, Writing };

// What the check and update commands tell: text for people (drawn in place on a terminal, in
// plain lines otherwise) or one JSON object per event. Main thread only.
class UpdateReport {
public:
    UpdateReport() = default;
    UpdateReport(const UpdateReport&) = delete;
    UpdateReport& operator=(const UpdateReport&) = delete;
    virtual ~UpdateReport() = default;

    virtual void checked(const CheckSummary& summary) = 0;
    virtual void stateChanged(ProgressState state) = 0;
    // After every block sent and every pass of the write wait: the report decides how often it
    // shows a value.
    virtual void barMoved(ProgressBar bar, float percent) = 0;
    virtual void writingMessageBlinked(bool shown) = 0;
    // A request to end the program was refused: why, and how long the update may still take.
    virtual void refusedToEnd(const std::string& message) = 0;
    virtual void ended(const UpdateEnd& end) = 0;
};

} // namespace tov
