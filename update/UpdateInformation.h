#pragma once

#include "link/Status.h"

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace tov {

class DeviceId;
class RomFile;
class PrinterLink;

// The keys of the information dictionary, compared as exact strings.
namespace InformationKey {
inline constexpr std::string_view SendReadUSB{"SendReadUSB"};     // the USB link of the update
inline constexpr std::string_view DeviceObject{"DeviceObject"};   // the device model
inline constexpr std::string_view RomObject{"RomObject"};         // the ROM model
inline constexpr std::string_view AppUpdateMode{"AppUpdateMode"}; // the application update mode
inline constexpr std::string_view UpdateMode{"UpdateMode"}; // ROM mode met at the shift: 1 sent, 4 flush mode
inline constexpr std::string_view ISZAVI{"ISZAVI"};         // present only when the XML command was sent
inline constexpr std::string_view ProductID{"ProductID"};   // product ID opened for the transfer
inline constexpr std::string_view Status{"ErrStat"};        // the error status of the stage
} // namespace InformationKey

// The information dictionary of one update: made by Start, handed from stage to stage (and
// between threads, one at a time) and finally to the end handler. Absent values are never
// entered. Numbers keep their value; the readers convert them the way the stages and the end
// handler read them, with 0 (or false) for an absent entry.
class UpdateInformation {
public:
    using Value = std::variant<std::shared_ptr<PrinterLink>, std::shared_ptr<DeviceId>,
                               std::shared_ptr<RomFile>, std::int64_t>;

    // Enters the value under the key, replacing an earlier one; a null object is not entered.
    void set(std::string_view key, Value value);
    void setBool(std::string_view key, bool value) { set(key, std::int64_t{value ? 1 : 0}); }
    void setErrStat(Status status) { set(InformationKey::Status, std::int64_t{toUInt(status)}); }

    [[nodiscard]] bool contains(std::string_view key) const;
    // The keys entered, in sorted order.
    [[nodiscard]] std::vector<std::string> keys() const;

    // The object under the key, or null when the entry is absent or holds something else.
    template <class T> [[nodiscard]] std::shared_ptr<T> object(std::string_view key) const {
        const auto entry = values_.find(key);
        if (entry == values_.end()) {
            return nullptr;
        }
        const auto* held = std::get_if<std::shared_ptr<T>>(&entry->second);
        return held != nullptr ? *held : nullptr;
    }
    [[nodiscard]] std::shared_ptr<PrinterLink> sendReadUSB() const;
    [[nodiscard]] std::shared_ptr<DeviceId> deviceObject() const;
    [[nodiscard]] std::shared_ptr<RomFile> romObject() const;

    // The number under the key, or nothing when the entry is absent or is no number.
    [[nodiscard]] std::optional<std::int64_t> number(std::string_view key) const;
    [[nodiscard]] bool boolValue(std::string_view key) const;
    [[nodiscard]] std::int32_t intValue(std::string_view key) const;
    [[nodiscard]] std::uint32_t unsignedIntValue(std::string_view key) const;
    [[nodiscard]] std::uint64_t unsignedLongValue(std::string_view key) const;

    // The error status, or nothing when none was entered.
    [[nodiscard]] std::optional<Status> errStat() const;

private:
    std::map<std::string, Value, std::less<>> values_;
};

} // namespace tov
