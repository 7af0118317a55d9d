#pragma once

#include "update/UpdateHost.h"

#include <QObject>
#include <atomic>
#include <cstdint>
#include <memory>

namespace tov {

class Clock;

// The update's host on Qt's event loop: tasks are posted to the thread of the host object (the
// UI thread) and timers are Qt timers on the update's clock. Tasks and timers still pending when
// the host goes are dropped.
class QtUpdateHost final : public QObject, public UpdateHost {
    Q_OBJECT

public:
    explicit QtUpdateHost(const Clock& clock);

    void post(std::function<void()> task) override;
    [[nodiscard]] bool runAndWait(std::function<void()> task, std::stop_token stop) override;
    void runAfter(double seconds, std::function<void()> task) override;
    [[nodiscard]] std::unique_ptr<RepeatingTimer> repeatEvery(double seconds, std::function<void()> task) override;

private:
    const Clock& clock_;
};

} // namespace tov
