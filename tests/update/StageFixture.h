#pragma once

#include "ObservedProtocol.h"
#include "WizardFixture.h"
#include "update/UpdateInformation.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace tov {

class UpgradeS2ViewController;

// A value the page showed, with the clock time it was set or first seen.
struct BarValue {
    double value = 0.0;
    double seconds = 0.0;
};
struct StateSeen {
    std::string state;
    double seconds = 0.0;
};

// What a user saw of an update, and the dictionary that the stages handed to the end handler.
struct UpdateTranscript {
    std::vector<StateSeen> states;  // each change of the progress state, as first seen
    std::vector<BarValue> sendBar;  // every value set on the send bar
    std::vector<BarValue> writeBar; // every value set on the write bar
    std::shared_ptr<UpdateInformation> information;

    [[nodiscard]] std::vector<std::string> stateNames() const;
    // Clock time at which the state was first seen; none when it never was.
    [[nodiscard]] std::optional<double> timeOf(std::string_view state) const;
};

// The real wizard on the virtual bus and a fast clock, with a printer of ours running the update
// protocol, driven through the window's buttons.
class StageFixture : public WizardFixture {
protected:
    static constexpr std::uint16_t kProductID = 0x1101;
    static constexpr std::uint32_t kDataSize = 10000;
    // The printer's firmware is older than the ROM data's.
    static constexpr const char* kPrinterVersion = "1.10A";
    static constexpr const char* kRomVersion = "1.20A";

    struct PrinterSetup {
        std::uint16_t productID = kProductID;
        std::string version = kPrinterVersion;
        bool zavi = false; // its command sets name ZAVI: it takes the XML command
    };

    [[nodiscard]] std::filesystem::path romPath(const std::string& name) const;
    // A ROM data file of dataSize seeded bytes below the data folder.
    std::filesystem::path writeRom(const std::string& name, std::uint32_t productID = kProductID,
                                   const std::string& version = kRomVersion,
                                   std::uint32_t dataSize = kDataSize, std::uint32_t flushTime = 20);
    // SHA-256 of the ROM data that writeRom writes for that size.
    [[nodiscard]] static std::string romDataDigest(std::uint32_t dataSize);
    // Settings of a printer that takes the update: back in flush mode 10 s after the shift
    // command, expecting kDataSize bytes, writing for 30 s.
    [[nodiscard]] static FirmwareUpdateSettings updateSettings(std::uint32_t expectedRomBytes = kDataSize);

    // Plugs in a printer of ours running the update protocol.
    void attachUpdatingPrinter(FirmwareUpdateSettings settings, const PrinterSetup& setup);
    void attachUpdatingPrinter(FirmwareUpdateSettings settings = updateSettings()) {
        attachUpdatingPrinter(std::move(settings), PrinterSetup{});
    }

    // Starts the program and passes step 1.
    void passStepOne();
    // Presses Start and serves the window until an alert is on screen, recording what was shown;
    // eachPass runs after every pass.
    void runUpdate(const std::function<void()>& eachPass = {});
    // Serves the window until done() holds; fails the test when the clock runs past a generous
    // limit first.
    void serveUntil(const std::function<bool()>& done, const std::function<void()>& eachPass = {});

    // Nothing is held on the backend or by any printer: every link was closed.
    void expectNothingHeld() const;
    [[nodiscard]] UpgradeS2ViewController& page() const;
    [[nodiscard]] std::optional<std::string> state() const;
    [[nodiscard]] Status handedOverStatus() const;

    std::shared_ptr<VirtualPrinter> printer;
    std::shared_ptr<ObservedProtocol> protocol;
    UpdateTranscript seen;

private:
    void noteState();
};

} // namespace tov
