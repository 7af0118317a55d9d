/*
 * Tests listing ROM data files below a data folder. It covers which names count as .dat files, the
 * byte order of the list, how links and cycles are walked, and what a folder that cannot be listed
 * gives. It also covers how a path's extension, base name and version identifier are found and
 * used to pick a file. Files are made empty with touch under Data inside a temporary folder.
 * listed turns the returned absolute paths back into paths relative to Data so they can be
 * compared.
 */
#include "rom/RomFileList.h"

#include "rom/RomReader.h"
#include "support/RomFixtures.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

namespace tov {
namespace {

namespace fs = std::filesystem;

class RomFileListTest : public ::testing::Test {
protected:
    // Makes an empty file at a path relative to the data folder.
    void touch(const std::string& relative) { testing::writeFile(data() / relative, {}); }

    // The listed paths relative to the data folder.
    std::vector<std::string> listed() {
        // romFilePaths gives no value when the folder cannot be listed. Every caller of listed
        // expects a list, and value_or keeps the loop running after a failed expectation.
        const std::optional<std::vector<std::string>> paths = romFilePaths(data());
        EXPECT_TRUE(paths.has_value());
        std::vector<std::string> relative;
        for (const std::string& path : paths.value_or(std::vector<std::string>{})) {
            const std::string prefix = data().string() + "/";
            // rfind from position 0 only tests for the prefix, so each listed path must start with
            // the data folder and a slash.
            EXPECT_EQ(path.rfind(prefix, 0), 0U) << path;
            relative.push_back(path.substr(prefix.size()));
        }
        return relative;
    }

    fs::path data() const { return folder_.path() / "Data"; }

    testing::TempFolder folder_;
};

// Only names ending in lower-case .dat count, so Z.DAT, y.Dat, dat, x.dat.bak and the folder
// folder.dat are left out. Byte order puts '.' before upper case and upper case before lower case.
// It also puts '-' (0x2D) before '.' (0x2E) and '.' before '/', hence a-b.dat, then a.dat, then
// a/x.dat.
TEST_F(RomFileListTest, ListsDatFilesAtAnyDepthInByteOrderOfTheirRelativePaths) {
    for (const char* file :
         {"b.dat", "B.dat", "a.dat", "a/x.dat", "a-b.dat", ".hidden.dat", "sub/deeper/z.dat", "Z.DAT",
          "y.Dat", "notes.txt", "dat", "x.dat.bak", "trailing.", "sub/.dat"}) {
        touch(file);
    }
    fs::create_directories(data() / "folder.dat");
    EXPECT_EQ(listed(), (std::vector<std::string>{".hidden.dat", "B.dat", "a-b.dat", "a.dat", "a/x.dat",
                                                  "b.dat", "sub/.dat", "sub/deeper/z.dat"}));
}

TEST_F(RomFileListTest, AnEmptyFolderGivesAnEmptyList) {
    fs::create_directories(data());
    EXPECT_EQ(listed(), std::vector<std::string>{});
    // With nothing listed there is no startup path either.
    EXPECT_EQ(startupRomPath(data()), std::nullopt);
}

TEST_F(RomFileListTest, AFolderThatCannotBeListedGivesNone) {
    // Writes plain-file beside Data, in the temporary folder itself, to give a path that is not a
    // folder.
    touch("../plain-file");
    const struct {
        fs::path folder;
        std::errc error;
    } cases[] = {
        {folder_.path() / "missing", std::errc::no_such_file_or_directory},
        {folder_.path() / "plain-file", std::errc::not_a_directory},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.folder);
        const RomFileListing listing = listRomFiles(c.folder);
        EXPECT_EQ(listing.paths, std::nullopt);
        // listRomFiles reports why the listing failed, while romFilePaths and startupRomPath just
        // give no value.
        EXPECT_EQ(listing.error, std::make_error_code(c.error));
        EXPECT_EQ(romFilePaths(c.folder), std::nullopt);
        EXPECT_EQ(startupRomPath(c.folder), std::nullopt);
    }
}

// sub/up and loop lead back to Data, and ext and ext2 lead to the same outside folder, yet each
// folder is walked once. c.dat shows only as ext/c.dat, the first of the two links in order, and
// nothing repeats under loop or sub/up. Links to files are listed under their own names, even a
// broken one such as broken.dat.
TEST_F(RomFileListTest, SymbolicLinksAreFollowedAndEveryFolderIsWalkedOnce) {
    touch("a.dat");
    touch("sub/b.dat");
    testing::writeFile(folder_.path() / "elsewhere/c.dat", {});
    fs::create_directory_symlink("..", data() / "sub/up");         // cycle back to Data
    fs::create_directory_symlink(data(), data() / "loop");         // cycle to Data by absolute path
    fs::create_directory_symlink("../elsewhere", data() / "ext");  // a folder outside
    fs::create_directory_symlink("../elsewhere", data() / "ext2"); // the same folder again
    fs::create_symlink("a.dat", data() / "link.dat");
    fs::create_symlink("missing", data() / "broken.dat");
    EXPECT_EQ(listed(),
              (std::vector<std::string>{"a.dat", "broken.dat", "ext/c.dat", "link.dat", "sub/b.dat"}));
}

TEST_F(RomFileListTest, TheDataFolderMayBeALinkAndMayEndInASlash) {
    touch("a.dat");
    fs::create_directory_symlink(data(), folder_.path() / "Linked");
    // The path is kept as given, link included; only the trailing slash is dropped.
    for (const std::string& folder : {(folder_.path() / "Linked").string(), data().string() + "/"}) {
        SCOPED_TRACE(folder);
        const auto paths = romFilePaths(folder);
        ASSERT_TRUE(paths.has_value());
        const std::string withoutSlash = folder.back() == '/' ? folder.substr(0, folder.size() - 1) : folder;
        EXPECT_EQ(*paths, std::vector<std::string>{withoutSlash + "/a.dat"});
    }
}

// The identifier is the last character of the base name: a two-byte UTF-8 sequence stays whole, a
// lone 0xFF byte is taken by itself, and an empty base name gives none. Only the last component
// counts, so the dot in /d.dir gives no extension.
TEST(RomFileNames, ExtensionAndBaseNameComeFromTheLastComponent) {
    const struct {
        const char* path;
        const char* extension;
        const char* base;
        std::optional<std::string> identifier;
    } cases[] = {
        {"/d/Printer-1.20A.dat", "dat", "Printer-1.20A", "A"},
        {"/d/a.b.dat", "dat", "a.b", "b"},
        {"/d/.dat", "dat", "", std::nullopt},
        {"/d/x.", "", "x", "x"},
        {"/d/noext", "", "noext", "t"},
        {"/d.dir/file", "", "file", "e"},
        {"/d/v\xC3\xA9.dat", "dat", "v\xC3\xA9", "\xC3\xA9"},
        {"/d/v\xFF.dat", "dat", "v\xFF", "\xFF"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(fileExtension(c.path), c.extension);
        EXPECT_EQ(fileBaseName(c.path), c.base);
        EXPECT_EQ(versionIdentifierOfPath(c.path), c.identifier);
    }
}

// A single file never matches. Among several files, the first in byte order of relative path wins,
// so a-c.dat beats m-C.dat and z/x-C.dat.
TEST_F(RomFileListTest, RomPathWithIdentifierTakesTheFirstMatchIgnoringCase) {
    const struct {
        const char* what;
        std::vector<std::string> files;
        const char* identifier;
        std::optional<std::string> expected;
    } cases[] = {
        {"one file never matches", {"Printer-A.dat"}, "A", std::nullopt},
        {"lower-case identifier, upper-case name", {"P-1.0A.dat", "P-1.0B.dat"}, "b", "P-1.0B.dat"},
        {"upper-case identifier, lower-case name", {"p-a.dat", "p-b.dat"}, "B", "p-b.dat"},
        {"first in order wins", {"z/x-C.dat", "m-C.dat", "a-c.dat"}, "c", "a-c.dat"},
        {"no match", {"a-1.dat", "a-2.dat"}, "3", std::nullopt},
        {"an empty base name is passed over", {".dat", "x-t.dat"}, "t", "x-t.dat"},
        {"a hidden file counts", {".stray-5.dat", "rom-5.dat"}, "5", ".stray-5.dat"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Clears Data so that each case lists only its own files.
        fs::remove_all(data());
        fs::create_directories(data());
        for (const std::string& file : c.files) {
            touch(file);
        }
        const std::optional<std::string> path = romPathForIdentifier(data(), c.identifier);
        if (c.expected) {
            EXPECT_EQ(path, (data() / *c.expected).string());
        } else {
            EXPECT_EQ(path, std::nullopt);
        }
    }
}

} // namespace
} // namespace tov
