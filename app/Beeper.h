#pragma once

namespace tov {

// The system beep, behind an interface so that tests can count beeps.
class Beeper {
public:
    Beeper() = default;
    Beeper(const Beeper&) = delete;
    Beeper& operator=(const Beeper&) = delete;
    virtual ~Beeper() = default;

    virtual void beep() = 0;
};

// The desktop's own beep.
class SystemBeeper final : public Beeper {
public:
    void beep() override;
};

} // namespace tov
