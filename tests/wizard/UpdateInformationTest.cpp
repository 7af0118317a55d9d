/*
 * Checks the keyed store of update information. Setting an empty pointer neither adds nor replaces
 * an entry, and keys match only as exact strings. Objects come back only when asked for under
 * their own type. Numbers stored as 64-bit signed values are read back through bool, 32-bit and
 * unsigned readers with the usual conversions. The error status stays absent until set, is kept
 * under the Status key and is readable as a number.
 */
#include "update/UpdateInformation.h"

#include "rom/RomFile.h"

#include <gtest/gtest.h>

namespace tov {
namespace {

TEST(UpdateInformation, AbsentValuesAreNeverEntered) {
    UpdateInformation information;
    // Empty shared pointers are dropped on set, so both keys stay absent and romObject gives null.
    information.set(InformationKey::RomObject, std::shared_ptr<RomFile>());
    information.set(InformationKey::DeviceObject, std::shared_ptr<DeviceId>());
    EXPECT_FALSE(information.contains(InformationKey::RomObject));
    EXPECT_FALSE(information.contains(InformationKey::DeviceObject));
    EXPECT_EQ(information.romObject(), nullptr);

    const auto rom = std::make_shared<RomFile>();
    information.set(InformationKey::RomObject, rom);
    // An empty pointer does not erase the object already stored under the key.
    information.set(InformationKey::RomObject, std::shared_ptr<RomFile>());
    EXPECT_EQ(information.romObject(), rom);
}

TEST(UpdateInformation, KeysAreExactStrings) {
    UpdateInformation information;
    // Typed keys and plain strings name the same entries, and the match is sensitive to case and
    // spaces.
    information.setBool(InformationKey::ISZAVI, true);
    EXPECT_TRUE(information.contains("ISZAVI"));
    EXPECT_FALSE(information.contains("IsZAVI"));
    EXPECT_FALSE(information.contains("ISZAVI "));
    EXPECT_FALSE(information.boolValue("iszavi"));
}

TEST(UpdateInformation, ObjectsAreReadOnlyUnderTheirOwnType) {
    UpdateInformation information;
    const auto rom = std::make_shared<RomFile>();
    information.set(InformationKey::RomObject, rom);
    information.set(InformationKey::ProductID, std::int64_t{0x10D6});
    EXPECT_EQ(information.object<RomFile>(InformationKey::RomObject), rom);
    // Asking for the ROM entry as a DeviceId or as a number gives nothing, and so does asking for
    // a number entry as an object.
    EXPECT_EQ(information.object<DeviceId>(InformationKey::RomObject), nullptr);
    EXPECT_EQ(information.number(InformationKey::RomObject), std::nullopt);
    EXPECT_EQ(information.romObject(), rom);
    EXPECT_EQ(information.object<RomFile>(InformationKey::ProductID), nullptr);
}

// An absent key reads as zero from every reader, and any non-zero value reads as true. 0xFFFFFFFF
// read as int32 wraps to -1, and -1 read as unsigned 64-bit becomes 0xFFFFFFFFFFFFFFFF.
TEST(UpdateInformation, NumbersReadWithTheConversionsOfTheirReaders) {
    const struct {
        const char* what;
        std::optional<std::int64_t> stored;
        bool asBool;
        std::int32_t asInt;
        std::uint32_t asUnsignedInt;
        std::uint64_t asUnsignedLong;
    } rows[] = {
        {"absent", std::nullopt, false, 0, 0, 0},
        {"zero", 0, false, 0, 0, 0},
        {"one", 1, true, 1, 1, 1},
        {"flush mode", 4, true, 4, 4, 4},
        {"status", 0x9011, true, 0x9011, 0x9011, 0x9011},
        {"largest status", 0xFFFFFFFF, true, -1, 0xFFFFFFFF, 0xFFFFFFFF},
        {"negative", -1, true, -1, 0xFFFFFFFF, 0xFFFFFFFFFFFFFFFF},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        UpdateInformation information;
        if (row.stored) {
            information.set(InformationKey::UpdateMode, *row.stored);
        }
        EXPECT_EQ(information.contains(InformationKey::UpdateMode), row.stored.has_value());
        EXPECT_EQ(information.boolValue(InformationKey::UpdateMode), row.asBool);
        EXPECT_EQ(information.intValue(InformationKey::UpdateMode), row.asInt);
        EXPECT_EQ(information.unsignedIntValue(InformationKey::UpdateMode), row.asUnsignedInt);
        EXPECT_EQ(information.unsignedLongValue(InformationKey::UpdateMode), row.asUnsignedLong);
    }
}

TEST(UpdateInformation, TheErrorStatusIsAbsentUntilEntered) {
    UpdateInformation information;
    EXPECT_EQ(information.errStat(), std::nullopt);
    information.setErrStat(Status::Success);
    EXPECT_EQ(information.errStat(), Status::Success);
    information.setErrStat(Status::WriteStatusFailed);
    EXPECT_EQ(information.errStat(), Status::WriteStatusFailed);
    // WriteStatusFailed is kept under the Status key as the number 0x9011.
    EXPECT_EQ(information.unsignedLongValue(InformationKey::Status), 0x9011U);
    // A status outside the named values is kept as given, not rejected.
    information.setErrStat(static_cast<Status>(0xABCDU));
    EXPECT_EQ(information.errStat(), static_cast<Status>(0xABCDU));
}

} // namespace
} // namespace tov
