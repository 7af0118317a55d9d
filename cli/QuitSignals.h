#pragma once

#include <QObject>
#include <QSocketNotifier>
#include <csignal>
#include <memory>
#include <optional>

namespace tov {

// Ctrl+C (SIGINT), SIGTERM and the end of the terminal's session (SIGHUP) as requests to end
// the program, which the program grants or refuses as the window's quit rule does. The signals
// are blocked and read from a signal descriptor: on the event loop while an update runs, and
// asked for in between. Made first thing in main, before any other thread starts, so that every
// thread inherits the blocked signals and none is ended by them. SIGPIPE is ignored, so that a
// reader of the output that goes away cannot end an update either.
class QuitSignals final : public QObject {
    Q_OBJECT

public:
    QuitSignals();
    QuitSignals(const QuitSignals&) = delete;
    QuitSignals& operator=(const QuitSignals&) = delete;
    ~QuitSignals() override;

    // The descriptor that becomes readable when a request is pending.
    [[nodiscard]] int descriptor() const { return descriptor_; }
    // A pending request, taken; none when there is none.
    [[nodiscard]] std::optional<int> take();
    // From now on, requests are announced by requested() on the event loop.
    void watch();

    // Ends the program by the signal, as if it had not been caught, so that the shell sees that
    // it was interrupted. Only once everything that must be let go has been let go.
    [[noreturn]] static void endBy(int signal);

signals:
    void requested(int signal);

private:
    sigset_t signals_{};
    sigset_t previousMask_{};
    int descriptor_ = -1;
    std::unique_ptr<QSocketNotifier> notifier_;
};

// "SIGINT" and the like.
[[nodiscard]] const char* signalName(int signal);

} // namespace tov
