/*
 * The constructor blocks SIGINT, SIGTERM and SIGHUP on the calling thread and opens a non-blocking
 * signal descriptor for them; the destructor drops the notifier before closing that descriptor and
 * restores the mask it found. take() reads one pending signal, and watch() hands the reading to
 * the event loop.
 */
#include "cli/QuitSignals.h"

#include <cerrno>
#include <cstdlib>
#include <sys/signalfd.h>
#include <unistd.h>

namespace tov {

namespace {

constexpr int kQuitSignals[] = {SIGINT, SIGTERM, SIGHUP};

} // namespace

QuitSignals::QuitSignals() {
    sigemptyset(&signals_);
    for (const int signal : kQuitSignals) {
        sigaddset(&signals_, signal);
    }
    std::signal(SIGPIPE, SIG_IGN);
    // Blocking comes before signalfd, so that the signals wait for the descriptor instead of
    // taking their default action.
    pthread_sigmask(SIG_BLOCK, &signals_, &previousMask_);
    descriptor_ = signalfd(-1, &signals_, SFD_NONBLOCK | SFD_CLOEXEC);
}

QuitSignals::~QuitSignals() {
    notifier_.reset();
    if (descriptor_ >= 0) {
        ::close(descriptor_);
    }
    pthread_sigmask(SIG_SETMASK, &previousMask_, nullptr);
}

std::optional<int> QuitSignals::take() {
    signalfd_siginfo info{};
    ssize_t got = 0;
    do {
        // Retried when interrupted; with nothing pending, the non-blocking read fails and take()
        // gives none.
        got = ::read(descriptor_, &info, sizeof info);
    } while (got < 0 && errno == EINTR);
    if (got != static_cast<ssize_t>(sizeof info)) {
        return std::nullopt;
    }
    return static_cast<int>(info.ssi_signo);
}

void QuitSignals::watch() {
    if (descriptor_ < 0 || notifier_ != nullptr) {
        return;
    }
    notifier_ = std::make_unique<QSocketNotifier>(descriptor_, QSocketNotifier::Read);
    connect(notifier_.get(), &QSocketNotifier::activated, this, [this] {
        // Drains every pending signal on each activation, as one notification may stand for
        // several.
        while (const std::optional<int> signal = take()) {
            emit requested(*signal);
        }
    });
}

void QuitSignals::endBy(int signal) {
    // The default action is restored and the signal unblocked, so that raise ends the process by
    // it; _Exit with 128 plus the signal, the code a shell shows for a signal, follows if it
    // returns.
    std::signal(signal, SIG_DFL);
    sigset_t only{};
    sigemptyset(&only);
    sigaddset(&only, signal);
    pthread_sigmask(SIG_UNBLOCK, &only, nullptr);
    std::raise(signal);
    std::_Exit(128 + signal);
}

const char* signalName(int signal) {
    switch (signal) {
    case SIGINT:
        return "SIGINT";
    case SIGTERM:
        return "SIGTERM";
    case SIGHUP:
        return "SIGHUP";
    default:
        return "a signal";
    }
}

} // namespace tov
