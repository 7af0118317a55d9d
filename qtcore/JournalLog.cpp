#include "qtcore/JournalLog.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QtGlobal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <systemd/sd-journal.h>
#include <unistd.h>

namespace tov {

namespace {

// Where systemd's journal listens for streams.
constexpr std::string_view kJournalSocketFolder = "/run/systemd/journal/";

QtMessageHandler previousHandler = nullptr;
// The program's file name, as the journal names the program.
QByteArray identifier;

// systemd names the stream it hands a service in JOURNAL_STREAM as "device:inode".
bool matchesJournalStreamVariable(const struct stat& status) {
    const char* variable = std::getenv("JOURNAL_STREAM");
    if (variable == nullptr) {
        return false;
    }
    unsigned long long device = 0;
    unsigned long long inode = 0;
    return std::sscanf(variable, "%llu:%llu", &device, &inode) == 2 && device == status.st_dev &&
           inode == status.st_ino;
}

// A stream socket whose other end is one of the journal's sockets.
bool isConnectedToJournal(int fd) {
    sockaddr_un address{};
    socklen_t length = sizeof(address);
    if (::getpeername(fd, reinterpret_cast<sockaddr*>(&address), &length) != 0 ||
        address.sun_family != AF_UNIX) {
        return false;
    }
    const std::string_view path(address.sun_path, ::strnlen(address.sun_path, sizeof(address.sun_path)));
    return path.starts_with(kJournalSocketFolder);
}

// syslog's priorities, as the journal takes them.
int priorityOf(QtMsgType type) {
    switch (type) {
    case QtDebugMsg:
        return 7;
    case QtInfoMsg:
        return 6;
    case QtWarningMsg:
        return 4;
    case QtCriticalMsg:
        return 3;
    case QtFatalMsg:
        return 2;
    }
    return 6;
}

void sendToJournal(QtMsgType type, const QMessageLogContext& context, const QString& message) {
    const QByteArray text = qFormatLogMessage(type, context, message).toUtf8();
    const char* category = context.category != nullptr ? context.category : "default";
    const int sent =
        sd_journal_send("MESSAGE=%s", text.constData(), "PRIORITY=%d", priorityOf(type), "QT_CATEGORY=%s",
                        category, "SYSLOG_IDENTIFIER=%s", identifier.constData(), nullptr);
    // A journal that went away: the message still goes where Qt would have put it.
    if (sent < 0 && previousHandler != nullptr) {
        previousHandler(type, context, message);
    }
}

} // namespace

bool isJournalStream(int fd) {
    struct stat status {};
    if (::fstat(fd, &status) != 0 || !S_ISSOCK(status.st_mode)) {
        return false;
    }
    return matchesJournalStreamVariable(status) || isConnectedToJournal(fd);
}

bool sendLogToJournalWhenStderrIsJournal() {
    if (!isJournalStream(STDERR_FILENO)) {
        return false;
    }
    identifier = QFileInfo(QCoreApplication::applicationFilePath()).fileName().toUtf8();
    previousHandler = qInstallMessageHandler(sendToJournal);
    return true;
}

} // namespace tov
