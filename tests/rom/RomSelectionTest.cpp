/*
 * Tests how a data folder of ROM files is classified and which file is picked for a printer's
 * firmware version. Each case rebuilds the Data subfolder from FolderFile entries through make.
 * The fixture files it writes either pass the file check or are one byte short. isMultiRomData and
 * isMultiProductIDPrinter classify the folder, and romModelWithDeviceVersion picks a file by the
 * version's last character. scanDataFolder combines these into a start-up file, a packaging and a
 * selection with its reason.
 */
#include "rom/RomSelection.h"

#include "rom/DataFolderScan.h"
#include "support/RomFixtures.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

namespace tov {
namespace {

namespace fs = std::filesystem;

// A file of a data folder: its name, product ID and whether it passes the file check.
struct FolderFile {
    std::string name;
    // The same product ID that sampleHeader sets, so only entries that set another ID differ from
    // the fixture.
    std::uint32_t productID = 0x1101;
    // An invalid file is written one byte short, so its length disagrees with its header's data
    // size.
    bool valid = true;
};

class RomSelectionTest : public ::testing::Test {
protected:
    void make(const std::vector<FolderFile>& files) {
        // Removes and recreates the folder, so each case sees only its own files.
        fs::remove_all(data());
        fs::create_directories(data());
        for (const FolderFile& file : files) {
            RomHeader header = testing::sampleHeader();
            header.productID = file.productID;
            testing::Bytes bytes = testing::romFileBytes(header);
            if (!file.valid) {
                // Dropping the last data byte makes the file-length check fail.
                bytes.pop_back();
            }
            testing::writeFile(data() / file.name, bytes);
        }
    }

    std::string pathOf(const std::string& name) const { return (data() / name).string(); }
    // The folder the scans look at, a Data subfolder inside the temp folder.
    fs::path data() const { return folder_.path() / "Data"; }

    testing::TempFolder folder_;
};

TEST_F(RomSelectionTest, ThePackagingFollowsFromTheList) {
    const struct {
        const char* what;
        std::vector<FolderFile> files;
        bool multiRom;
        bool multiProductID;
        RomPackaging packaging;
    } cases[] = {
        {"no files", {}, false, false, RomPackaging::SingleRom},
        {"one file", {{"a.dat"}}, false, false, RomPackaging::SingleRom},
        {"one file for 0x10D6", {{"a.dat", 0x10D6}}, false, true, RomPackaging::MultiProductID},
        {"one file for 0x10E0", {{"a.dat", 0x10E0}}, false, true, RomPackaging::MultiProductID},
        {"one invalid file for 0x10D6",
         {{"a.dat", 0x10D6, false}},
         false,
         true,
         RomPackaging::MultiProductID},
        {"two files", {{"a.dat"}, {"b.dat"}}, true, false, RomPackaging::MultiRom},
        {"two files for 0x10D6", {{"a.dat", 0x10D6}, {"b.dat", 0x10D6}}, true, false, RomPackaging::MultiRom},
        {"a stray hidden file", {{"rom.dat"}, {".stray.dat"}}, true, false, RomPackaging::MultiRom},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        make(c.files);
        // Any second file counts as multi-ROM, even a hidden one such as .stray.dat.
        EXPECT_EQ(isMultiRomData(data()), c.multiRom);
        // A single file for 0x10D6 or 0x10E0 marks a multi-product-ID printer even when it fails
        // the check; two such files are multi-ROM instead.
        EXPECT_EQ(isMultiProductIDPrinter(data()), c.multiProductID);
        const DataFolderScanResult result = scanDataFolder(data(), std::nullopt);
        ASSERT_TRUE(result.scan.has_value());
        EXPECT_EQ(result.scan->packaging, c.packaging);
    }
    // A missing folder is neither multi-ROM nor multi-product-ID.
    EXPECT_FALSE(isMultiRomData(folder_.path() / "missing"));
    EXPECT_FALSE(isMultiProductIDPrinter(folder_.path() / "missing"));
}

TEST_F(RomSelectionTest, ThePrinterVersionPicksTheMatchingCheckedFile) {
    // The identifier is the last character of each base name: A, B (the invalid file) and c.
    const std::vector<FolderFile> files = {{"P-1.0A.dat"}, {"P-1.0B.dat", 0x1101, false}, {"P-1.0c.dat"}};
    const struct {
        std::optional<std::string> deviceVersion;
        std::optional<std::string> model;
    } cases[] = {
        {"2.00A", "P-1.0A.dat"}, {"2.00a", "P-1.0A.dat"}, {"0.9C", "P-1.0c.dat"},
        {"3.0B", std::nullopt}, // matches a file that fails the check
        {"3.0D", std::nullopt},  {"", std::nullopt},      {std::nullopt, std::nullopt},
    };
    make(files);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.deviceVersion.value_or("(none)"));
        const std::shared_ptr<RomFile> model = romModelWithDeviceVersion(data(), c.deviceVersion);
        if (c.model) {
            ASSERT_NE(model, nullptr);
            EXPECT_EQ(model->path(), pathOf(*c.model));
        } else {
            // A missing or empty device version selects nothing.
            EXPECT_EQ(model, nullptr);
        }
    }
}

TEST_F(RomSelectionTest, OneFileOffersNoChoiceByVersion) {
    make({{"P-A.dat"}});
    // The base name ends in A, matching "1.0A", but with a single file there is no choice to make.
    EXPECT_EQ(romModelWithDeviceVersion(data(), "1.0A"), nullptr);
}

TEST_F(RomSelectionTest, TheScanTellsTheStartupFileAndTheSelection) {
    const struct {
        const char* what;
        std::vector<FolderFile> files;
        std::optional<std::string> deviceVersion;
        bool startupValid;
        std::optional<std::string> selected;
        const char* reason;
    } cases[] = {
        {"single ROM: the start-up file for any version", {{"rom-X.dat"}}, "1.0Q", true, "rom-X.dat", ""},
        {"multi-product-ID", {{"rom.dat", 0x10E0}}, "1.0Q", true, "rom.dat", ""},
        {"multi-ROM match", {{"a-1.dat"}, {"b-2.dat"}}, "v2", true, "b-2.dat", ""},
        {"multi-ROM without match",
         {{"a-1.dat"}, {"b-2.dat"}},
         "v3",
         true,
         std::nullopt,
         "no file's base name ends in the version identifier \"3\""},
        {"multi-ROM with an invalid match",
         {{"a-1.dat"}, {"b-2.dat", 0x1101, false}},
         "v2",
         true,
         std::nullopt,
         nullptr},
        {"invalid start-up file",
         {{"a-1.dat", 0x1101, false}, {"b-2.dat"}},
         "v2",
         false,
         std::nullopt,
         "the start-up file fails the file check"},
        {"no files", {}, "v2", false, std::nullopt, "no ROM data files"},
        {"no device version", {{"a-1.dat"}, {"b-2.dat"}}, std::nullopt, true, std::nullopt, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        make(c.files);
        const DataFolderScanResult result = scanDataFolder(data(), c.deviceVersion);
        ASSERT_TRUE(result.scan.has_value());
        const DataFolderScan& scan = *result.scan;
        EXPECT_EQ(scan.files.size(), c.files.size());
        // Every non-empty folder names a start-up path, even when that file fails the check.
        EXPECT_EQ(scan.startupPath.has_value(), !c.files.empty());
        EXPECT_EQ(scan.startup.passed(), c.startupValid);
        // The expected selection is compared as a full path inside the Data folder.
        EXPECT_EQ(scan.selected, c.selected ? std::optional(pathOf(*c.selected)) : std::nullopt);
        if (c.reason != nullptr) {
            EXPECT_EQ(scan.selectionReason, c.reason);
        } else {
            // Where the matching file is invalid, the reason must name the failed length check.
            EXPECT_NE(scan.selectionReason.find("fails the file check: file length"), std::string::npos)
                << scan.selectionReason;
        }
    }
}

TEST_F(RomSelectionTest, TheScanOfAMissingFolderSaysWhy) {
    const DataFolderScanResult result = scanDataFolder(folder_.path() / "missing", "1.0");
    EXPECT_FALSE(result.scan.has_value());
    // A missing folder gives no scan but an error equal to ENOENT.
    EXPECT_EQ(result.error, std::make_error_code(std::errc::no_such_file_or_directory));
}

} // namespace
} // namespace tov
