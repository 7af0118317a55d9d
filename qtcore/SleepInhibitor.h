#pragma once

#include <QDBusConnection>
#include <QDBusUnixFileDescriptor>
#include <QObject>
#include <QString>

class QDBusError;
class QDBusMessage;

namespace tov {

// Keeps the computer from sleeping, shutting down and idling while it is wanted, with a
// block-mode inhibitor lock of the login manager (systemd-logind) on the given bus. The lock
// is an open file descriptor: closing it ends the lock. The request is asynchronous, so a
// slow or hung login manager never holds up the window; without a login manager on the bus
// there is simply no lock. Main thread only.
class SleepInhibitor final : public QObject {
    Q_OBJECT

public:
    // How long the login manager has to answer a request.
    static constexpr int kDefaultAnswerTimeoutMs = 10000;

    // who and why are shown by the desktop to a user who tries to end the session or sleep.
    SleepInhibitor(QDBusConnection bus, QString who, QString why,
                   int answerTimeoutMs = kDefaultAnswerTimeoutMs);
    SleepInhibitor(const SleepInhibitor&) = delete;
    SleepInhibitor& operator=(const SleepInhibitor&) = delete;
    ~SleepInhibitor() override;

    // Asks for the lock when it is wanted and none is held or asked for; lets it go at once
    // when it is no longer wanted (a lock still on its way is let go when it arrives).
    void setWanted(bool wanted);

    [[nodiscard]] bool isHeld() const { return lock_.isValid(); }
    // Whether a request is waiting for the login manager's answer.
    [[nodiscard]] bool isAsking() const { return asking_; }

signals:
    // The login manager answered a request, refused it, or could not be reached in time.
    void answered();

private slots:
    // The answer's copy of the descriptor is closed as soon as these return.
    void takeLock(const QDBusMessage& reply);
    void takeRefusal(const QDBusError& error);

private:
    void ask();

    QDBusConnection bus_;
    QString who_;
    QString why_;
    int answerTimeoutMs_;
    bool wanted_ = false;
    bool asking_ = false;
    QDBusUnixFileDescriptor lock_;
};

} // namespace tov
