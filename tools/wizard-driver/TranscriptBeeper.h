#pragma once

#include "app/Beeper.h"
#include "tools/wizard-driver/Transcript.h"

namespace tov::driver {

// The system beep of a run: a transcript line, counted.
class TranscriptBeeper final : public Beeper {
public:
    explicit TranscriptBeeper(Transcript& transcript) : transcript_(transcript) {}

    void beep() override {
        ++count_;
        transcript_.line("beep");
    }
    [[nodiscard]] unsigned count() const { return count_; }

private:
    Transcript& transcript_;
    unsigned count_ = 0;
};

} // namespace tov::driver
