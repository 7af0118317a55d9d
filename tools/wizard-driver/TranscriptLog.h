#pragma once

#include "qtcore/LogBridge.h"
#include "tools/wizard-driver/Transcript.h"

#include <QtGlobal>

namespace tov::driver {

// With --log: the program's log goes through its logging categories into the transcript, each
// message as a line "log LEVEL AREA: TEXT" when it comes, from whichever thread; Qt's other
// messages go where they went before. One at a time; it must outlive the run.
class TranscriptLog {
public:
    explicit TranscriptLog(Transcript& transcript);
    TranscriptLog(const TranscriptLog&) = delete;
    TranscriptLog& operator=(const TranscriptLog&) = delete;
    ~TranscriptLog();

private:
    static void handle(QtMsgType type, const QMessageLogContext& context, const QString& message);

    LogBridge bridge_;
    QtMessageHandler previous_ = nullptr;
};

} // namespace tov::driver
