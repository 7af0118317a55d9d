/*
 * Checks that applicationDataFolder gives an absolute folder named Data whose parent folder also
 * holds test_rom.
 */
#include "rom/ApplicationDataFolder.h"

#include <gtest/gtest.h>

namespace tov {
namespace {

TEST(ApplicationDataFolder, IsTheFolderDataBesideTheRunningProgram) {
    const std::optional<std::filesystem::path> folder = applicationDataFolder();
    ASSERT_TRUE(folder.has_value());
    EXPECT_EQ(folder->filename(), "Data");
    EXPECT_TRUE(folder->is_absolute());
    EXPECT_TRUE(std::filesystem::exists(folder->parent_path() / "test_rom"));
}

} // namespace
} // namespace tov
