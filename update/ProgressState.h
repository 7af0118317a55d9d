#pragma once

#include <array>
#include <cstdint>
#include <string_view>
#include <utility>

namespace tov {

// Where an update stands. The texts of the states are fixed: transcripts and tests show them.
enum class ProgressState : std::uint8_t {
    Default,                // waiting for Start, or the mode shift failed
    Preparation,            // the printer is being switched into its update mode
    RomSending,             // the ROM data is being sent
    RomWriting,             // the printer writes the ROM data into its flash memory
    RomSendingInterruption, // the transfer failed
    RomWritingInterruption, // the write wait failed, or the printer could not be opened for the transfer
    RomSuccess,             // the printer reported that writing has finished
};

// The fixed text of each state.
inline constexpr std::array<std::pair<ProgressState, std::string_view>, 7> kProgressStateTexts{{
    {ProgressState::Default, "Step2Progress_Default"},
    {ProgressState::Preparation, "Step2Progress_Preparation"},
    {ProgressState::RomSending, "Step2Progress_RomSending"},
    {ProgressState::RomWriting, "Step2Progress_RomWriting"},
    {ProgressState::RomSendingInterruption, "Step2Progress_RomSendingInterruption"},
    {ProgressState::RomWritingInterruption, "Step2Progress_RomWritingInterruption"},
    {ProgressState::RomSuccess, "Step2Progress_RomSuccess"},
}};

[[nodiscard]] constexpr std::string_view progressStateText(ProgressState state) {
    for (const auto& [entry, text] : kProgressStateTexts) {
        if (entry == state) {
            return text;
        }
    }
    return kProgressStateTexts.front().second;
}

// Whether the printer is being changed: switched into its update mode, sent the ROM data or
// writing them. A printer left in the middle of one of these may not start again, so the
// program neither ends nor lets the computer sleep, and the update cannot be cancelled.
[[nodiscard]] constexpr bool isChangingPrinter(ProgressState state) {
    return state == ProgressState::Preparation || state == ProgressState::RomSending ||
           state == ProgressState::RomWriting;
}

} // namespace tov
