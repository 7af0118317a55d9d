/*
 * Maps each SimStatus to its transcript name and back through one private table, so the two
 * directions cannot disagree.
 */
#include "sim/SimStatusNames.h"

#include "sim/NameTable.h"

namespace tov {

namespace {

// Every SimStatus enumerator appears exactly once, so each status has one name and each name
// belongs to one status.
constexpr NameTable<SimStatus, 8> kNames{{
    {SimStatus::Ok, "ok"},
    {SimStatus::Stall, "stall"},
    {SimStatus::Timeout, "timeout"},
    {SimStatus::NoDevice, "no-device"},
    {SimStatus::Busy, "busy"},
    {SimStatus::AccessDenied, "access-denied"},
    {SimStatus::InvalidArgument, "invalid-argument"},
    {SimStatus::Error, "error"},
}};

} // namespace

std::string_view simStatusName(SimStatus status) {
    return nameIn(kNames, status);
}

std::optional<SimStatus> simStatusNamed(std::string_view name) {
    return valueIn(kNames, name);
}

} // namespace tov
