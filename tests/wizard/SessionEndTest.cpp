/*
 * Checks how the program answers the session manager when the desktop session ends. In the same
 * busy step-two states that block a quit, it cancels the end once, after one request to interact,
 * and beeps. Otherwise it lets the end go on without asking anything. Rows are walked in order,
 * and the wizard moves forward through real step changes when a row needs a later step, so the
 * table must stay sorted by step.
 */
#include "app/SessionEnd.h"

#include "WizardFixture.h"
#include "app/UpdatePage.h"

#include <optional>
#include <string_view>

namespace tov {
namespace {

// What the session manager was asked.
class RecordingSessionEndRequest final : public SessionEndRequest {
public:
    // The given answer is returned to every request to interact; the public counters record each
    // call.
    explicit RecordingSessionEndRequest(bool interactionAllowed) : interactionAllowed_(interactionAllowed) {}

    bool allowsInteraction() override {
        ++interactionRequests;
        return interactionAllowed_;
    }
    void cancel() override { ++cancels; }

    int interactionRequests = 0;
    int cancels = 0;

private:
    bool interactionAllowed_;
};

class SessionEndTest : public WizardFixture {
protected:
    void SetUp() override {
        writeRomFile("fw.dat", 0x1234, "1.10A");
        start();
    }
};

TEST_F(SessionEndTest, TheSessionEndIsRefusedAsAQuitIsWhileThePrinterIsBeingChanged) {
    using enum ProgressState;
    const struct {
        int step;
        ProgressState state;
        bool refused;
    } rows[] = {
        {1, Default, false},
        {1, Preparation, false},
        {2, Default, false},
        {2, Preparation, true},
        {2, RomSending, true},
        {2, RomWriting, true},
        {2, RomSendingInterruption, false},
        {2, RomWritingInterruption, false},
        {2, RomSuccess, false},
        {3, RomSuccess, false},
        {3, RomWriting, false},
    };
    for (const auto& row : rows) {
        // The state is reset to Default before moving on, so the step change starts from an idle
        // page.
        if (row.step == 2 && window().step() == 1) {
            enterState(Default);
            goToStepTwo();
        } else if (row.step == 3 && window().step() == 2) {
            enterState(Default);
            goToStepThree();
        }
        ASSERT_EQ(window().step(), row.step);
        enterState(row.state);
        // Each row is tried with and without permission to interact, and the expected outcome is
        // the same for both.
        for (const bool interactionAllowed : {true, false}) {
            SCOPED_TRACE(testing::Message() << "step " << row.step << ", state " << progressStateText(row.state)
                                            << (interactionAllowed ? ", may interact" : ", may not interact"));
            // A fresh request per attempt, so its counters start at zero.
            RecordingSessionEndRequest request(interactionAllowed);
            const int beepsBefore = beeper.count;

            answerSessionEnd(*app, request);

            EXPECT_EQ(request.cancels, row.refused ? 1 : 0);
            // A session end that goes ahead is not held up by a request to interact.
            EXPECT_EQ(request.interactionRequests, row.refused ? 1 : 0);
            EXPECT_EQ(beeper.count - beepsBefore, row.refused ? 1 : 0);
            // The session manager ends the program itself when the session ends.
            EXPECT_EQ(terminations->count(), 0);
        }
    }
}

} // namespace
} // namespace tov
