/*
 * Keeps the values of one update's information dictionary in a map sorted by key and reads them
 * back by kind. Numbers are stored as 64-bit integers and narrowed only when read, while the
 * object getters give null for an absent key or one holding another kind.
 */
#include "update/UpdateInformation.h"

namespace tov {

void UpdateInformation::set(std::string_view key, Value value) {
    // Every shared_ptr alternative is compared with nullptr; only the integer alternative is never
    // null, so a number 0 is still entered.
    const bool isNullObject = std::visit(
        [](const auto& held) {
            if constexpr (std::is_same_v<std::decay_t<decltype(held)>, std::int64_t>) {
                return false;
            } else {
                return held == nullptr;
            }
        },
        value);
    // Returning here leaves any earlier value under the key in place; a null object does not
    // remove it.
    if (isNullObject) {
        return;
    }
    values_.insert_or_assign(std::string(key), std::move(value));
}

bool UpdateInformation::contains(std::string_view key) const {
    // The transparent std::less<> comparator lets a string_view find a std::string key without
    // building a string.
    return values_.find(key) != values_.end();
}

std::vector<std::string> UpdateInformation::keys() const {
    std::vector<std::string> entered;
    entered.reserve(values_.size());
    for (const auto& [key, value] : values_) {
        entered.push_back(key);
    }
    return entered;
}

std::shared_ptr<PrinterLink> UpdateInformation::sendReadUSB() const {
    return object<PrinterLink>(InformationKey::SendReadUSB);
}

std::shared_ptr<DeviceId> UpdateInformation::deviceObject() const {
    return object<DeviceId>(InformationKey::DeviceObject);
}

std::shared_ptr<RomFile> UpdateInformation::romObject() const {
    return object<RomFile>(InformationKey::RomObject);
}

std::optional<std::int64_t> UpdateInformation::number(std::string_view key) const {
    const auto entry = values_.find(key);
    if (entry == values_.end()) {
        return std::nullopt;
    }
    const auto* held = std::get_if<std::int64_t>(&entry->second);
    // An entry that holds an object reads as nothing, so the converting readers give 0 for it.
    return held != nullptr ? std::optional<std::int64_t>(*held) : std::nullopt;
}

bool UpdateInformation::boolValue(std::string_view key) const {
    return number(key).value_or(0) != 0;
}

std::int32_t UpdateInformation::intValue(std::string_view key) const {
    // The cast wraps values outside 32 bits rather than clamping them: 4294967296 reads as 0.
    return static_cast<std::int32_t>(number(key).value_or(0));
}

std::uint32_t UpdateInformation::unsignedIntValue(std::string_view key) const {
    // A negative number wraps to a large unsigned value: -1 reads as 4294967295.
    return static_cast<std::uint32_t>(number(key).value_or(0));
}

std::uint64_t UpdateInformation::unsignedLongValue(std::string_view key) const {
    return static_cast<std::uint64_t>(number(key).value_or(0));
}

std::optional<Status> UpdateInformation::errStat() const {
    const auto value = number(InformationKey::Status);
    if (!value) {
        return std::nullopt;
    }
    // The number is narrowed to 32 bits before the cast to Status.
    return static_cast<Status>(static_cast<std::uint32_t>(*value));
}

} // namespace tov
