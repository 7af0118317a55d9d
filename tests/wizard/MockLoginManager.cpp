/*
 * Runs a private D-Bus daemon and, unless only the bus is wanted, a python-dbusmock logind
 * template on it, so tests can see what the program asks of the login manager. The constructor
 * starts both and records the first failure in startError_ instead of throwing. The destructor
 * drops the two named connections and kills any process still running. Queries go over the
 * observer connection, and programConnection gives the program its own named connection to the
 * same bus address.
 */
#include "MockLoginManager.h"

#include <QDBusArgument>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDeadlineTimer>
#include <QFile>
#include <QTest>
#include <gtest/gtest.h>

namespace tov {

namespace {

const QString kService = QStringLiteral("org.freedesktop.login1");
const QString kPath = QStringLiteral("/org/freedesktop/login1");
const QString kManager = QStringLiteral("org.freedesktop.login1.Manager");
const QString kMock = QStringLiteral("org.freedesktop.DBus.Mock");
const QString kProgramConnection = QStringLiteral("program-side");
const QString kObserverConnection = QStringLiteral("observer");
// Starting Python and the bus is slow on a loaded machine; nothing waits this long when all is well.
constexpr int kStartUpMs = 60000;
// How long inhibitorsOnceThereAre keeps polling for the expected number of inhibitors.
constexpr int kLockNoticedMs = 20000;

// A bus open to everyone, with no service activation.
const char* const kBusConfig =
    R"(<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-BUS Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>session</type>
  <listen>unix:tmpdir=/tmp</listen>
  <auth>EXTERNAL</auth>
  <policy context="default">
    <allow send_destination="*" eavesdrop="true"/>
    <allow eavesdrop="true"/>
    <allow own="*"/>
  </policy>
</busconfig>
)";

// Builds a call to the login1 object path on the given interface and waits for the reply; a failed
// call returns an error message, which the callers check by its type.
QDBusMessage callOnLoginManager(const QDBusConnection& connection, const QString& interface,
                                const QString& method, const QVariantList& arguments = {}) {
    QDBusMessage call = QDBusMessage::createMethodCall(kService, kPath, interface, method);
    call.setArguments(arguments);
    return connection.call(call);
}

} // namespace

MockLoginManager::MockLoginManager(Kind kind) {
    start(kind);
}

MockLoginManager::~MockLoginManager() {
    // The named connections are dropped before the processes are killed, so none of them stays
    // registered against a dead bus.
    QDBusConnection::disconnectFromBus(kProgramConnection);
    QDBusConnection::disconnectFromBus(kObserverConnection);
    for (QProcess* process : {&loginManager_, &bus_}) {
        if (process->state() != QProcess::NotRunning) {
            process->kill();
            // Waiting after the kill makes sure neither process outlives this object.
            process->waitForFinished();
        }
    }
}

void MockLoginManager::start(Kind kind) {
    if (!folder_.isValid()) {
        startError_ = QStringLiteral("no temporary folder");
        return;
    }
    const QString config = folder_.filePath(QStringLiteral("bus.conf"));
    QFile configFile(config);
    if (!configFile.open(QIODevice::WriteOnly) || configFile.write(kBusConfig) < 0) {
        startError_ = QStringLiteral("cannot write ") + config;
        return;
    }
    configFile.close();

    // --print-address=1 makes the daemon write its address on standard output; lines are read
    // until one arrives or a wait times out.
    bus_.start(QStringLiteral(TOV_DBUS_DAEMON),
               {QStringLiteral("--nofork"), QStringLiteral("--print-address=1"),
                QStringLiteral("--config-file=") + config});
    while (address_.isEmpty() && bus_.waitForReadyRead(kStartUpMs)) {
        if (bus_.canReadLine()) {
            // trimmed removes the line break after the address.
            address_ = QString::fromLocal8Bit(bus_.readLine()).trimmed();
        }
    }
    if (address_.isEmpty()) {
        startError_ =
            QStringLiteral("the bus did not start: ") + QString::fromLocal8Bit(bus_.readAllStandardError());
        return;
    }
    if (kind == Kind::BusOnly) {
        return;
    }

    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // dbusmock's --system option then talks to this private bus instead of the machine's system
    // bus.
    environment.insert(QStringLiteral("DBUS_SYSTEM_BUS_ADDRESS"), address_);
    loginManager_.setProcessEnvironment(environment);
    // It logs every call on its output.
    loginManager_.setStandardOutputFile(QProcess::nullDevice());
    loginManager_.start(QStringLiteral(TOV_DBUSMOCK_PYTHON),
                        {QStringLiteral("-m"), QStringLiteral("dbusmock"), QStringLiteral("--system"),
                         QStringLiteral("--template"), QStringLiteral("logind")});
    const QDeadlineTimer deadline(kStartUpMs);
    // Polls every 20 ms until the service name appears, the deadline passes or the mock exits;
    // qWait serves events while it waits.
    while (!observer().interface()->isServiceRegistered(kService)) {
        if (deadline.hasExpired() || loginManager_.state() == QProcess::NotRunning) {
            startError_ = QStringLiteral("the mock login manager did not start");
            return;
        }
        QTest::qWait(20);
    }
}

QDBusConnection MockLoginManager::programConnection() const {
    // connectToBus with an existing name returns that connection, so each call here reuses one
    // connection per name.
    return QDBusConnection::connectToBus(address_, kProgramConnection);
}

QDBusConnection MockLoginManager::observer() const {
    return QDBusConnection::connectToBus(address_, kObserverConnection);
}

std::vector<MockLoginManager::Inhibitor> MockLoginManager::inhibitors() const {
    // ListInhibitors answers an array of structures of four strings and two unsigned numbers; uid
    // and pid are read only to move past them.
    const QDBusMessage reply = callOnLoginManager(observer(), kManager, QStringLiteral("ListInhibitors"));
    std::vector<Inhibitor> found;
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) {
        // A bad reply records a test failure and gives an empty list.
        ADD_FAILURE() << "ListInhibitors: " << reply.errorMessage().toStdString();
        return found;
    }
    const QDBusArgument list = reply.arguments().first().value<QDBusArgument>();
    list.beginArray();
    while (!list.atEnd()) {
        Inhibitor inhibitor;
        uint uid = 0;
        uint pid = 0;
        list.beginStructure();
        list >> inhibitor.what >> inhibitor.who >> inhibitor.why >> inhibitor.mode >> uid >> pid;
        list.endStructure();
        found.push_back(inhibitor);
    }
    list.endArray();
    return found;
}

std::vector<MockLoginManager::Inhibitor> MockLoginManager::inhibitorsOnceThereAre(std::size_t count) const {
    const QDeadlineTimer deadline(kLockNoticedMs);
    std::vector<Inhibitor> found = inhibitors();
    // Returns the last list even when the count is never reached, so the caller's own check
    // reports the mismatch.
    while (found.size() != count && !deadline.hasExpired()) {
        QTest::qWait(20);
        found = inhibitors();
    }
    return found;
}

int MockLoginManager::inhibitRequests() const {
    // dbusmock's GetMethodCalls answers one structure of a timestamp and the arguments for each
    // Inhibit call received; only the structures are counted, and -1 marks a failed query.
    const QDBusMessage reply =
        callOnLoginManager(observer(), kMock, QStringLiteral("GetMethodCalls"), {QStringLiteral("Inhibit")});
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) {
        ADD_FAILURE() << "GetMethodCalls: " << reply.errorMessage().toStdString();
        return -1;
    }
    const QDBusArgument calls = reply.arguments().first().value<QDBusArgument>();
    int count = 0;
    calls.beginArray();
    while (!calls.atEnd()) {
        qulonglong time = 0;
        QVariantList arguments;
        calls.beginStructure();
        calls >> time >> arguments;
        calls.endStructure();
        ++count;
    }
    calls.endArray();
    return count;
}

void MockLoginManager::answerInhibitAfter(int seconds) const {
    // Replaces Inhibit with Python that sleeps for the given seconds before returning a descriptor
    // on /dev/null, so the reply to the program is held back that long; it takes four strings and
    // returns one file descriptor.
    const QString code = QStringLiteral("import os, time\n"
                                        "time.sleep(%1)\n"
                                        "ret = dbus.types.UnixFd(os.open('/dev/null', os.O_RDONLY))")
                             .arg(seconds);
    const QDBusMessage reply = callOnLoginManager(
        observer(), kMock, QStringLiteral("AddMethod"),
        {kManager, QStringLiteral("Inhibit"), QStringLiteral("ssss"), QStringLiteral("h"), code});
    if (reply.type() != QDBusMessage::ReplyMessage) {
        ADD_FAILURE() << "AddMethod: " << reply.errorMessage().toStdString();
    }
}

} // namespace tov
