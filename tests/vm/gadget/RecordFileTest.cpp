/*
 * Checks that a FirmwareUpdateRecord written by recordJson and replaceFile reads back unchanged
 * through driver::readPrinterRecordFile, with the product ID carried beside it. It also checks
 * that truncated, incomplete or invalid files, and a missing one, are refused with an error text.
 * Each test uses one temporary file named after the run's random seed, and TearDown removes it.
 */
#include "RecordFile.h"

#include "tools/wizard-driver/PrinterRecordFile.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>

namespace tov::gadget {
namespace {

class RecordFileTest : public ::testing::Test {
protected:
    void TearDown() override { std::filesystem::remove(path_); }

    // The random seed keeps runs that use different seeds from sharing a file.
    std::filesystem::path path_ =
        std::filesystem::temp_directory_path() /
        ("record-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + ".json");
};

// What the printer program writes is what the driver reads back, texts with quotes included.
TEST_F(RecordFileTest, TheDriverReadsBackWhatThePrinterProgramWrote) {
    FirmwareUpdateRecord record;
    // Covers an ignored entry with its reason, an unrecognised one with its first bytes over three
    // transfers, and ordinary ones.
    record.received = {{.seconds = 1.5,
                        .name = "block1",
                        .size = 83,
                        .transfers = 1,
                        .firstBytes = "",
                        .ignoredBecause = ""},
                       {.seconds = 2.25,
                        .name = "block2",
                        .size = 35,
                        .transfers = 1,
                        .firstBytes = "",
                        .ignoredBecause = "busy"},
                       {.seconds = 3.0,
                        .name = ReceivedData::kUnrecognised,
                        .size = 9000,
                        .transfers = 3,
                        .firstBytes = "1b 5b 4b",
                        .ignoredBecause = ""}};
    record.romBytes = 1048576;
    record.romDigest = "5bc3146930b4831f7e6d5cd538919e3c5da964702131de80bd84b915eb3f8626";
    record.states = {{0.0, PrinterState::Normal},  {4.0, PrinterState::LeftBus},
                     {14.0, PrinterState::Flush},  {20.0, PrinterState::Writing},
                     {50.0, PrinterState::Failed}, {51.0, PrinterState::Unplugged}};
    // A quote and a tab in the text must be escaped on writing and restored on reading.
    record.faults = {{12.5, "status \"90\"\tnow"}};
    // The product ID is not part of the record and is written next to it, here 0x10D6.
    ASSERT_TRUE(replaceFile(path_, recordJson(record, 0x10D6)));

    std::string error;
    const auto played = driver::readPrinterRecordFile(path_, error);
    ASSERT_TRUE(played) << error;
    EXPECT_EQ(played->productID, 0x10D6);
    const FirmwareUpdateRecord* read = &played->record;
    ASSERT_EQ(read->received.size(), record.received.size());
    for (std::size_t i = 0; i < record.received.size(); ++i) {
        SCOPED_TRACE(i);
        // Seconds pass through decimal text, so they are compared as doubles to within a few units
        // in the last place.
        EXPECT_DOUBLE_EQ(read->received[i].seconds, record.received[i].seconds);
        EXPECT_EQ(read->received[i].name, record.received[i].name);
        EXPECT_EQ(read->received[i].size, record.received[i].size);
        EXPECT_EQ(read->received[i].transfers, record.received[i].transfers);
        EXPECT_EQ(read->received[i].firstBytes, record.received[i].firstBytes);
        EXPECT_EQ(read->received[i].ignoredBecause, record.received[i].ignoredBecause);
    }
    EXPECT_EQ(read->romBytes, record.romBytes);
    EXPECT_EQ(read->romDigest, record.romDigest);
    ASSERT_EQ(read->states.size(), record.states.size());
    for (std::size_t i = 0; i < record.states.size(); ++i) {
        EXPECT_EQ(read->states[i].state, record.states[i].state);
        EXPECT_DOUBLE_EQ(read->states[i].seconds, record.states[i].seconds);
    }
    ASSERT_EQ(read->faults.size(), 1U);
    EXPECT_EQ(read->faults[0].what, record.faults[0].what);
}

TEST_F(RecordFileTest, AFileThatIsNoRecordIsRefusedWithAReason) {
    struct Case {
        const char* name;
        const char* text;
    };
    // The second case has every key but "faults". The third adds "faults" but drops "productID"
    // and gives a state name that isn't known.
    const Case cases[] = {
        {"half a file", "{\"received\": ["},
        {"a key missing",
         "{\"productID\": 1, \"received\": [], \"romBytes\": 0, \"romDigest\": \"\", \"states\": []}"},
        {"an unknown state", "{\"received\": [], \"romBytes\": 0, \"romDigest\": \"\", \"states\": "
                             "[{\"seconds\": 0, \"state\": \"asleep\"}], "
                             "\"faults\": []}"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The temporary stream is flushed and closed at the end of this statement, before the file
        // is read.
        std::ofstream(path_) << c.text;
        std::string error;
        EXPECT_FALSE(driver::readPrinterRecordFile(path_, error));
        EXPECT_FALSE(error.empty());
    }
    // Removing the file makes the last check a read of a path that doesn't exist.
    std::filesystem::remove(path_);
    std::string error;
    EXPECT_FALSE(driver::readPrinterRecordFile(path_, error)) << "a missing file";
}

} // namespace
} // namespace tov::gadget
