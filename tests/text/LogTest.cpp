/*
 * Checks the logging front end: one global sink decides per area and level whether it takes a
 * message, and a message's parts are formatted only when it does.
 */
#include "text/Log.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace tov {
namespace {

struct Written {
    LogArea area;
    LogLevel level;
    std::string message;
};

// Takes the areas and levels a test names, and keeps what it is given.
class KeepingSink final : public LogSink {
public:
    explicit KeepingSink(LogLevel lowest) : lowest_(lowest) {}

    // Refusing the Rom area at every level lets a test tell a message dropped by area from one
    // dropped by level.
    [[nodiscard]] bool takes(LogArea area, LogLevel level) const override {
        ++askedCount;
        return area != LogArea::Rom && level >= lowest_;
    }
    void write(LogArea area, LogLevel level, std::string_view message) override {
        written.push_back({area, level, std::string(message)});
    }

    // mutable because takes() is const but still counts its calls.
    mutable int askedCount = 0;
    std::vector<Written> written;

private:
    LogLevel lowest_;
};

// Counts how often it is put into a message.
struct Formatted {
    int* count;
};
// Each formatting bumps the caller's counter, so a test can see whether a message was built at
// all.
std::ostream& operator<<(std::ostream& out, const Formatted& part) {
    ++*part.count;
    return out << "part";
}

class LogTest : public testing::Test {
protected:
    // Clears the global sink, so a sink on the stack of a finished test is not left registered.
    void TearDown() override { setLogSink(nullptr); }
};

TEST_F(LogTest, PartsAreJoinedAndOnlyWhatTheSinkTakesIsFormatted) {
    KeepingSink sink(LogLevel::Info);
    setLogSink(&sink);
    int formatted = 0;
    logInfo(LogArea::Update, "sent ", 4096, " of ", 10000U, " bytes, ", Formatted{&formatted});
    logDebug(LogArea::Update, Formatted{&formatted});
    logWarning(LogArea::Rom, Formatted{&formatted});
    logWarning(LogArea::Link, "failed: ", secondsText(1.5));

    ASSERT_EQ(sink.written.size(), 2U);
    EXPECT_EQ(sink.written[0].area, LogArea::Update);
    EXPECT_EQ(sink.written[0].level, LogLevel::Info);
    EXPECT_EQ(sink.written[0].message, "sent 4096 of 10000 bytes, part");
    EXPECT_EQ(sink.written[1].level, LogLevel::Warning);
    EXPECT_EQ(sink.written[1].message, "failed: 1.500 s");
    EXPECT_EQ(formatted, 1) << "a message the sink does not take was formatted";
}

TEST_F(LogTest, WithoutASinkNothingIsFormatted) {
    int formatted = 0;
    EXPECT_FALSE(isLogged(LogArea::App, LogLevel::Warning));
    logWarning(LogArea::App, Formatted{&formatted});
    EXPECT_EQ(formatted, 0);

    KeepingSink sink(LogLevel::Debug);
    setLogSink(&sink);
    // Clearing the sink disconnects it, so the next warning reaches nothing.
    setLogSink(nullptr);
    logWarning(LogArea::App, "gone");
    EXPECT_TRUE(sink.written.empty());
}

TEST_F(LogTest, NamesAndSeconds) {
    EXPECT_EQ(logAreaName(LogArea::Rom), "rom");
    EXPECT_EQ(logAreaName(LogArea::Link), "link");
    EXPECT_EQ(logAreaName(LogArea::Update), "update");
    EXPECT_EQ(logAreaName(LogArea::App), "app");
    EXPECT_EQ(logLevelName(LogLevel::Debug), "debug");
    EXPECT_EQ(logLevelName(LogLevel::Info), "info");
    EXPECT_EQ(logLevelName(LogLevel::Warning), "warning");
    // Three decimals with rounding: 10.0004 gives "10.000" and 2/3 gives "0.667".
    EXPECT_EQ(secondsText(0.0), "0.000 s");
    EXPECT_EQ(secondsText(10.0004), "10.000 s");
    EXPECT_EQ(secondsText(2.0 / 3.0), "0.667 s");
}

} // namespace
} // namespace tov
