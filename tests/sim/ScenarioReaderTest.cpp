/*
 * Reads scenario JSON, from the example files or from inline text, and checks the plan that
 * readScenarioFile or readScenarioText returns, or the error it reports instead. The tests cover
 * key values of the example files, the defaults filled in for absent keys, the choice of expected
 * ROM size among several data files, and, for each kind of bad input, the exact message and the
 * line and column it points at. A file that cannot be opened gives an error without a position.
 */
#include "sim/scenario/ScenarioReader.h"

#include "tests/sim/support/JsonPrinting.h"

#include <functional>
#include <gtest/gtest.h>

namespace tov {
namespace {

// The macro TOV_SCENARIO_DIR names the folder of example scenario files.
const std::filesystem::path kScenarios = TOV_SCENARIO_DIR;

TEST(ScenarioReader, ReadsTheExampleScenarios) {
    // Each case pairs an example file with a lambda that checks the parts of its plan that file is
    // about.
    struct Case {
        const char* file;
        std::function<void(const ScenarioPlan&)> check;
    };
    const Case cases[] = {
        {"success-command-blocks.json",
         [](const ScenarioPlan& plan) {
             // An ASSERT inside the lambda returns only from the lambda, so the loop still goes on
             // to the next file.
             ASSERT_EQ(plan.printers.size(), 1U);
             const PrinterPlan& printer = plan.printers[0];
             EXPECT_EQ(printer.description.device.productID, 0x1101);
             EXPECT_EQ(printer.description.deviceId.commandSet, "IJL");
             EXPECT_EQ(printer.update.expectedRomBytes, 1048576U);
             EXPECT_DOUBLE_EQ(printer.update.returnAfterSeconds, 12.0);
             EXPECT_DOUBLE_EQ(printer.update.writeSeconds, 45.0);
             EXPECT_FALSE(printer.update.startInFlushMode);
         }},
        {"success-xml-command.json",
         [](const ScenarioPlan& plan) {
             EXPECT_EQ(plan.printers.at(0).description.deviceId.commandSet, "IJL,ZAVI");
             EXPECT_DOUBLE_EQ(plan.printers.at(0).update.bytesPerSecond, 2097152.0);
         }},
        {"already-in-flush-mode.json",
         [](const ScenarioPlan& plan) { EXPECT_TRUE(plan.printers.at(0).update.startInFlushMode); }},
        {"update-mode-2-product-ids.json",
         [](const ScenarioPlan& plan) {
             // The data file and the printer share product ID 0x10E0, while the printer comes back
             // from the shift as 0x10D6.
             EXPECT_EQ(plan.files.at(0).header.productID, 0x10E0U);
             EXPECT_EQ(plan.files.at(0).header.printerNames, (std::vector<std::string>{"IJ-500", "IJ-510"}));
             EXPECT_EQ(plan.printers.at(0).description.device.productID, 0x10E0);
             EXPECT_EQ(plan.printers.at(0).update.returnProductID, 0x10D6);
         }},
        {"unplugged-during-sending.json",
         [](const ScenarioPlan& plan) {
             const std::vector<ProtocolFault>& faults = plan.printers.at(0).update.faults;
             ASSERT_EQ(faults.size(), 1U);
             const auto* unplug = std::get_if<UnplugFault>(&faults[0]);
             ASSERT_NE(unplug, nullptr);
             // The unplug fault triggers on a count of ROM bytes; 409600 is where the loader test
             // expects the sending to stop.
             EXPECT_EQ(unplug->at.romBytes, 409600U);
         }},
        {"write-failure-mode-5.json",
         [](const ScenarioPlan& plan) {
             EXPECT_EQ(plan.printers.at(0).update.writeOutcome, WriteOutcome::Failed5);
             EXPECT_EQ(plan.files.at(0).header.flushTime, 40U);
         }},
    };
    // A missing or unreadable example fails with the reader's error text before its check runs.
    for (const Case& row : cases) {
        SCOPED_TRACE(row.file);
        const ScenarioReadResult result = readScenarioFile(kScenarios / row.file);
        ASSERT_TRUE(result.plan.has_value()) << result.error.text();
        row.check(*result.plan);
    }
}

TEST(ScenarioReader, EveryScenarioFileReads) {
    // Every entry of the scenario folder must read as a plan, so any example that does not parse
    // fails here under its own name.
    for (const auto& entry : std::filesystem::directory_iterator(kScenarios)) {
        SCOPED_TRACE(entry.path().filename().string());
        const ScenarioReadResult result = readScenarioFile(entry.path());
        EXPECT_TRUE(result.plan.has_value()) << result.error.text();
    }
}

TEST(ScenarioReader, FillsInDefaultsAndPassesOverOtherSections) {
    // Unknown top-level sections such as steps, expect and description are passed over, and most
    // printer and file keys are left out to show what fills them in.
    const ScenarioReadResult result = readScenarioText(R"({
        "steps": [{"press": "Next"}], "expect": {"alert": null}, "description": "x",
        "data": {"files": [{"name": "a/b.dat", "version": "1.0A", "productID": 4353, "size": 10}]},
        "printers": [
            {"productID": "0x1101"},
            {"productID": 4354, "name": "second", "deviceId": {"CMD": null, "STA": "30"},
             "heldByOtherClient": "forever", "update": {"romBytes": 7, "faults": [
                 {"kind": "busy", "when": {"after": "flush", "seconds": 2.5}},
                 {"kind": "bulk-out"},
                 {"kind": "device-id", "status": "stall", "when": {"romBytes": 100}},
                 {"kind": "status", "sta": "A0"}]}}
        ]})");
    ASSERT_TRUE(result.plan.has_value()) << result.error.text();
    const ScenarioPlan& plan = *result.plan;
    ASSERT_EQ(plan.files.size(), 1U);
    // A file without printerNames gets the single name IJ-100, and flushTime and seed default to
    // 0.
    EXPECT_EQ(plan.files[0].header.printerNames, std::vector<std::string>{"IJ-100"});
    EXPECT_EQ(plan.files[0].header.flushTime, 0U);
    EXPECT_EQ(plan.files[0].seed, 0U);
    ASSERT_EQ(plan.printers.size(), 2U);

    const PrinterPlan& first = plan.printers[0];
    // Unnamed printers are named by their 1-based place.
    EXPECT_EQ(first.name, "printer 1");
    // Without a deviceId section the printer takes the standard device ID for its product ID.
    EXPECT_EQ(first.description.deviceId.text(), PrinterDescription::standard(0x1101).deviceId.text());
    // heldByOtherClient defaults to 0.
    EXPECT_EQ(first.heldByOtherClient, 0U);
    EXPECT_EQ(first.update.expectedRomBytes, 10U); // the only data file
    // Without a shift section the printer returns from the shift in flush mode.
    EXPECT_EQ(first.update.shiftReturn, ShiftReturn::FlushMode);
    EXPECT_TRUE(first.update.faults.empty());

    const PrinterPlan& second = plan.printers[1];
    EXPECT_EQ(second.name, "second");
    // A null CMD leaves the command set unset rather than empty.
    EXPECT_EQ(second.description.deviceId.commandSet, std::nullopt);
    // Keys given in deviceId replace only their own fields, here STA.
    EXPECT_EQ(second.description.deviceId.status, "30");
    // "forever" reads as no count at all.
    EXPECT_EQ(second.heldByOtherClient, std::nullopt);
    // An explicit romBytes wins over the size of the only data file.
    EXPECT_EQ(second.update.expectedRomBytes, 7U);
    ASSERT_EQ(second.update.faults.size(), 4U);
    // Faults keep their order; std::get throws if a fault parsed as another kind, which fails the
    // test.
    const auto& busy = std::get<BusyFault>(second.update.faults[0]);
    EXPECT_EQ(busy.from.state, PrinterState::Flush);
    EXPECT_DOUBLE_EQ(busy.from.seconds, 2.5);
    // A busy fault without a duration has no forSeconds.
    EXPECT_EQ(busy.forSeconds, std::nullopt);
    // A bulk-out fault without a status defaults to Stall.
    EXPECT_EQ(std::get<BulkOutFault>(second.update.faults[1]).status, SimStatus::Stall);
    // A romBytes trigger sets from.romBytes instead of a state and seconds.
    EXPECT_EQ(std::get<DeviceIdFault>(second.update.faults[2]).from.romBytes, 100U);
    EXPECT_EQ(std::get<StatusFault>(second.update.faults[3]).status, "A0");
}

TEST(ScenarioReader, WithSeveralDataFilesAPrinterExpectsTheOneItNames) {
    // Two data files, so neither can serve as the default size.
    const std::string files = R"("data": {"files": [
        {"name": "a.dat", "version": "1.0A", "productID": 1, "size": 10},
        {"name": "b.dat", "version": "1.0B", "productID": 1, "size": 20}]})";
    const ScenarioReadResult unnamed = readScenarioText("{" + files + R"(, "printers": [{"productID": 1}]})");
    ASSERT_TRUE(unnamed.plan.has_value()) << unnamed.error.text();
    // With several files and no romDataOf, the expected ROM size stays unset.
    EXPECT_EQ(unnamed.plan->printers[0].update.expectedRomBytes, std::nullopt);
    const ScenarioReadResult named = readScenarioText(
        "{" + files + R"(, "printers": [{"productID": 1, "update": {"romDataOf": "b.dat"}}]})");
    ASSERT_TRUE(named.plan.has_value()) << named.error.text();
    // romDataOf picks b.dat, whose size is 20.
    EXPECT_EQ(named.plan->printers[0].update.expectedRomBytes, 20U);
}

TEST(ScenarioReader, RefusesTyposAndWrongValuesWithTheirPlace) {
    struct Case {
        const char* name;
        std::string text;
        std::size_t line;
        std::size_t column;
        std::string message;
    };
    const Case cases[] = {
        {"not JSON", "{\"printers\": [}", 1, 15, "expected a value, found character '}'"},
        {"not an object", "[]", 1, 1, "a scenario must be an object"},
        {"printers not a list", R"({"printers": {}})", 1, 14, "\"printers\" must be a list"},
        {"data not an object", R"({"data": []})", 1, 10, "the data section must be an object, not a list"},
        {"misspelt printer key", "{\"printers\": [{\"productID\": 1,\n  \"updat\": {}}]}", 2, 3,
         "unknown key \"updat\" in printer 1"},
        {"misspelt required key", R"({"printers": [{"productId": 1}]})", 1, 15,
         "printer 1 needs \"productID\""},
        {"misspelt shift key",
         R"({"printers": [{"productID": 1, "update": {"shift": {"returnAfterr": 5}}}]})", 1, 53,
         "unknown key \"returnAfterr\" in \"shift\" of printer 1"},
        {"misspelt data key", R"({"data": {"file": []}})", 1, 11, "unknown key \"file\" in the data section"},
        {"misspelt device ID key", R"({"printers": [{"productID": 1, "deviceId": {"MODEL": "x"}}]})", 1, 45,
         "unknown key \"MODEL\" in \"deviceId\" of printer 1"},
        {"a key that belongs to another fault kind",
         R"({"printers": [{"productID": 1, "update": {"faults": [{"kind": "unplug", "for": 3}]}}]})", 1, 73,
         "unknown key \"for\" in fault 1 of printer 1"},
        {"unknown fault kind",
         R"({"printers": [{"productID": 1, "update": {"faults": [{"kind": "unplugged"}]}}]})", 1, 63,
         "\"kind\" must be one of \"busy\", \"unplug\", \"bulk-out\", \"device-id\", \"status\""},
        {"a trigger of both kinds",
         R"({"printers": [{"productID": 1, "update": {"faults": [{"kind": "unplug", "when": {"romBytes": 1, "seconds": 2}}]}}]})",
         1, 81, "\"when\" takes either \"romBytes\" or \"after\" with \"seconds\", not both"},
        {"a trigger state that does not exist",
         R"({"printers": [{"productID": 1, "update": {"faults": [{"kind": "unplug", "when": {"after": "sending"}}]}}]})",
         1, 91,
         "\"after\" must be one of \"normal\", \"busy\", \"left-bus\", \"flush\", \"writing\", \"finished\", "
         "\"failed\""},
        {"a status fault without its STA",
         R"({"printers": [{"productID": 1, "update": {"faults": [{"kind": "status"}]}}]})", 1, 54,
         "fault 1 of printer 1 needs \"sta\""},
        {"a failure status a transfer cannot answer",
         R"({"printers": [{"productID": 1, "update": {"faults": [{"kind": "bulk-out", "status": "ok"}]}}]})",
         1, 85, "\"status\" must be one of \"stall\", \"timeout\", \"error\""},
        {"product ID too large", R"({"printers": [{"productID": 70000}]})", 1, 29,
         "\"productID\" must be a whole number from 0 to 65535 (or hex digits after \"0x\" in a text)"},
        {"product ID not hex", R"({"printers": [{"productID": "0x1G"}]})", 1, 29,
         "\"productID\" must be a whole number from 0 to 65535 (or hex digits after \"0x\" in a text)"},
        {"negative time", R"({"printers": [{"productID": 1, "update": {"writeTime": -1}}]})", 1, 56,
         "\"writeTime\" must be a number of 0 or more"},
        {"unknown write result", R"({"printers": [{"productID": 1, "update": {"writeResult": "failed-7"}}]})",
         1, 58, "\"writeResult\" must be one of \"finished\", \"failed-5\", \"failed-6\""},
        {"a file that is not in the data section",
         R"({"printers": [{"productID": 1, "update": {"romDataOf": "x.dat"}}]})", 1, 56,
         "\"romDataOf\" names no file of the data section: \"x.dat\""},
        {"a size and a file both",
         R"({"printers": [{"productID": 1, "update": {"romBytes": 1, "romDataOf": "x.dat"}}]})", 1, 71,
         "give either \"romBytes\" or \"romDataOf\", not both"},
        {"held some other way", R"({"printers": [{"productID": 1, "heldByOtherClient": "often"}]})", 1, 53,
         "\"heldByOtherClient\" (or \"forever\") must be a whole number from 0 to 4294967295 (or hex digits "
         "after "
         "\"0x\" in a text)"},
        {"raw reply not hex", R"({"printers": [{"productID": 1, "deviceIdReply": "00 1"}]})", 1, 49,
         "\"deviceIdReply\" must be pairs of hex digits, spaces allowed between them"},
        {"two interfaces with one number",
         R"({"printers": [{"productID": 1, "usb": {"interfaces": [{"number": 0, "alternateSettings": [{}]}, {"number": 0, "alternateSettings": [{}]}]}}]})",
         1, 97, "two interfaces of printer 1 have the same number"},
        {"an interface without settings",
         R"({"printers": [{"productID": 1, "usb": {"interfaces": [{"number": 0, "alternateSettings": []}]}}]})",
         1, 90, "\"alternateSettings\" needs at least one alternate setting"},
        {"unknown endpoint type",
         R"({"printers": [{"productID": 1, "usb": {"interfaces": [{"number": 0, "alternateSettings": [{"endpoints": [{"address": 1, "type": "bulky"}]}]}]}}]})",
         1, 129, "\"type\" must be one of \"bulk\", \"interrupt\", \"isochronous\", \"control\""},
        {"a file outside the data folder", R"({"data": {"files": [{"name": "../x.dat"}]}})", 1, 30,
         "\"name\" must be a relative path inside the data folder, without \".\" or \"..\""},
        {"an absolute file name", R"({"data": {"files": [{"name": "/x.dat"}]}})", 1, 30,
         "\"name\" must be a relative path inside the data folder, without \".\" or \"..\""},
        {"a file named twice",
         R"({"data": {"files": [{"name": "x.dat", "version": "1", "productID": 1, "size": 1}, {"name": "x.dat"}]}})",
         1, 92, "a data file named \"x.dat\" is listed twice"},
        {"an empty file",
         R"({"data": {"files": [{"name": "x.dat", "version": "1", "productID": 1, "size": 0}]}})", 1, 79,
         "\"size\" must be 1 or more"},
        {"a version too long for its slot",
         R"({"data": {"files": [{"name": "x.dat", "version": "1.0000000", "productID": 1, "size": 1}]}})", 1,
         21, "data file 1: version \"1.0000000\" is 9 bytes long; at most 8 fit"},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.name);
        const ScenarioReadResult result = readScenarioText(row.text);
        // Every case must give no plan at all, and both the message and the position must match
        // exactly.
        ASSERT_FALSE(result.plan.has_value());
        EXPECT_EQ(result.error.message, row.message);
        // The full formatted error is printed on a mismatch to show what the reader said.
        EXPECT_EQ(result.error.position, (JsonPosition{row.line, row.column})) << result.error.text();
    }
}

TEST(ScenarioReader, AFileThatCannotBeOpenedSaysSo) {
    // No file of this name exists in the scenario folder.
    const ScenarioReadResult result = readScenarioFile(kScenarios / "no-such-scenario.json");
    ASSERT_FALSE(result.plan.has_value());
    // A file that cannot be opened has no JSON position; only its name in the text says which file
    // failed.
    EXPECT_EQ(result.error.position, std::nullopt);
    EXPECT_NE(result.error.text().find("no-such-scenario.json"), std::string::npos);
}

} // namespace
} // namespace tov
