#pragma once

#include "sim/NameTable.h"
#include "tools/wizard-driver/DriverScenario.h"
#include "update/ProgressState.h"

#include <string_view>

namespace tov::driver {

// The names that scenario files and transcripts use.

inline constexpr NameTable<Press, 5> kPressNames{{
    {Press::Next, "next"},
    {Press::Back, "back"},
    {Press::Cancel, "cancel"},
    {Press::Quit, "quit"},
    {Press::Close, "close"},
}};

inline constexpr NameTable<RunEnd, 4> kRunEndNames{{
    {RunEnd::Terminated, "terminated"},
    {RunEnd::Idle, "idle"},
    {RunEnd::Stuck, "stuck"},
    {RunEnd::TimeLimit, "time-limit"},
}};

// Scenario files name the update's states by their texts.
inline constexpr NameTable<std::string_view, kProgressStateTexts.size()> kProgressStateNames = [] {
    NameTable<std::string_view, kProgressStateTexts.size()> names{};
    for (std::size_t index = 0; index < names.size(); ++index) {
        names[index] = {kProgressStateTexts[index].second, kProgressStateTexts[index].second};
    }
    return names;
}();

// The titles that may answer the Cancel confirmation.
inline constexpr std::string_view kConfirmButton = "Button_OK";
inline constexpr std::string_view kDeclineButton = "Button_Cancel";

} // namespace tov::driver
