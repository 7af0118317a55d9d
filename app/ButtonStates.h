#pragma once

#include "update/ProgressState.h"

namespace tov {

// Which of the wizard's buttons may be pressed.
struct ButtonStates {
    bool forward = false;
    bool back = false;
    bool cancel = false;

    friend bool operator==(const ButtonStates&, const ButtonStates&) = default;
};

// Step 1 goes forward or cancels; step 2 only while the update is idle, and Start only when the
// version gate lets it; step 3 only finishes.
[[nodiscard]] constexpr ButtonStates buttonStatesFor(int step, ProgressState state, bool startHeldBack) {
    if (step == 1) {
        return {true, false, true};
    }
    if (step == 2) {
        const bool idle = state == ProgressState::Default;
        return {idle && !startHeldBack, idle, idle};
    }
    return {true, false, false};
}

} // namespace tov
