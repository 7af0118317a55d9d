// The history of update attempts: a record as a line of JSON and back, and the file that a crash
// may leave with a line cut short.
#include "update/UpdateHistory.h"

#include "support/RomFixtures.h"
#include "support/TempFolder.h"

#include <fstream>
#include <gtest/gtest.h>
#include <string>
#include <sys/stat.h>

namespace tov {
namespace {

using namespace std::chrono_literals;

// Builds a record time from milliseconds since the epoch, so the millisecond part survives; 502 ms
// shows up in the line as the fraction ".502".
UpdateRecord::Time at(std::chrono::milliseconds sinceEpoch) {
    return UpdateRecord::Time(sinceEpoch);
}

// A record with every field set, including a cut-short transfer of 8192 of 10000 bytes. Its three
// stage times, in the order shift, sending and writing, become {"shift":10.0, "sending":2.5,
// "writing":null} in the line, the missing one written as null.
UpdateRecord failedRecord() {
    UpdateRecord record;
    record.started = at(1796956262502ms);
    record.ended = at(1796956300123ms);
    record.printerModel = "Inkjet 500";
    record.productId = 0x1101;
    record.serialNumber = "VP000001";
    record.versionBefore = "1.10A";
    record.romFile = "P-1.20A.dat";
    record.romVersion = "1.20A";
    record.romDataSha256 = std::string(64, 'a');
    record.romDataBytes = 10000;
    record.bytesSent = 8192;
    record.status = Status::TransferFailed;
    record.state = "Step2Progress_RomSendingInterruption";
    record.alert = "Error_008";
    record.failedOperation = "sending the ROM data, 8192 of 10000 bytes sent: a bulk write failed";
    record.stageSeconds = {10.0, 2.5, std::nullopt};
    return record;
}

// Writes raw text past UpdateHistory to stand for what a crash or another writer leaves behind.
// Binary mode keeps the bytes as given, with no newline translation.
void appendText(const std::filesystem::path& file, const std::string& text) {
    std::ofstream out(file, std::ios::app | std::ios::binary);
    out << text;
}

// A record that sets only some fields must come back equal too, with the unset ones left at their
// defaults.
TEST(UpdateRecordLine, ARecordReadsBackAsItWasWritten) {
    UpdateRecord bare;
    bare.started = at(0ms);
    bare.ended = at(999ms);
    bare.state = "Step2Progress_Default";
    bare.alert = "Error_003";
    bare.status = static_cast<Status>(0x1234); // a status without a name travels too
    for (const UpdateRecord& record : {failedRecord(), bare}) {
        const std::string line = historyLine(record);
        SCOPED_TRACE(line);
        // The history holds one record per line, so a record's line must never contain a newline.
        EXPECT_EQ(line.find('\n'), std::string::npos);
        EXPECT_EQ(recordFromHistoryLine(line), record);
    }
}

// The fields appear under their own keys. 0x1101 is written as the decimal 4353, an unset version
// after the update as null, and the status both as its number and by its name.
TEST(UpdateRecordLine, TheLineCarriesTheFieldsByName) {
    const std::string line = historyLine(failedRecord());
    for (const char* part :
         {R"("started":"2026-12-11T02:31:02.502Z")", R"("ended":"2026-12-11T02:31:40.123Z")",
          R"("productId":4353)", R"("serialNumber":"VP000001")", R"("versionAfter":null)",
          R"("status":36879)", R"("statusName":"TransferFailed")", R"("alert":"Error_008")",
          R"("bytesSent":8192)", R"("stageSeconds":{"sending":2.5,"shift":10.0,"writing":null})"}) {
        EXPECT_NE(line.find(part), std::string::npos) << part << " in " << line;
    }
}

TEST(UpdateRecordLine, ALineThatIsNoRecordReadsAsNone) {
    std::string good = historyLine(failedRecord());
    // Copies the good line and swaps the first match of from for to. Each from must occur in the
    // line, or replace is handed npos and throws.
    const auto replaced = [&good](const std::string& from, const std::string& to) {
        std::string line = good;
        line.replace(line.find(from), from.size(), to);
        return line;
    };
    // Each case breaks a valid line in one way only, so each check on its own must turn the whole
    // line down.
    const struct {
        const char* name;
        std::string line;
    } cases[] = {
        {"empty", ""},
        {"not JSON", "status: ok"},
        {"an array", "[1,2]"},
        {"cut short", good.substr(0, good.size() / 2)},
        {"no start", replaced(R"("started":"2026-12-11T02:31:02.502Z",)", "")},
        {"a start that is no time", replaced("2026-12-11T02:31:02.502Z", "2026-13-11T02:31:02.502Z")},
        {"a start without its zone", replaced("2026-12-11T02:31:02.502Z", "2026-12-10T04:31:02.502+")},
        {"a number as text", replaced(R"("bytesSent":8192)", R"("bytesSent":"8192")")},
        {"a negative count", replaced(R"("bytesSent":8192)", R"("bytesSent":-1)")},
        {"a product ID above 32 bits", replaced(R"("productId":4353)", R"("productId":4294967296)")},
        {"a model that is no text", replaced(R"("printerModel":"Inkjet 500")", R"("printerModel":5)")},
        {"stage seconds that are no object", replaced(R"("stageSeconds":{)", R"("stageSeconds":[{)") + "]"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(recordFromHistoryLine(c.line), std::nullopt) << c.line;
    }
}

class UpdateHistoryFile : public ::testing::Test {
protected:
    testing::TempFolder folder;
    // The folders above the file don't exist yet, so the first append has to create them.
    std::filesystem::path file = folder.path() / "state" / "printer-firmware-updater" / "history.jsonl";
    UpdateHistory history{file};
};

TEST_F(UpdateHistoryFile, AMissingFileIsAnEmptyHistory) {
    // An absent file is no error: there are no records, no skipped lines, no torn line and an
    // empty error text.
    const HistoryReading reading = history.read();
    EXPECT_TRUE(reading.records.empty());
    EXPECT_EQ(reading.skippedLines, 0U);
    EXPECT_FALSE(reading.tornLastLine);
    EXPECT_EQ(reading.error, "");
}

TEST_F(UpdateHistoryFile, AppendsMakeTheFolderAndAddOneLineEach) {
    UpdateRecord second = failedRecord();
    second.status = Status::Success;
    ASSERT_EQ(history.append(failedRecord()), std::nullopt);
    ASSERT_EQ(history.append(second), std::nullopt);

    const HistoryReading reading = history.read();
    ASSERT_EQ(reading.records.size(), 2U);
    EXPECT_EQ(reading.records[0], failedRecord());
    EXPECT_EQ(reading.records[1], second);
    // Each append writes its line and a newline: two records, so two newline bytes beyond the two
    // lines.
    EXPECT_EQ(testing::readFile(file).size(),
              historyLine(failedRecord()).size() + historyLine(second).size() + 2);
    // The history is the user's own.
    struct stat status {};
    ASSERT_EQ(::stat(file.c_str(), &status), 0);
    // Only the owner can read or write the file (0600); group and others get no bits.
    EXPECT_EQ(status.st_mode & 0777U, 0600U);
}

TEST_F(UpdateHistoryFile, ALineCutShortByACrashIsPassedOverAndTheNextAppendStartsAfreshLine) {
    ASSERT_EQ(history.append(failedRecord()), std::nullopt);
    const std::string line = historyLine(failedRecord());
    // The first 40 characters of a record, with no newline, as a crash in mid-write leaves them.
    appendText(file, line.substr(0, 40));

    HistoryReading reading = history.read();
    EXPECT_EQ(reading.records.size(), 1U);
    // A last line with no newline counts as torn, not as skipped.
    EXPECT_TRUE(reading.tornLastLine);
    EXPECT_EQ(reading.skippedLines, 0U);

    // The append starts on a fresh line. The fragment then ends in a newline of its own, so it no
    // longer counts as torn but as one skipped line.
    ASSERT_EQ(history.append(failedRecord()), std::nullopt);
    reading = history.read();
    EXPECT_EQ(reading.records.size(), 2U);
    EXPECT_FALSE(reading.tornLastLine);
    EXPECT_EQ(reading.skippedLines, 1U) << "the cut line is a damaged line of its own now";
}

TEST_F(UpdateHistoryFile, DamagedAndEmptyLinesArePassedOver) {
    ASSERT_EQ(history.append(failedRecord()), std::nullopt);
    // The leading newline follows the record's own newline and so makes an empty line. Of the
    // three bad lines only two are skipped: the object without the other fields and the non-JSON.
    // The empty line is passed over without being counted.
    appendText(file, "\n{\"started\": 1}\nnot json\n");
    ASSERT_EQ(history.append(failedRecord()), std::nullopt);

    const HistoryReading reading = history.read();
    EXPECT_EQ(reading.records.size(), 2U);
    EXPECT_EQ(reading.skippedLines, 2U);
    EXPECT_FALSE(reading.tornLastLine);
}

TEST_F(UpdateHistoryFile, AFileThatCannotBeWrittenOrReadSaysWhy) {
    // A folder sitting at the file's path makes both opening for append and opening for reading
    // fail.
    std::filesystem::create_directories(file);
    const auto appended = history.append(failedRecord());
    ASSERT_TRUE(appended.has_value());
    // The error text names the file it could not write.
    EXPECT_NE(appended->find(file.string()), std::string::npos) << *appended;

    const HistoryReading reading = history.read();
    EXPECT_TRUE(reading.records.empty());
    EXPECT_NE(reading.error.find(file.string()), std::string::npos) << reading.error;
}

} // namespace
} // namespace tov
