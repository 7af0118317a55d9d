#pragma once

#include "cli/UpdateReport.h"

#include <nlohmann/json.hpp>
#include <ostream>

namespace tov {

// The report for programs: one JSON object per line for each event, its kind under "event":
// "check", "state", "progress" (each bar at most once per whole percent) and "end".
class JsonReport final : public UpdateReport {
public:
    explicit JsonReport(std::ostream& out);

    void checked(const CheckSummary& summary) override;
    void stateChanged(ProgressState state) override;
    void barMoved(ProgressBar bar, float percent) override;
    void writingMessageBlinked(bool shown) override;
    void ended(const UpdateEnd& end) override;

private:
    void write(const nlohmann::ordered_json& event);

    std::ostream& out_;
    ProgressBar bar_ = ProgressBar::Sending;
    int shownPercent_ = -1;
};

} // namespace tov
