/*
 * Asks logind's Manager over D-Bus for a block-mode inhibitor and keeps the returned descriptor as
 * the lock. setWanted starts a request or drops the lock. The reply slots end the request, keep
 * the descriptor only while it is still wanted, and emit answered.
 */
#include "qtcore/SleepInhibitor.h"

#include <QDBusError>
#include <QDBusMessage>

namespace tov {

namespace {

const QString kService = QStringLiteral("org.freedesktop.login1");
const QString kPath = QStringLiteral("/org/freedesktop/login1");
const QString kInterface = QStringLiteral("org.freedesktop.login1.Manager");
// Sleep by any means, power-off and reboot, and the desktop's idle action.
const QString kWhat = QStringLiteral("sleep:shutdown:idle");
const QString kBlock = QStringLiteral("block");

} // namespace

SleepInhibitor::SleepInhibitor(QDBusConnection bus, QString who, QString why, int answerTimeoutMs)
    : bus_(std::move(bus)), who_(std::move(who)), why_(std::move(why)), answerTimeoutMs_(answerTimeoutMs) {
}

SleepInhibitor::~SleepInhibitor() = default;

void SleepInhibitor::setWanted(bool wanted) {
    wanted_ = wanted;
    if (!wanted_) {
        // Replacing the descriptor with an empty one lets the held lock go.
        lock_ = QDBusUnixFileDescriptor();
        return;
    }
    if (!isHeld() && !isAsking()) {
        ask();
    }
}

void SleepInhibitor::ask() {
    // Without a connection no request is made, asking stays false and answered is not emitted.
    if (!bus_.isConnected()) {
        return;
    }
    QDBusMessage inhibit =
        QDBusMessage::createMethodCall(kService, kPath, kInterface, QStringLiteral("Inhibit"));
    inhibit << kWhat << who_ << why_ << kBlock;
    // asking_ is true only if the call went out; a timeout arrives as an error at takeRefusal.
    asking_ = bus_.callWithCallback(inhibit, this, SLOT(takeLock(QDBusMessage)),
                                    SLOT(takeRefusal(QDBusError)), answerTimeoutMs_);
}

void SleepInhibitor::takeLock(const QDBusMessage& reply) {
    asking_ = false;
    if (wanted_) {
        lock_ = reply.arguments().value(0).value<QDBusUnixFileDescriptor>();
    }
    emit answered();
}

// Nothing is retried; a later setWanted(true) asks again.
void SleepInhibitor::takeRefusal(const QDBusError& /*error*/) {
    asking_ = false;
    emit answered();
}

} // namespace tov
