#pragma once

#include "cli/UpdateReport.h"

#include <nlohmann/json.hpp>
#include <ostream>

namespace tov {

// The report for programs: one JSON object per line for each event, its kind under "event":
// "check", "state", "progress" (each bar at most once per whole percent) and "end".
class JsonReport final : public UpdateReport {
public:
    // Refusals to end the program go to the error stream, as text.
    JsonReport(std::ostream& out, std::ostream& err);

    void checked(const CheckSummary& summary) override;
    void stateChanged(ProgressState state) override;
    void barMoved(ProgressBar bar, float percent) override;
    void writingMessageBlinked(bool shown) override;
    void refusedToEnd(const std::string& message) override;
    void ended(const UpdateEnd& end) override;

private:
    void write(const nlohmann::ordered_json& event);

    std::ostream& out_;
    std::ostream& err_;
    ProgressBar bar_ = ProgressBar::Sending;
    int shownPercent_ = -1;
};

} // namespace tov
