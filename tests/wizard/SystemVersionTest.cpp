/*
 * Checks the system version rule. A version is supported when it is at or above the oldest one,
 * compared number by number, and an unknown version is not. Kernel release strings are read into
 * three numbers: a missing patch is taken as zero and anything after the third number is ignored.
 * Text that does not start with major.minor digits yields no version. The running kernel must
 * itself pass the rule.
 */
#include "update/SystemVersion.h"

#include <gtest/gtest.h>
#include <string>

namespace tov {
namespace {

TEST(SystemVersion, AcceptsTheOldestSupportedVersionAndLater) {
    // The rule with the oldest version 10.6.8 and its neighbours.
    const SystemVersion oldest{10, 6, 8};
    const struct {
        std::optional<SystemVersion> version;
        bool supported;
    } rows[] = {
        {SystemVersion{10, 6, 8}, true},    {SystemVersion{10, 6, 9}, true},
        {SystemVersion{10, 6, 7}, false},   {SystemVersion{10, 6, 0}, false},
        {SystemVersion{10, 5, 8}, false},   {SystemVersion{10, 5, 99}, false},
        {SystemVersion{10, 7, 0}, true},    {SystemVersion{10, 15, 7}, true},
        {SystemVersion{11, 0, 0}, true},    {SystemVersion{9, 9, 9}, false},
        {SystemVersion{-1, 20, 20}, false}, {std::nullopt, false},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.version
                         ? std::to_string(row.version->major) + "." + std::to_string(row.version->minor) +
                               "." + std::to_string(row.version->patch)
                         : std::string("unknown"));
        EXPECT_EQ(isSupportedSystemVersion(row.version, oldest), row.supported);
    }
}

TEST(SystemVersion, ReadsKernelReleases) {
    // A suffix after the third number, even a fourth number, is dropped. A trailing dot, a lone
    // number or a non-digit part rejects the whole string.
    const struct {
        const char* release;
        std::optional<SystemVersion> version;
    } rows[] = {
        {"6.1.0-18-amd64", SystemVersion{6, 1, 0}},
        {"2.6.32", SystemVersion{2, 6, 32}},
        {"5.15.133.1-microsoft-standard-WSL2", SystemVersion{5, 15, 133}},
        {"4.19", SystemVersion{4, 19, 0}},
        {"6.8.0+rpt-rpi-v8", SystemVersion{6, 8, 0}},
        {"3.10.0-1160.el7.x86_64", SystemVersion{3, 10, 0}},
        {"", std::nullopt},
        {"6", std::nullopt},
        {"6.", std::nullopt},
        {"6.x.1", std::nullopt},
        {"6.1.", std::nullopt},
        {"linux-6.1", std::nullopt},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.release);
        const auto version = parseKernelRelease(row.release);
        ASSERT_EQ(version.has_value(), row.version.has_value());
        if (version) {
            EXPECT_EQ(version->major, row.version->major);
            EXPECT_EQ(version->minor, row.version->minor);
            EXPECT_EQ(version->patch, row.version->patch);
        }
    }
}

TEST(SystemVersion, TheOldestLinuxIsTheOneOurUsbLibrarySupports) {
    // 2.6.32 is the boundary of kOldestSupportedSystem: it passes and 2.6.31 does not.
    EXPECT_TRUE(isSupportedSystemVersion(SystemVersion{2, 6, 32}, kOldestSupportedSystem));
    EXPECT_FALSE(isSupportedSystemVersion(SystemVersion{2, 6, 31}, kOldestSupportedSystem));
    // The machine running the tests must have a kernel new enough to pass, with a release string
    // that can be read.
    EXPECT_TRUE(isSupportedSystemVersion(runningKernelVersion(), kOldestSupportedSystem));
}

} // namespace
} // namespace tov
