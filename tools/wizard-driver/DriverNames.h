#pragma once

#include "sim/NameTable.h"
#include "tools/wizard-driver/DriverScenario.h"
#include "update/Step2Progress.h"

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

inline constexpr NameTable<std::string_view, 7> kProgressStateNames{{
    {Step2Progress::Default, Step2Progress::Default},
    {Step2Progress::Preparation, Step2Progress::Preparation},
    {Step2Progress::RomSending, Step2Progress::RomSending},
    {Step2Progress::RomWriting, Step2Progress::RomWriting},
    {Step2Progress::RomSendingInterruption, Step2Progress::RomSendingInterruption},
    {Step2Progress::RomWritingInterruption, Step2Progress::RomWritingInterruption},
    {Step2Progress::RomSuccess, Step2Progress::RomSuccess},
}};

// The titles that may answer the Cancel confirmation.
inline constexpr std::string_view kConfirmButton = "Button_OK";
inline constexpr std::string_view kDeclineButton = "Button_Cancel";

} // namespace tov::driver
