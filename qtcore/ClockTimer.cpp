#include "qtcore/ClockTimer.h"

#include "link/Clock.h"

#include <QObject>
#include <QTimer>
#include <algorithm>

namespace tov {

namespace {

// Arms a timer for the time left until the deadline (at least 1 ms, so that the function never
// runs inside the call that asked for it), and again if a timer fired early. Each timer is a
// child of the receiver, so that the call and what it holds go with the receiver.
void armUntil(QObject& receiver, const Clock& clock, double deadline, std::function<void()> function) {
    auto* timer = new QTimer(&receiver);
    timer->setSingleShot(true);
    timer->setTimerType(Qt::PreciseTimer);
    QObject::connect(timer, &QTimer::timeout, &receiver,
                     [timer, &receiver, &clock, deadline, function = std::move(function)]() mutable {
                         timer->deleteLater();
                         if (clock.now() >= deadline) {
                             function();
                         } else {
                             armUntil(receiver, clock, deadline, std::move(function));
                         }
                     });
    timer->start(timerInterval(clock, deadline - clock.now()));
}

} // namespace

std::chrono::milliseconds timerInterval(const Clock& clock, double seconds) {
    return std::max(std::chrono::milliseconds(1),
                    std::chrono::ceil<std::chrono::milliseconds>(clock.realDuration(seconds)));
}

void runAfterClockSeconds(QObject& receiver, const Clock& clock, double seconds,
                          std::function<void()> function) {
    armUntil(receiver, clock, clock.now() + seconds, std::move(function));
}

} // namespace tov
