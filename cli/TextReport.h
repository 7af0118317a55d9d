#pragma once

#include "cli/UpdateReport.h"

#include <ostream>

namespace tov {

// The report for people. On a terminal each stage has a line that is drawn again in place as
// its bar moves, the blinking of the writing message turning a spinner; otherwise every tenth
// percent is a line of its own, for logs. Failures go to the error stream.
class TextReport final : public UpdateReport {
public:
    TextReport(std::ostream& out, std::ostream& err, bool terminal);

    void checked(const CheckSummary& summary) override;
    void stateChanged(ProgressState state) override;
    void barMoved(ProgressBar bar, float percent) override;
    void writingMessageBlinked(bool shown) override;
    void refusedToEnd(const std::string& message) override;
    void ended(const UpdateEnd& end) override;

private:
    // Draws the current bar's line again, in place.
    void drawBarLine();
    // Ends a line drawn in place, so that what follows starts on a line of its own.
    void closeBarLine();

    std::ostream& out_;
    std::ostream& err_;
    bool terminal_;
    ProgressBar bar_ = ProgressBar::Sending;
    // The whole percent (on a terminal) or tenth (otherwise) shown last; -1 for none yet.
    int shown_ = -1;
    int percent_ = 0;
    int spinnerStep_ = 0;
    bool barLineOpen_ = false;
};

} // namespace tov
