/*
 * Turns the text of a driver scenario into a DriverScenario. The JSON is parsed once. The scenario
 * library reads its printer and data sections into a plan, then readDocument reads the driver's
 * own keys from the same root and checks names and counts against that plan. Every key is asked
 * for through JsonObjectReader, so finish() can reject any key nobody asked for. Failures are
 * JsonReadError exceptions thrown deep in the small readers and caught once in readDriverScenario,
 * where they become a position and a message in the result. readDriverScenarioFile only adds
 * reading the file through Qt.
 */
#include "tools/wizard-driver/DriverScenarioReader.h"

#include "sim/scenario/JsonFieldReader.h"
#include "tools/wizard-driver/DriverNames.h"

#include <QFile>
#include <algorithm>
#include <limits>

namespace tov::driver {

namespace {

// Highest wizard step a scenario may name, since the wizard's steps run from 1 to 3.
constexpr std::uint64_t kLastStep = 3;

// Values "expect.end" accepts: only the two ways a run ends by itself, so a time limit or a stuck
// run can never be expected.
constexpr NameTable<RunEnd, 2> kExpectedEnds{{
    {RunEnd::Terminated, "terminated"},
    {RunEnd::Idle, "idle"},
}};
// Values of "platform": the virtual bus, where the driver plays the printers, or libusb, where the
// printers are real.
constexpr NameTable<UsbChoice, 2> kPlatforms{{
    {UsbChoice::Virtual, "virtual"},
    {UsbChoice::Libusb, "libusb"},
}};
// Button titles an "answer" may give. Each maps to itself, so the table only limits which strings
// pass.
constexpr NameTable<std::string_view, 2> kAnswers{{
    {kConfirmButton, kConfirmButton},
    {kDeclineButton, kDeclineButton},
}};

std::string quoted(std::string_view key) {
    return "\"" + std::string(key) + "\"";
}

// Calls read only when the key is in the object. Asking for the key is what lets the object's
// finish() accept it.
template <class Read> void ifPresent(JsonObjectReader& object, std::string_view key, Read read) {
    if (const Json* value = object.optional(key)) {
        read(*value);
    }
}

long readStepNumber(const Json& value) {
    // readUnsigned bounds the number by kLastStep and zero is refused below, so a step is 1, 2 or
    // 3. The same reader serves "at.step" and "expect.step", and the cast to long cannot overflow.
    const std::uint64_t step = readUnsigned(value, kLastStep, quoted("step"));
    if (step == 0) {
        failAt(value, "\"step\" must be 1, 2 or 3");
    }
    return static_cast<long>(step);
}

std::string readProgressState(const Json& value) {
    // The name is checked against kProgressStateNames but kept as text, because conditions and
    // expectations compare it with the state text the wizard shows.
    return std::string(readName(value, kProgressStateNames, quoted("state")));
}

// The printer of the scenario with this name.
std::size_t readPrinterName(const Json& value, const ScenarioPlan& plan, std::string_view key) {
    // Returns the index of the printer in the plan; steps store this index rather than the name.
    const std::string name = readText(value, quoted(key));
    std::optional<std::size_t> found;
    for (std::size_t index = 0; index < plan.printers.size(); ++index) {
        if (plan.printers[index].name == name) {
            // Every printer is scanned, so a second printer with the same name fails instead of
            // the first match winning.
            if (found) {
                failAt(value, "more than one printer is named \"" + name + "\"");
            }
            found = index;
        }
    }
    // An unknown name fails at the value, so the error points at the step's own key.
    if (!found) {
        failAt(value, "no printer of the printers section is named \"" + name + "\"");
    }
    return *found;
}

// A data file entry, read by the data section's own reader.
RomFilePlan readFileEntry(const Json& entry) {
    try {
        // The data section's reader knows nothing of steps, so its message gets a "writeFile"
        // prefix. The same exception object is rethrown, so its position is kept.
        return readDataFileEntry(entry);
    } catch (JsonReadError& failure) {
        failure.message = "\"writeFile\": " + failure.message;
        throw;
    }
}

StepCondition readCondition(const Json& value) {
    // Both parts of "at" must hold at once for the step to run, and a part left out always holds.
    JsonObjectReader at(value, quoted("at"));
    StepCondition condition;
    ifPresent(at, "step", [&](const Json& step) { condition.step = readStepNumber(step); });
    ifPresent(at, "state", [&](const Json& state) { condition.state = readProgressState(state); });
    at.finish();
    // An "at" with neither part would hold at any moment, so it needs at least one.
    if (!condition.step && !condition.state) {
        failAt(value, "\"at\" needs \"step\" or \"state\"");
    }
    return condition;
}

// One action key of a step.
StepAction readAction(JsonObjectReader& step, const Json& value, const ScenarioPlan& plan) {
    // Every action key is looked up, not just the first one found, so a step with two actions
    // fails instead of keeping one of them.
    std::vector<StepAction> actions;
    ifPresent(step, "press", [&](const Json& press) {
        // The answer stays empty here; readStep fills it in once it sees an "answer" key.
        actions.emplace_back(PressAction{readName(press, kPressNames, quoted("press")), std::nullopt});
    });
    ifPresent(step, "plug", [&](const Json& name) {
        actions.emplace_back(PlugAction{readPrinterName(name, plan, "plug")});
    });
    ifPresent(step, "unplug", [&](const Json& name) {
        actions.emplace_back(UnplugAction{readPrinterName(name, plan, "unplug")});
    });
    ifPresent(step, "hold", [&](const Json& name) {
        actions.emplace_back(HoldAction{readPrinterName(name, plan, "hold")});
    });
    ifPresent(step, "writeFile",
              [&](const Json& entry) { actions.emplace_back(WriteFileAction{readFileEntry(entry)}); });
    // Zero keys and two or more keys both fail. With exactly one, front() is that action.
    if (actions.size() != 1) {
        failAt(value,
               "a step needs exactly one of \"press\", \"plug\", \"unplug\", \"hold\" and \"writeFile\"");
    }
    return actions.front();
}

DriverStep readStep(const Json& value, std::size_t number, const ScenarioPlan& plan) {
    // A bare string such as "next" is short for a press with no condition and no wait. No other
    // action has a short form.
    if (value.is_string()) {
        return {std::nullopt, 0.0, PressAction{readName(value, kPressNames, "a step"), std::nullopt}};
    }
    // Steps are numbered from 1 in messages.
    JsonObjectReader object(value, "step " + std::to_string(number));
    DriverStep step;
    // The action is read before "answer", because the answer needs to know whether this is a
    // cancel press.
    step.action = readAction(object, value, plan);
    ifPresent(object, "at", [&](const Json& at) { step.at = readCondition(at); });
    ifPresent(object, "wait",
              [&](const Json& wait) { step.waitSeconds = readSeconds(wait, quoted("wait")); });
    ifPresent(object, "answer", [&](const Json& answer) {
        auto* press = std::get_if<PressAction>(&step.action);
        // An answer picks a button on the confirmation alert that a cancel press brings up, so it
        // only fits a cancel press. failAt does not return, so press is non-null on the next line.
        if (press == nullptr || press->press != Press::Cancel) {
            failAt(answer, "\"answer\" belongs to a step that presses \"cancel\"");
        }
        press->answer = std::string(readName(answer, kAnswers, quoted("answer")));
    });
    // Rejects any key of the step object that none of the reads above asked for.
    object.finish();
    return step;
}

// A printer is plugged in by one step at most, and pulled out or held only while it is plugged in.
void checkPlugOrder(const std::vector<DriverStep>& steps, const Json& values,
                    const DriverScenario& scenario) {
    // plugged tracks whether each printer is in at the current step. everPlugged tracks whether it
    // has ever been in. Both start from the printers plugged in at the start.
    std::vector<bool> plugged(scenario.plan.printers.size());
    std::vector<bool> everPlugged(plugged.size());
    for (std::size_t index = 0; index < plugged.size(); ++index) {
        plugged[index] = everPlugged[index] = scenario.pluggedAtStart(index);
    }
    for (std::size_t index = 0; index < steps.size(); ++index) {
        if (const auto* plug = std::get_if<PlugAction>(&steps[index].action)) {
            // A printer plugged in at the start already counts, so a plug step for it fails. It
            // stays counted after an unplug, so it can never be plugged back.
            if (everPlugged[plug->printer]) {
                failAt(values[index], "a printer is plugged in once at most");
            }
            plugged[plug->printer] = everPlugged[plug->printer] = true;
        } else if (const auto* unplug = std::get_if<UnplugAction>(&steps[index].action)) {
            // The check uses the state after all earlier steps. For example, a printer that is not
            // in at the start, with steps plug, unplug, hold, fails at the hold.
            if (!plugged[unplug->printer]) {
                failAt(values[index], "this printer is not plugged in at this step");
            }
            plugged[unplug->printer] = false;
        } else if (const auto* hold = std::get_if<HoldAction>(&steps[index].action)) {
            if (!plugged[hold->printer]) {
                failAt(values[index], "this printer is not plugged in at this step");
            }
        }
    }
}

RomDataExpectation readRomData(const Json& value) {
    // The three words are tested first. Any other string then fails the is_number test.
    if (value == "all") {
        return {RomDataExpectation::Kind::All, 0};
    }
    if (value == "none") {
        return {RomDataExpectation::Kind::None, 0};
    }
    if (value == "part") {
        return {RomDataExpectation::Kind::Part, 0};
    }
    if (!value.is_number()) {
        failAt(value, "\"romData\" must be \"all\", \"none\", \"part\" or a number of bytes");
    }
    // Any unsigned 64-bit count is allowed. A count of 0 still needs a file to compare with,
    // unlike "none" (see romDataHolds).
    return {RomDataExpectation::Kind::Bytes,
            readUnsigned(value, std::numeric_limits<std::uint64_t>::max(), quoted("romData"))};
}

PrinterExpectation readPrinterExpectation(const Json& value, std::size_t number) {
    JsonObjectReader object(value, "printer expectation " + std::to_string(number));
    PrinterExpectation expectation;
    // The list in the order the printer got it, later compared as a whole with the report's list.
    ifPresent(object, "received", [&](const Json& list) {
        std::vector<std::string> received;
        for (const Json& item : readList(list, quoted("received"))) {
            received.push_back(readText(item, "a received item"));
        }
        expectation.received = std::move(received);
    });
    ifPresent(object, "romData",
              [&](const Json& romData) { expectation.romData = readRomData(romData); });
    ifPresent(object, "state", [&](const Json& state) {
        expectation.state = readName(state, kPrinterStateNames, quoted("state"));
    });
    object.finish();
    return expectation;
}

Expectations readExpectations(const Json& value, const ScenarioPlan& plan) {
    JsonObjectReader object(value, quoted("expect"));
    Expectations expect;
    ifPresent(object, "end",
              [&](const Json& end) { expect.end = readName(end, kExpectedEnds, quoted("end")); });
    ifPresent(object, "step", [&](const Json& step) { expect.step = readStepNumber(step); });
    ifPresent(object, "state", [&](const Json& state) { expect.state = readProgressState(state); });
    ifPresent(object, "lastAlert", [&](const Json& alert) {
        // null becomes a present expectation holding no text, which expects that no alert was ever
        // seen. Leaving the key out skips the check instead.
        expect.lastAlert =
            alert.is_null()
                ? std::optional<std::string>()
                : std::optional<std::string>(readText(alert, quoted("lastAlert") + " (or null)"));
    });
    ifPresent(object, "completion",
              [&](const Json& key) { expect.completion = readText(key, quoted("completion")); });
    ifPresent(object, "beeps", [&](const Json& beeps) {
        // Bounded by the unsigned maximum, so the cast keeps the value.
        expect.beeps =
            static_cast<unsigned>(readUnsigned(beeps, std::numeric_limits<unsigned>::max(), quoted("beeps")));
    });
    ifPresent(object, "printers", [&](const Json& list) {
        const Json& items = readList(list, quoted("printers"));
        // Expectations match printers by position, so the list needs one entry per printer of the
        // plan, in the plan's order.
        if (items.size() != plan.printers.size()) {
            failAt(list, "\"printers\" needs one entry for each of the " +
                             std::to_string(plan.printers.size()) + " printers of the scenario");
        }
        std::vector<PrinterExpectation> printers;
        for (const Json& item : items) {
            // printers.size() + 1 is the 1-based number of the entry being read, used in messages.
            printers.push_back(readPrinterExpectation(item, printers.size() + 1));
        }
        expect.printers = std::move(printers);
    });
    object.finish();
    return expect;
}

std::optional<SystemVersion> readSystemVersion(const Json& value) {
    // null is kept as no version at all, which the message calls a version that cannot be had.
    if (value.is_null()) {
        return std::nullopt;
    }
    // Text that parseKernelRelease cannot read, unlike "6.1.0", fails at the value.
    const std::optional<SystemVersion> version = parseKernelRelease(readText(value, quoted("systemVersion")));
    if (!version) {
        failAt(value, "\"systemVersion\" must be a version such as \"6.1.0\" (or null: none can be had)");
    }
    return version;
}

DriverScenario readDocument(const Json& document, ScenarioPlan plan) {
    DriverScenario scenario;
    // The plan is stored first, because steps and expectations check printer names and counts
    // against it.
    scenario.plan = std::move(plan);

    // The description, data and printers keys were read by the scenario library. has() only marks
    // them here, so finish() accepts them.
    JsonObjectReader top(document, "the scenario");
    (void)top.has("description");
    (void)top.has("data");
    (void)top.has("printers");
    ifPresent(top, "steps", [&](const Json& list) {
        const Json& items = readList(list, quoted("steps"));
        for (const Json& item : items) {
            // scenario.steps.size() + 1 is the number of the step being read.
            scenario.steps.push_back(readStep(item, scenario.steps.size() + 1, scenario.plan));
        }
        // Runs once all steps are read. items is passed so each error points at the JSON of its
        // step.
        checkPlugOrder(scenario.steps, items, scenario);
    });
    ifPresent(top, "expect",
              [&](const Json& expect) { scenario.expect = readExpectations(expect, scenario.plan); });
    // The readers run in this code order whatever the key order in the JSON, so the steps are
    // already read when "platform" is checked below.
    ifPresent(top, "timeLimit", [&](const Json& limit) {
        scenario.timeLimitSeconds = readSeconds(limit, quoted("timeLimit"));
        // A limit of zero or less would end the run at once, so only positive limits pass.
        if (scenario.timeLimitSeconds <= 0.0) {
            failAt(limit, "\"timeLimit\" must be more than 0 seconds");
        }
    });
    ifPresent(top, "systemVersion",
              [&](const Json& version) { scenario.systemVersion = readSystemVersion(version); });
    ifPresent(top, "platform", [&](const Json& platform) {
        scenario.platform = readName(platform, kPlatforms, quoted("platform"));
        // Only presses and file writes are allowed with real printers. Plug, unplug and hold act
        // on the printers the driver plays itself.
        const bool handlesPrinters =
            std::any_of(scenario.steps.begin(), scenario.steps.end(), [](const DriverStep& step) {
                return !std::holds_alternative<PressAction>(step.action) &&
                       !std::holds_alternative<WriteFileAction>(step.action);
            });
        if (scenario.platform == UsbChoice::Libusb && handlesPrinters) {
            failAt(platform, "on \"libusb\" the printers are real: steps cannot plug, pull or hold them");
        }
    });
    // Rejects any top-level key that nothing above asked for.
    top.finish();
    return scenario;
}

} // namespace

DriverScenarioReadResult readDriverScenario(std::string_view text) {
    const JsonParseResult parsed = JsonDocument::parse(text);
    if (!parsed.document) {
        // A parse error already carries its position.
        return {std::nullopt, {parsed.error.position, parsed.error.message}};
    }
    // The library reads printers and data from the same document first, and its error is passed on
    // unchanged.
    ScenarioReadResult printers = readScenario(*parsed.document);
    if (!printers.plan) {
        return {std::nullopt, std::move(printers.error)};
    }
    try {
        return {readDocument(parsed.document->root(), std::move(*printers.plan)), {}};
    } catch (const JsonReadError& failure) {
        // Converts the failing value into a position in the text.
        const JsonError error = failure.in(*parsed.document);
        return {std::nullopt, {error.position, error.message}};
    }
}

DriverScenarioReadResult readDriverScenarioFile(const std::filesystem::path& path) {
    QFile file(QString::fromStdString(path.string()));
    // Open and read errors have no place in the text, so their position is none.
    if (!file.open(QIODevice::ReadOnly)) {
        return {std::nullopt,
                {std::nullopt, "cannot open " + path.string() + ": " + file.errorString().toStdString()}};
    }
    const QByteArray text = file.readAll();
    // readAll does not report failure through its result, so the device's error is checked
    // afterwards.
    if (file.error() != QFileDevice::NoError) {
        return {std::nullopt,
                {std::nullopt, "cannot read " + path.string() + ": " + file.errorString().toStdString()}};
    }
    return readDriverScenario(std::string_view(text.constData(), static_cast<std::size_t>(text.size())));
}

} // namespace tov::driver
