/*
 * Tests that, while a LogBridge lives, each log area reaches Qt under its own printer.* category
 * and level, and that debug messages follow the Qt filter rules. It also tests that a LogCapture
 * collects info and warnings from any thread, whatever those rules say. MessageRecorder replaces
 * Qt's message handler so the tests can read what Qt would have printed, and the fixture resets
 * the filter rules after each test.
 */
#include "qtcore/LogBridge.h"

#include "qtcore/LogCapture.h"
#include "qtcore/LogCategories.h"

#include <QLoggingCategory>
#include <gtest/gtest.h>
#include <thread>

namespace tov {
namespace {

struct Message {
    QtMsgType type;
    QString category;
    QString text;
};

// Qt's messages while it lives, instead of standard error.
class MessageRecorder {
public:
    // Keeps the handler it replaces and puts it back when it goes.
    MessageRecorder() { previous_ = qInstallMessageHandler(&MessageRecorder::handle); }
    MessageRecorder(const MessageRecorder&) = delete;
    MessageRecorder& operator=(const MessageRecorder&) = delete;
    ~MessageRecorder() {
        qInstallMessageHandler(previous_);
        // The list is static, so clearing it here gives the next test an empty list.
        messages().clear();
    }

    static std::vector<Message>& messages() {
        // Static because a Qt message handler is a plain function with no place for per-object
        // state.
        static std::vector<Message> kept;
        return kept;
    }

private:
    static void handle(QtMsgType type, const QMessageLogContext& context, const QString& text) {
        messages().push_back({type, QString::fromLatin1(context.category), text});
    }

    QtMessageHandler previous_ = nullptr;
};

class LogBridgeTest : public ::testing::Test {
protected:
    // Empty rules restore Qt's default filtering, so rules set by one test do not carry into the
    // next.
    void TearDown() override { QLoggingCategory::setFilterRules(QString()); }

    MessageRecorder qt;
};

TEST_F(LogBridgeTest, EachAreaGoesToItsCategoryAndDebugOnlyWhenTheRulesSaySo) {
    const LogBridge bridge;
    logInfo(LogArea::Rom, "listed ", 2, " files");
    logWarning(LogArea::Link, "bulk write failed");
    // Dropped, because update debug stays off until the rule below turns it on. The App debug
    // after that rule also stays off, since the rule names only printer.update.
    logDebug(LogArea::Update, "status poll");
    QLoggingCategory::setFilterRules(QStringLiteral("printer.update.debug=true"));
    logDebug(LogArea::Update, "status poll");
    logDebug(LogArea::App, "not asked for");
    logInfo(LogArea::App, "started");

    const std::vector<Message>& seen = MessageRecorder::messages();
    // In order: rom info, link warning, the second update debug and app info.
    ASSERT_EQ(seen.size(), 4U);
    EXPECT_EQ(seen[0].type, QtInfoMsg);
    EXPECT_EQ(seen[0].category, "printer.rom");
    EXPECT_EQ(seen[0].text, "listed 2 files");
    EXPECT_EQ(seen[1].type, QtWarningMsg);
    EXPECT_EQ(seen[1].category, "printer.link");
    EXPECT_EQ(seen[2].type, QtDebugMsg);
    EXPECT_EQ(seen[2].category, "printer.update");
    EXPECT_EQ(seen[3].category, "printer.app");
}

TEST_F(LogBridgeTest, ACaptureKeepsInfoAndWarningsFromEveryThreadWhateverTheRules) {
    const LogBridge bridge;
    // Turns off every level of every printer category, so only the capture can make a message
    // count.
    QLoggingCategory::setFilterRules(QStringLiteral("printer.*=false"));
    EXPECT_FALSE(isLogged(LogArea::Update, LogLevel::Info)) << "nobody wants it";
    logInfo(LogArea::Update, "before the capture");
    QStringList lines;
    {
        const LogCapture capture;
        // The capture turns info back on for as long as it lives, but leaves debug off.
        EXPECT_TRUE(isLogged(LogArea::Update, LogLevel::Info));
        EXPECT_FALSE(isLogged(LogArea::Update, LogLevel::Debug));
        logInfo(LogArea::Update, "update started");
        // The capture keeps lines logged on other threads; joining before the next log makes the
        // order fixed.
        std::thread worker([] { logWarning(LogArea::Link, "bulk write failed"); });
        worker.join();
        logDebug(LogArea::Link, "bulk write of 4096 bytes");
        lines = capture.lines();
    }
    logInfo(LogArea::Update, "after the capture");

    ASSERT_EQ(lines.size(), 2);
    EXPECT_TRUE(lines[0].endsWith(QStringLiteral(" info update: update started"))) << lines[0].toStdString();
    EXPECT_TRUE(lines[1].endsWith(QStringLiteral(" warning link: bulk write failed")))
        << lines[1].toStdString();
    // The time of day first: "14:03:27.512 ".
    EXPECT_EQ(lines[0].indexOf(QLatin1Char(' ')), 12);
    // The capture's lines do not pass through Qt's handler, so the recorder stays empty.
    EXPECT_TRUE(MessageRecorder::messages().empty()) << "the categories are off";
}

// A bridge made and destroyed before the capture leaves nothing behind: isLogged is false even for
// a warning, and neither the capture nor Qt sees the message.
TEST_F(LogBridgeTest, WithoutTheBridgeNothingIsLoggedOrCaptured) {
    { const LogBridge bridge; }
    const LogCapture capture;
    logWarning(LogArea::Update, "gone");
    EXPECT_FALSE(isLogged(LogArea::Update, LogLevel::Warning));
    EXPECT_TRUE(capture.lines().isEmpty());
    EXPECT_TRUE(MessageRecorder::messages().empty());
}

} // namespace
} // namespace tov
