#pragma once

#include <string_view>

// The progress states of the step-2 page, compared literally.
namespace tov::Step2Progress {

// Waiting for the user to start, or a failure before the transfer.
inline constexpr std::string_view Default{"Step2Progress_Default"};
// The printer is being switched into its update mode.
inline constexpr std::string_view Preparation{"Step2Progress_Preparation"};
// The ROM data is being sent.
inline constexpr std::string_view RomSending{"Step2Progress_RomSending"};
// The printer is writing the ROM data into its flash memory.
inline constexpr std::string_view RomWriting{"Step2Progress_RomWriting"};
// The transfer failed.
inline constexpr std::string_view RomSendingInterruption{"Step2Progress_RomSendingInterruption"};
// The write wait failed, or the printer could not be opened for the transfer.
inline constexpr std::string_view RomWritingInterruption{"Step2Progress_RomWritingInterruption"};
// The printer reported that writing has finished.
inline constexpr std::string_view RomSuccess{"Step2Progress_RomSuccess"};

} // namespace tov::Step2Progress
