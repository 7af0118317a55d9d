/*
 * End-to-end tests that run the built romtool binary as a child process and compare its exit
 * status, standard output and standard error exactly. Before each test the fixture builds a fresh
 * tree of ROM data files in a temporary folder. The tree holds a good file, one a byte short, one
 * with a huge printer count, one with unusual names, a nested data folder and a file whose name is
 * not UTF-8. Expected texts write "@" for that folder and go through expand before comparing.
 * Status 0 means success, 1 a file or I/O failure, and 2 a usage error.
 */
#include "ProcessRun.h"
#include "support/RomFixtures.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

namespace tov {
namespace {

namespace fs = std::filesystem;

// Runs the built romtool. "@" in an argument or an expected text stands for the test's folder.
class RomtoolTest : public ::testing::Test {
protected:
    // Each test gets its own folder, so a file made in one test, such as image.bin, is absent in
    // the others.
    void SetUp() override {
        fs::create_directories(folder_.path() / "scratch");
        fs::create_directories(folder_.path() / "out");
        testing::writeRomFixture(folder_.path() / "files/good.dat", testing::sampleHeader());
        // Dropping the last byte leaves 131 bytes, against information size 68 plus data size 64 =
        // 132, and check reports that mismatch.
        testing::Bytes shortFile = testing::romFileBytes(testing::sampleHeader());
        shortFile.pop_back();
        testing::writeFile(folder_.path() / "files/short.dat", shortFile);
        testing::writeFile(folder_.path() / "Bad/only.dat", shortFile);
        testing::Bytes hugeCount = testing::romFileBytes(testing::sampleHeader());
        // The info output below shows this field as the printer count, 4294967295. The expected
        // information size, 36 + 32 × 4294967295, then no longer matches the stored 68.
        testing::putUInt32(hugeCount, 12, 0xFFFFFFFF);
        testing::writeFile(folder_.path() / "Huge/count.dat", hugeCount);
        RomHeader oddNames = testing::sampleHeader(2);
        // Four names, holding a tab, quotes with a backslash, control bytes and two-byte UTF-8,
        // give an information size of 36 + 32 × 4 = 164 and exercise JSON escaping.
        oddNames.printerNames = {"Tab\there", "Say \"hi\" \\o/", "\x01\x1f",
                                 "\xC3\x9Cnic\xC3\xB6"
                                 "de"};
        // The version identifier is the last character of the version, here the newline; a stored
        // flush time of 0 is reported as 150 s used.
        oddNames.version = "1.0\n";
        oddNames.flushTime = 0;
        oddNames.isPD = true;
        oddNames.productID = 0x10D6;
        testing::writeRomFixture(folder_.path() / "files/odd.dat", oddNames);
        // One file at the top and one in a subfolder make scan walk into subfolders and report
        // multi-ROM packaging.
        testing::writeRomFixture(folder_.path() / "Data/P-1.0A.dat", testing::sampleHeader());
        testing::writeRomFixture(folder_.path() / "Data/sub/P-1.0B.dat", testing::sampleHeader());
        // A file name that is not UTF-8: a cut sequence of two bytes.
        testing::writeRomFixture(folder_.path() / "Odd/x\xE2\x82.dat", testing::sampleHeader());
    }

    // Replaces every @ with the folder path. The search resumes after the inserted text, so an @
    // inside the path itself is not expanded again. For a folder /t/x@y, "@/a" becomes "/t/x@y/a"
    // and the loop stops.
    std::string expand(std::string text) const {
        for (std::size_t at = text.find('@'); at != std::string::npos; at = text.find('@', at)) {
            text.replace(at, 1, folder_.path().string());
            at += folder_.path().string().size();
        }
        return text;
    }

    // ROMTOOL_PATH comes from the build. Every run shares the one scratch folder, so runs must not
    // overlap.
    testing::ProcessRun run(const std::vector<std::string>& arguments) const {
        std::vector<std::string> expanded;
        for (const std::string& argument : arguments) {
            expanded.push_back(expand(argument));
        }
        return testing::runProcess(ROMTOOL_PATH, expanded, folder_.path() / "scratch");
    }

    // Lists every entry of the out folder, so a failing make must leave nothing there at all.
    std::vector<std::string> outFolder() const {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(folder_.path() / "out")) {
            names.push_back(entry.path().filename().string());
        }
        return names;
    }

    testing::TempFolder folder_;
};

struct RunCase {
    std::vector<std::string> arguments;
    int status;
    const char* out; // exact
    const char* err; // exact
};

// check goes on after a failing file and exits 1 if any file fails. info exits 0 even for a file
// that fails the check and reports the failure in its output, but exits 1 when it cannot open the
// file. Options may follow operands. scan compares the device version's last character with the
// end of each base name regardless of case, so "2.0b" selects P-1.0B. It exits 1 when nothing
// matches or the start-up file fails; without --device-version it selects nothing and still
// succeeds.
TEST_F(RomtoolTest, CommandsPrintTheirResultsAndExitWithTheirStatus) {
    const RunCase cases[] = {
        {{"check", "@/files/good.dat"}, 0, "@/files/good.dat: OK\n", ""},
        {{"check", "@/files/short.dat", "@/files/good.dat"},
         1,
         "@/files/short.dat: file length 131 differs from information size + data size = 132\n"
         "@/files/good.dat: OK\n",
         ""},
        {{"check", "@/files/missing.dat"},
         1,
         "",
         "romtool: @/files/missing.dat: cannot open the file: No such file or directory\n"},
        {{"check", "@/files"}, 1, "", "romtool: @/files: read error at offset 0: Is a directory\n"},
        {{"check"}, 2, "", "romtool: check: no file given\n"},
        {{"check", "--json", "@/files/good.dat"}, 2, "", "romtool: check: unknown option --json\n"},
        {{"info", "--json", "@/files/good.dat"},
         0,
         R"({"path":"@/files/good.dat","magic":9365,"informationSize":68,"dataSize":64,"printerCount":1,)"
         R"("printerNames":["Test Printer"],"version":"1.00A","versionIdentifier":"A","pd":false,)"
         R"("flushTimeStored":40,"flushTime":40,"productId":4353,"valid":true,"reason":null})"
         "\n",
         ""},
        {{"info", "--json", "@/files/odd.dat"},
         0,
         R"({"path":"@/files/odd.dat","magic":9365,"informationSize":164,"dataSize":2,"printerCount":4,)"
         R"("printerNames":["Tab\there","Say \"hi\" \\o/","\u0001\u001f","Ünicöde"],"version":"1.0\n",)"
         R"("versionIdentifier":"\n","pd":true,"flushTimeStored":0,"flushTime":150,"productId":4310,)"
         R"("valid":true,"reason":null})"
         "\n",
         ""},
        {{"info", "@/files/short.dat"},
         0,
         "path: @/files/short.dat\n"
         "magic number: 0x2495\n"
         "information size: 68\n"
         "data size: 64\n"
         "printer count: 1\n"
         "printer names: \"Test Printer\"\n"
         "version: \"1.00A\" (version identifier \"A\")\n"
         "PD flag: false\n"
         "flush time: 40 s stored, 40 s used\n"
         "product ID: 0x1101\n"
         "check: failed: file length 131 differs from information size + data size = 132\n",
         ""},
        // The name slots of a count that doesn't fit are not walked.
        {{"info", "--json", "@/Huge/count.dat"},
         0,
         R"({"path":"@/Huge/count.dat","magic":9365,"informationSize":68,"dataSize":64,"printerCount":4294967295,)"
         R"("printerNames":null,"version":"","versionIdentifier":null,"pd":false,"flushTimeStored":0,)"
         R"("flushTime":150,"productId":0,"valid":false,)"
         R"("reason":"information size 68 differs from 36 + 32 x 4294967295 printers = 137438953476"})"
         "\n",
         ""},
        {{"info", "@/files/missing.dat", "--json"},
         1,
         "",
         "romtool: @/files/missing.dat: cannot open the file: No such file or directory\n"},
        {{"scan", "@/Data"},
         0,
         "files:\n"
         "  @/Data/P-1.0A.dat\n"
         "  @/Data/sub/P-1.0B.dat\n"
         "packaging: multi-ROM\n"
         "startup: @/Data/P-1.0A.dat (OK)\n",
         ""},
        {{"scan", "@/Data", "--device-version", "2.0b"},
         0,
         "files:\n"
         "  @/Data/P-1.0A.dat\n"
         "  @/Data/sub/P-1.0B.dat\n"
         "packaging: multi-ROM\n"
         "startup: @/Data/P-1.0A.dat (OK)\n"
         "selected: @/Data/sub/P-1.0B.dat\n",
         ""},
        {{"scan", "--json", "@/Data", "--device-version=2.0C"},
         1,
         R"({"files":["@/Data/P-1.0A.dat","@/Data/sub/P-1.0B.dat"],"packaging":"multi-ROM",)"
         R"("startup":{"path":"@/Data/P-1.0A.dat","valid":true,"reason":null},"selected":null,)"
         R"("reason":"no file's base name ends in the version identifier \"C\""})"
         "\n",
         ""},
        {{"scan", "@/files", "--json"},
         0,
         R"({"files":["@/files/good.dat","@/files/odd.dat","@/files/short.dat"],"packaging":"multi-ROM",)"
         R"("startup":{"path":"@/files/good.dat","valid":true,"reason":null},"selected":null,"reason":null})"
         "\n",
         ""},
        {{"scan", "@/Bad", "--device-version", "1.0A"},
         1,
         "files:\n"
         "  @/Bad/only.dat\n"
         "packaging: single-ROM\n"
         "startup: @/Bad/only.dat (fails the check: file length 131 differs from information size + data "
         "size = "
         "132)\n"
         "selected: none (the start-up file fails the file check)\n",
         ""},
        // Each byte that is not UTF-8 becomes U+FFFD.
        {{"scan", "--json", "@/Odd"},
         0,
         R"({"files":["@/Odd/x)"
         "\xEF\xBF\xBD\xEF\xBF\xBD"
         R"(.dat"],"packaging":"single-ROM","startup":{"path":"@/Odd/x)"
         "\xEF\xBF\xBD\xEF\xBF\xBD"
         R"(.dat","valid":true,"reason":null},"selected":null,"reason":null})"
         "\n",
         ""},
        {{"scan", "@/nothing"}, 1, "", "romtool: cannot list @/nothing: No such file or directory\n"},
        {{"scan"}, 2, "", "romtool: scan: give exactly one data folder\n"},
        {{"frobnicate"}, 2, "", "romtool: unknown command frobnicate (see romtool --help)\n"},
    };
    for (const RunCase& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.arguments));
        const testing::ProcessRun result = run(c.arguments);
        EXPECT_EQ(result.status, c.status);
        EXPECT_EQ(result.out, expand(c.out));
        EXPECT_EQ(result.err, expand(c.err));
    }
}

// Help goes to standard output with status 0. A missing command prints the same text to standard
// error with status 2. rfind at position 0 tests that the output starts with the usage line.
TEST_F(RomtoolTest, HelpGoesToStandardOutputAndAMissingCommandIsAUsageError) {
    const testing::ProcessRun help = run({"--help"});
    EXPECT_EQ(help.status, 0);
    EXPECT_EQ(help.out.rfind("Usage: romtool", 0), 0U);
    const testing::ProcessRun none = run({});
    EXPECT_EQ(none.status, 2);
    EXPECT_EQ(none.err, help.out);
}

// Running the same make twice, with --seed 9 fixing the generated data, must give identical bytes.
// Two names make the information size 36 + 32 × 2 = 100. The identifier is "0", the last character
// of 2.10, and 0x10E0 reads back as 4320.
TEST_F(RomtoolTest, MakeWritesAValidDeterministicFile) {
    const std::vector<std::string> make = {
        "make",   "--out",  "@/out/a.dat", "--version", "2.10",        "--product-id",
        "0x10E0", "--name", "Printer One", "--name",    "Printer Two", "--flush-time",
        "75",     "--pd",   "--size",      "70000",     "--seed",      "9"};
    const testing::ProcessRun first = run(make);
    ASSERT_EQ(first.status, 0) << first.err;
    EXPECT_EQ(first.out, expand("wrote @/out/a.dat\n"));
    const testing::Bytes firstBytes = testing::readFile(folder_.path() / "out/a.dat");
    // The second run overwrites the first file, so equal bytes show that the output depends only
    // on the arguments.
    ASSERT_EQ(run(make).status, 0);
    EXPECT_EQ(testing::readFile(folder_.path() / "out/a.dat"), firstBytes);

    const testing::ProcessRun info = run({"info", "--json", "@/out/a.dat"});
    EXPECT_EQ(info.out,
              expand(R"({"path":"@/out/a.dat","magic":9365,"informationSize":100,"dataSize":70000,)"
                     R"("printerCount":2,"printerNames":["Printer One","Printer Two"],"version":"2.10",)"
                     R"("versionIdentifier":"0","pd":true,"flushTimeStored":75,"flushTime":75,)"
                     R"("productId":4320,"valid":true,"reason":null})"
                     "\n"));
}

TEST_F(RomtoolTest, MakeCopiesDataFromAFile) {
    testing::writeFile(folder_.path() / "image.bin", {9, 8, 7, 6, 5});
    const testing::ProcessRun result = run(
        {"make", "--out", "@/out/b.dat", "--version", "1", "--product-id", "4353", "--data", "@/image.bin"});
    ASSERT_EQ(result.status, 0) << result.err;
    const testing::Bytes bytes = testing::readFile(folder_.path() / "out/b.dat");
    // Even with no --name, the file holds 68 bytes of information before the data. That gives 68 +
    // 5 = 73 bytes in all, with the copied image starting at offset 68.
    ASSERT_EQ(bytes.size(), 73U);
    EXPECT_EQ(testing::Bytes(bytes.begin() + 68, bytes.end()), (testing::Bytes{9, 8, 7, 6, 5}));
    EXPECT_EQ(run({"check", "@/out/b.dat"}).status, 0);
}

TEST_F(RomtoolTest, MakeRefusesBadInputWithOneLineAndWritesNothing) {
    // base already gives --out and --product-id, so each row adds only the rest, and a second
    // --product-id counts as repeated.
    const std::vector<std::string> base = {"make", "--out", "@/out/x.dat", "--product-id", "0x1101"};
    // Usage errors exit 2 and faults reading --data exit 1. In every case stderr holds one line,
    // stdout is empty and the out folder stays empty. The either-or check of --data and --size
    // comes before the file is opened: @/image.bin does not exist in this test, yet the message is
    // about the choice. --size must lie in 1 to 4294967295, --version may be at most 8 bytes and a
    // printer name at most 32.
    const struct {
        std::vector<std::string> more;
        int status;
        const char* err;
    } cases[] = {
        {{"--version", "123456789", "--size", "10"},
         2,
         "romtool: make: version \"123456789\" is 9 bytes long; at most 8 fit\n"},
        {{"--version", "1", "--name", std::string(33, 'n'), "--size", "10"},
         2,
         "romtool: make: printer name 1 \"nnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnn\" is 33 bytes long; at most 32 "
         "fit\n"},
        {{"--version", "1", "--size", "0"},
         2,
         "romtool: make: --size: 0 is out of range (1 to 4294967295)\n"},
        {{"--version", "1", "--size", "4294967296"},
         2,
         "romtool: make: --size: 4294967296 is out of range (1 to 4294967295)\n"},
        {{"--version", "1", "--size", "12k"}, 2, "romtool: make: --size: \"12k\" is not a number\n"},
        {{"--version", "1", "--size", "1", "--flush-time", "-1"},
         2,
         "romtool: make: --flush-time: \"-1\" is not a number\n"},
        {{"--version", "1", "--size", "1", "--product-id", "2"},
         2,
         "romtool: make: --product-id is given twice\n"},
        {{"--version", "1"}, 2, "romtool: make: give either --data FILE or --size N\n"},
        {{"--version", "1", "--size", "5", "--data", "@/image.bin"},
         2,
         "romtool: make: give either --data FILE or --size N\n"},
        {{"--size", "5"}, 2, "romtool: make: --version is required\n"},
        {{"--version", "1", "--data", "@/missing.bin"},
         1,
         "romtool: make: cannot open @/missing.bin: No such file or directory\n"},
        {{"--version", "1", "--data", "@/files"}, 1, "romtool: make: cannot read @/files: Is a directory\n"},
    };
    for (const auto& c : cases) {
        std::vector<std::string> arguments = base;
        arguments.insert(arguments.end(), c.more.begin(), c.more.end());
        SCOPED_TRACE(::testing::PrintToString(arguments));
        const testing::ProcessRun result = run(arguments);
        EXPECT_EQ(result.status, c.status);
        EXPECT_EQ(result.err, expand(c.err));
        EXPECT_EQ(result.out, "");
        EXPECT_TRUE(outFolder().empty());
    }
    // When the folder named in --out does not exist, make fails with status 1 while creating its
    // output.
    const testing::ProcessRun noFolder =
        run({"make", "--out", "@/none/x.dat", "--version", "1", "--product-id", "1", "--size", "1"});
    EXPECT_EQ(noFolder.status, 1);
    EXPECT_EQ(noFolder.err,
              expand("romtool: make: cannot create a file beside @/none/x.dat: No such file or directory\n"));
}

} // namespace
} // namespace tov
