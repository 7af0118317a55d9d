#pragma once

#include "sim/PrinterState.h"
#include "sim/scenario/ScenarioPlan.h"
#include "update/SystemVersion.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace tov::driver {

// What the driver does at a step: a button or quit request of the user, or a change to the
// world around the program (a printer plugged in, pulled out or taken by another program, a data
// file rewritten).
enum class Press : std::uint8_t {
    Next,   // the forward button, whatever its title (Next, Start, End)
    Back,   // the Back button
    Cancel, // the Cancel button
    Quit,   // the menu's Quit entry
    Close,  // the window's close button
};

struct PressAction {
    Press press = Press::Next;
    // The title of the button that answers the confirmation Cancel brings up; none: its default.
    std::optional<std::string> answer;
};
struct PlugAction {
    std::size_t printer = 0; // index into the scenario's printers
};
struct UnplugAction {
    std::size_t printer = 0;
};
// Another program takes hold of the printer's interface for good.
struct HoldAction {
    std::size_t printer = 0;
};
struct WriteFileAction {
    RomFilePlan file; // written into the data folder, replacing a file of that name
};
using StepAction = std::variant<PressAction, PlugAction, UnplugAction, HoldAction, WriteFileAction>;

// When a step may run: the wizard's step and the step-2 page's progress state, each when given.
struct StepCondition {
    std::optional<long> step;
    std::optional<std::string> state;
};

struct DriverStep {
    // None: once the wizard is idle (no alert, no update stage running).
    std::optional<StepCondition> at;
    // Seconds of the scenario's clock between the moment the condition holds and the action.
    double waitSeconds = 0.0;
    StepAction action;
};

// How a run ended.
enum class RunEnd : std::uint8_t {
    Terminated, // a quit request was granted
    Idle,       // the steps are done and the wizard is idle
    Stuck,      // the wizard is idle, but the next step's moment never comes
    TimeLimit,  // the scenario's clock passed the time limit
};

// What a printer must have received of the ROM data.
struct RomDataExpectation {
    enum class Kind : std::uint8_t {
        All,   // the whole region of the file in use, byte for byte
        None,  // nothing
        Part,  // some of the region's first bytes, not all of them
        Bytes, // exactly this many of the region's first bytes
    };
    Kind kind = Kind::All;
    std::uint64_t bytes = 0; // Kind::Bytes
};

struct PrinterExpectation {
    std::optional<std::vector<std::string>> received;
    std::optional<RomDataExpectation> romData;
    std::optional<PrinterState> state;
};

// The end a scenario expects; only what is given is checked.
struct Expectations {
    std::optional<RunEnd> end;
    std::optional<long> step;
    std::optional<std::string> state;
    // The key of the last alert shown; an inner none expects that no alert was shown.
    std::optional<std::optional<std::string>> lastAlert;
    std::optional<std::string> completion;
    std::optional<unsigned> beeps;
    // One per printer of the scenario, in its order, when given.
    std::optional<std::vector<PrinterExpectation>> printers;
};

// Where the wizard of a run finds its printers.
enum class UsbChoice : std::uint8_t {
    Virtual, // the scenario's virtual printers, in this process
    Libusb,  // the real USB stack; the scenario's printer is played outside the driver
};

// A scenario as the driver runs it: the printer and data sections, and the driver's own.
struct DriverScenario {
    // Far beyond any update: on a fast clock, real work (a sanitizer build, a loaded machine)
    // passes many seconds of the scenario's time.
    static constexpr double kDefaultTimeLimitSeconds = 36000.0;
    static constexpr SystemVersion kDefaultSystemVersion{6, 1, 0};

    ScenarioPlan plan;
    std::vector<DriverStep> steps;
    Expectations expect;
    double timeLimitSeconds = kDefaultTimeLimitSeconds;
    // The running system's version; none: it cannot be had.
    std::optional<SystemVersion> systemVersion = kDefaultSystemVersion;
    UsbChoice platform = UsbChoice::Virtual;

    // Whether the printer is plugged in when the run starts (not by a step).
    [[nodiscard]] bool pluggedAtStart(std::size_t printer) const;
};

} // namespace tov::driver
