/*
 * Installs the program into temporary staging roots and compares the installed tree with
 * expectedTree for that prefix. Every expected path must be present with its entry, and nothing
 * else may be installed. The tests also run the installed command-line launcher to see it find the
 * Data folder beside the program. They decode each hicolor icon's PNG header and check that its
 * size matches the size in its folder name.
 */
#include "DesktopIdentity.h"
#include "PackagingSupport.h"

#include <QTemporaryDir>
#include <cstdint>
#include <filesystem>
#include <gtest/gtest.h>
#include <regex>

namespace tov::packaging {
namespace {

// Width and height from a PNG file's header.
std::pair<std::uint32_t, std::uint32_t> pngSize(const std::string& path) {
    // Anything shorter than the PNG signature plus the IHDR width and height, or without "PNG"
    // after the first byte, yields 0 x 0, which no size folder matches.
    const std::string bytes = fileText(path);
    if (bytes.size() < 24 || bytes.compare(1, 3, "PNG") != 0) {
        return {0, 0};
    }
    // Reads four bytes as a big-endian number: bytes 00 00 01 00 give 256.
    const auto number = [&bytes](std::size_t at) {
        std::uint32_t value = 0;
        for (std::size_t i = 0; i < 4; ++i) {
            value = (value << 8U) | static_cast<unsigned char>(bytes[at + i]);
        }
        return value;
    };
    return {number(16), number(20)};
}

TEST(InstalledTree, HoldsTheProgramWithItsLauncherRuleDesktopEntryMetadataAndIcons) {
    // The same check runs for each prefix in its own staging root, since expectedTree depends on
    // the prefix.
    for (const std::string prefix : {"/usr", "/usr/local", "/opt/printer-firmware-updater"}) {
        SCOPED_TRACE("prefix " + prefix);
        const QTemporaryDir staging;
        ASSERT_TRUE(staging.isValid());
        const std::string root = staging.path().toStdString();
        const CommandResult install = installInto(root, prefix);
        ASSERT_EQ(install.exitCode, 0) << install.err;

        const Tree installed = treeBelow(root);
        // This loop finds what is missing or different; the next one finds what is extra.
        for (const auto& [path, entry] : expectedTree(prefix)) {
            SCOPED_TRACE(path);
            const auto found = installed.find(path);
            ASSERT_NE(found, installed.end()) << "missing";
            EXPECT_EQ(found->second, entry);
        }
        const Tree expected = expectedTree(prefix);
        for (const auto& [path, entry] : installed) {
            EXPECT_TRUE(expected.contains(path))
                << "installed but not expected: " << path << " (" << entry << ")";
        }
        // The program's folder has no Data unless a build is given the firmware to ship.
        EXPECT_FALSE(std::filesystem::exists(root + prefix + "/lib/" + kProgramName + "/Data"));
        // The launcher on PATH reaches the program, so the program finds Data beside itself.
        EXPECT_EQ(std::filesystem::canonical(root + prefix + "/bin/" + kProgramName),
                  std::filesystem::canonical(root + prefix + "/lib/" + kProgramName + "/" + kProgramName));
    }
}

TEST(InstalledTree, TheCommandLineOnPathReadsTheDataFolderBesideTheProgram) {
    const QTemporaryDir staging;
    ASSERT_TRUE(staging.isValid());
    const std::string root = staging.path().toStdString();
    ASSERT_EQ(installInto(root, "/usr").exitCode, 0);
    const CommandResult check =
        run(QString::fromStdString(root + "/usr/bin/" + kProgramName + "-cli"), {QStringLiteral("check")});
    const std::string dataFolder = root + "/usr/lib/" + kProgramName + "/Data";
    // The line must start the output and the path must be followed by a space, so a longer path
    // with this one as its prefix does not pass.
    EXPECT_EQ(check.out.find("Data folder:     " + dataFolder + " "), 0U) << check.out << check.err;
    // The tree holds no firmware: the check stops there, before any printer is looked for.
    EXPECT_EQ(check.exitCode, 4) << check.err;
    EXPECT_EQ(check.err.find("Error_007 "), 0U) << check.err;
}

TEST(InstalledTree, EachIconRenderingHasTheSizeOfItsFolder) {
    const QTemporaryDir staging;
    ASSERT_TRUE(staging.isValid());
    const std::string root = staging.path().toStdString();
    ASSERT_EQ(installInto(root, "/usr").exitCode, 0);
    // Captures the width and height from a path such as "/icons/hicolor/48x48/apps/", so the PNG
    // can be compared with its folder.
    const std::regex sized(R"(/icons/hicolor/(\d+)x(\d+)/apps/)");
    int renderings = 0;
    for (const auto& [path, entry] : expectedTree("/usr")) {
        std::smatch match;
        if (!std::regex_search(path, match, sized)) {
            continue;
        }
        SCOPED_TRACE(path);
        ++renderings;
        const auto [width, height] = pngSize(root + path);
        EXPECT_EQ(std::to_string(width), match[1].str());
        EXPECT_EQ(std::to_string(height), match[2].str());
    }
    // Guards against the regex matching no path, which would let the loop pass while checking
    // nothing.
    EXPECT_GT(renderings, 0);
}

} // namespace
} // namespace tov::packaging
