#pragma once

#include <QDBusConnection>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <memory>
#include <vector>

namespace tov {

// A private message bus of the test's own, optionally with a mock login manager on it (the
// logind template of python3-dbusmock), standing in for the system bus. Nothing here touches
// the machine's own buses.
class MockLoginManager {
public:
    enum class Kind { BusWithLoginManager, BusOnly };

    // One inhibitor lock as the login manager lists it.
    struct Inhibitor {
        QString what;
        QString who;
        QString why;
        QString mode;
    };

    explicit MockLoginManager(Kind kind);
    MockLoginManager(const MockLoginManager&) = delete;
    MockLoginManager& operator=(const MockLoginManager&) = delete;
    ~MockLoginManager();

    // Empty when the bus and the mock came up; otherwise what went wrong.
    [[nodiscard]] const QString& startError() const { return startError_; }
    // A connection of the program's side to the bus.
    [[nodiscard]] QDBusConnection programConnection() const;

    // The locks that the login manager holds now.
    [[nodiscard]] std::vector<Inhibitor> inhibitors() const;
    // The locks, once their number is the expected one: the login manager notices a closed
    // lock on its own time. Gives up after a generous while and returns what it then holds.
    [[nodiscard]] std::vector<Inhibitor> inhibitorsOnceThereAre(std::size_t count) const;
    // How many Inhibit requests the login manager has received.
    [[nodiscard]] int inhibitRequests() const;
    // From now on the login manager answers Inhibit only after this long (it hangs).
    void answerInhibitAfter(int seconds) const;

private:
    void start(Kind kind);
    [[nodiscard]] QDBusConnection observer() const;

    QTemporaryDir folder_;
    QProcess bus_;
    QProcess loginManager_;
    QString address_;
    QString startError_;
};

} // namespace tov
