/*
 * Sends Qt messages of the "printer." logging categories into the transcript through a
 * process-wide handler, and passes every other message to the handler that was installed before.
 * The constructor sets the transcript before installing the handler, and the destructor restores
 * the old handler before clearing it, so the transcript is set for as long as this handler is
 * installed.
 */
#include "tools/wizard-driver/TranscriptLog.h"

#include <QString>
#include <atomic>
#include <string>

namespace tov::driver {

namespace {

// The log of the run; the message handler is a plain function.
std::atomic<Transcript*> logTranscript{nullptr};
// The handler that was installed before this one, restored on destruction.
std::atomic<QtMessageHandler> otherMessages{nullptr};

const QLatin1String kCategoryPrefix("printer.");

const char* levelName(QtMsgType type) {
    switch (type) {
    case QtDebugMsg:
        return "debug";
    case QtInfoMsg:
        return "info";
    case QtWarningMsg:
        return "warning";
    case QtCriticalMsg:
        return "critical";
    case QtFatalMsg:
        return "fatal";
    }
    // Fallback for a value outside the listed message types.
    return "info";
}

} // namespace

TranscriptLog::TranscriptLog(Transcript& transcript) {
    logTranscript = &transcript;
    otherMessages = qInstallMessageHandler(&TranscriptLog::handle);
}

TranscriptLog::~TranscriptLog() {
    qInstallMessageHandler(otherMessages);
    logTranscript = nullptr;
}

void TranscriptLog::handle(QtMsgType type, const QMessageLogContext& context, const QString& message) {
    // A message without a category counts as an empty one, so it goes to the other handler.
    const QLatin1String category(context.category != nullptr ? context.category : "");
    Transcript* transcript = logTranscript;
    if (transcript != nullptr && category.startsWith(kCategoryPrefix)) {
        // For example "printer.usb" gives the area "usb".
        const QString area = category.sliced(kCategoryPrefix.size());
        transcript->line("log " + std::string(levelName(type)) + " " + area.toStdString() + ": " +
                         message.toStdString());
        return;
    }
    // With no earlier handler the message goes nowhere.
    if (const QtMessageHandler other = otherMessages) {
        other(type, context, message);
    }
}

} // namespace tov::driver
