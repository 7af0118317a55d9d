/*
 * Plays one scenario against the wizard application inside the driver's event loop and writes what
 * it sees to the transcript. prepare makes a temporary folder for settings and data files, and
 * must come before run. run creates the app on that folder and the chosen USB back end, plugs in
 * the printers present at the start, and enters the event loop. After each event, watch records
 * window changes through observe, then lets act make one move at a time: answer a visible alert,
 * wait out a step's delay, or perform the next step once its moment has come. end stops the loop,
 * and outcome then gathers the final state and each printer's report.
 */
#include "tools/wizard-driver/ScenarioRun.h"

#include "app/MenuTags.h"
#include "app/UpdatePage.h"
#include "app/WizardApp.h"
#include "app/WizardWindow.h"
#include "rom/RomFile.h"
#include "tools/wizard-driver/DriverApplication.h"
#include "tools/wizard-driver/DriverNames.h"
#include "tools/wizard-driver/DriverPlatform.h"
#include "tools/wizard-driver/PrinterRecordFile.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QSettings>
#include <algorithm>
#include <chrono>
#include <limits>
#include <system_error>
#include <type_traits>
#include <variant>

namespace tov::driver {

namespace {

// A toolkit timer's interval for seconds of the clock: at least 1 ms, at most what a timer takes.
std::chrono::milliseconds timerInterval(const Clock& clock, double seconds) {
    // Rounding up keeps a very short wait from becoming a zero interval. The upper clamp keeps the
    // interval within the int milliseconds a QTimer takes.
    const auto interval = std::chrono::ceil<std::chrono::milliseconds>(clock.realDuration(seconds));
    return std::clamp(interval, std::chrono::milliseconds(1),
                      std::chrono::milliseconds(std::numeric_limits<int>::max()));
}

QAction* quitEntry(const QMenuBar& menuBar) {
    // Entries are matched by the tag in their data, not by their shown title.
    for (const QAction* item : menuBar.actions()) {
        if (item->menu() == nullptr) {
            continue;
        }
        for (QAction* entry : item->menu()->actions()) {
            if (entry->data().toInt() == kMenuTagQuit) {
                return entry;
            }
        }
    }
    return nullptr;
}

// The scenario with only the given printer, to plug it in on its own.
ScenarioPlan withPrinter(const ScenarioPlan& plan, std::size_t printer) {
    // attachScenarioPrinters takes a whole plan, so a plan holding only this printer plugs it in
    // alone. Its file list stays empty.
    ScenarioPlan one;
    one.printers.push_back(plan.printers[printer]);
    return one;
}

} // namespace

ScenarioRun::ScenarioRun(const DriverScenario& scenario, double clockFactor,
                         std::optional<std::filesystem::path> printerRecord, Transcript& transcript)
    : scenario_(scenario), printerRecord_(std::move(printerRecord)), transcript_(transcript),
      clock_(clockFactor), printers_(scenario.plan.printers.size()),
      usb_(makeUsbBackend(scenario.platform, bus_)) {
    limitTimer_.setSingleShot(true);
    // The time limit ends the run wherever it stands.
    connect(&limitTimer_, &QTimer::timeout, this, [this] { end(RunEnd::TimeLimit); });
    waitTimer_.setSingleShot(true);
    // The wait timer marks the current step as waited, so the next act runs it without testing its
    // moment again.
    connect(&waitTimer_, &QTimer::timeout, this, [this] { waitedStep_ = nextStep_; });
}

ScenarioRun::~ScenarioRun() = default;

std::optional<std::string> ScenarioRun::prepare() {
    if (!folder_.isValid()) {
        return "cannot make a temporary folder: " + folder_.errorString().toStdString();
    }
    // The window's saved frame goes there too, never into the user's settings.
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope,
                       folder_.filePath(QStringLiteral("settings")));
    // The data files live in the temporary folder, so a run never touches a real data folder.
    dataFolder_ = std::filesystem::path(folder_.path().toStdString()) / "Data";
    std::error_code made;
    // The error code form reports a failure through made instead of throwing. Its message becomes
    // the error when the folder can't be made.
    std::filesystem::create_directories(dataFolder_, made);
    std::string error = made.message();
    const auto files = made ? std::nullopt : makeScenarioDataFolder(scenario_.plan, dataFolder_, error);
    if (!files) {
        return "cannot make the data folder: " + error;
    }
    for (const MadeRomFile& file : *files) {
        transcript_.line("data " + inQuotes(file.name) + " rom-data " + std::to_string(file.romDataSize) +
                         " bytes");
    }
    return std::nullopt;
}

RunOutcome ScenarioRun::run(DriverApplication& application) {
    // The app gets the run's USB back end, clock, data folder, beeper and system version in place
    // of the real ones.
    app_ = std::make_unique<WizardApp>(
        WizardEnvironment{*usb_, clock_, dataFolder_, beeper_, scenario_.systemVersion});
    // terminated_ is read by act on its next pass and by requestQuit right after a quit request.
    connect(app_.get(), &WizardApp::terminating, this, [this] {
        terminated_ = true;
        transcript_.line("quit granted");
    });
    app_->open();
    // The first observe writes the opening step and buttons, so the transcript starts with the
    // window as first shown.
    observe();
    // Plugged in once the window is up, so that their clocks start with the wizard's first step.
    // On the real USB stack they are played outside the driver.
    for (std::size_t printer = 0; printer < printers_.size() && scenario_.platform == UsbChoice::Virtual;
         ++printer) {
        if (scenario_.pluggedAtStart(printer)) {
            plug(printer);
        }
    }
    limitTimer_.start(timerInterval(clock_, scenario_.timeLimitSeconds));
    // watch runs after events for as long as the loop lasts.
    application.setEventWatcher([this] { watch(); });
    QTimer::singleShot(0, this, [] {}); // a first event, so that the watching starts at once
    // Returns once end calls QCoreApplication::exit.
    QApplication::exec();
    // The watcher is cleared so that later events never reach this run.
    application.setEventWatcher({});
    limitTimer_.stop();
    waitTimer_.stop();
    // A last observe records the final changes before outcome reads the window.
    observe();
    RunOutcome result = outcome();
    for (const PrinterOutcome& printer : result.printers) {
        for (const std::string& line : printerLines(printer)) {
            transcript_.line(line);
        }
    }
    return result;
}

WizardWindow& ScenarioRun::window() const {
    return *app_->window();
}

QMessageBox* ScenarioRun::visibleAlert() const {
    return window().alerts().visibleAlert();
}

bool ScenarioRun::idle() const {
    // Idle means no alert is shown or waiting and the update page is not changing a printer.
    return visibleAlert() == nullptr && window().alerts().waitingCount() == 0 &&
           !isChangingPrinter(window().updatePage().state());
}

bool ScenarioRun::momentHasCome(const DriverStep& step) const {
    // A step without "at" waits until the wizard is idle, so it never acts mid-stage.
    if (!step.at) {
        return idle();
    }
    return (!step.at->step || *step.at->step == window().step()) &&
           (!step.at->state || *step.at->state == progressStateText(window().updatePage().state()));
}

void ScenarioRun::watch() {
    // Events still arrive between end and the loop's exit. They are ignored.
    if (end_) {
        return;
    }
    observe();
    // act repeats while it makes moves, with an observe after each, so every change reaches the
    // transcript in order.
    while (!end_ && act()) {
        observe();
    }
}

bool ScenarioRun::act() {
    if (terminated_) {
        end(RunEnd::Terminated);
        return false;
    }
    // Alerts are answered before any step, so a step never runs while an alert is up.
    if (QMessageBox* alert = visibleAlert()) {
        answer(*alert);
        return true;
    }
    if (waitTimer_.isActive()) {
        return false;
    }
    // After the last step, the run ends only once the wizard is idle.
    if (nextStep_ == scenario_.steps.size()) {
        if (idle()) {
            end(RunEnd::Idle);
        }
        return false;
    }
    const DriverStep& step = scenario_.steps[nextStep_];
    // A waited step skips the moment test, because its moment held when the wait began.
    const bool waited = waitedStep_ == nextStep_;
    if (!waited && !momentHasCome(step)) {
        // Nothing else would happen: no alert, no stage at work, and the step waits for a moment
        // that only another step could bring.
        if (idle()) {
            end(RunEnd::Stuck);
        }
        return false;
    }
    // The wait starts once the moment has come. For example, "at" step 2 with "wait" 2 starts a
    // 2-second timer on reaching step 2, and the step runs when the timer fires.
    if (!waited && step.waitSeconds > 0.0) {
        waitTimer_.start(timerInterval(clock_, step.waitSeconds));
        return false;
    }
    // nextStep_ advances before perform, so the step counts as run even if performing it ends the
    // run, and the waited mark no longer matches the next step.
    ++nextStep_;
    perform(step);
    return true;
}

void ScenarioRun::observe() {
    const WizardView now = viewOf(window());
    // On the first call every part counts as changed except the state, which step 2 or a later
    // change brings out.
    const bool first = !shown_;
    const bool stepChanged = first || now.step != shown_->step;
    const bool stateChanged = !first && now.state != shown_->state;
    const bool pageChanged = first || now.printerName != shown_->printerName ||
                             now.currentVersion != shown_->currentVersion ||
                             now.newVersion != shown_->newVersion;
    const bool buttonsChanged =
        first || now.forward != shown_->forward || now.back != shown_->back || now.cancel != shown_->cancel;
    if (stepChanged) {
        transcript_.line("step " + std::to_string(now.step));
    }
    if (stateChanged || (stepChanged && now.step == 2)) {
        transcript_.line("state " + now.state.value_or("none"));
        transcript_.line(barsLine(now));
    }
    if (now.step == 2 && (stepChanged || pageChanged)) {
        transcript_.line(pageLine(now));
    }
    if (now.step == 3 && stepChanged) {
        transcript_.line("completion " + now.completion);
    }
    if (stepChanged || stateChanged || buttonsChanged) {
        transcript_.line(buttonsLine(now));
    }
    shown_ = now;

    QMessageBox* alert = visibleAlert();
    static constexpr const char* kSeen = "wizardDriverSeen";
    // The property marks an alert once it is logged, so an alert is written once however often
    // observe runs.
    if (alert != nullptr && !alert->property(kSeen).toBool()) {
        alert->setProperty(kSeen, true);
        const AlertView view = alertViewOf(window(), *alert);
        lastAlert_ = view.message;
        transcript_.line(alertLine(view));
    }
}

void ScenarioRun::answer(QMessageBox& alert) {
    QAbstractButton* button = alert.defaultButton();
    // Only the alert that a cancel press with an answer brought up uses that answer. Every other
    // alert, or no matching title, gets the default button.
    if (&alert == confirmation_) {
        for (QAbstractButton* candidate : alert.buttons()) {
            if (shownTitle(candidate->text()) == confirmationAnswer_) {
                button = candidate;
            }
        }
    }
    transcript_.line("answer " + shownTitle(button->text()));
    button->click();
}

void ScenarioRun::perform(const DriverStep& step) {
    std::visit(
        [this](const auto& action) {
            using Action = std::decay_t<decltype(action)>;
            if constexpr (std::is_same_v<Action, PressAction>) {
                press(action);
            } else if constexpr (std::is_same_v<Action, PlugAction>) {
                plug(action.printer);
            } else if constexpr (std::is_same_v<Action, UnplugAction>) {
                unplug(action.printer);
            } else if constexpr (std::is_same_v<Action, HoldAction>) {
                hold(action.printer);
            } else {
                writeFile(action.file);
            }
        },
        step.action);
}

void ScenarioRun::press(const PressAction& action) {
    const std::string name(nameIn(kPressNames, action.press));
    if (action.press == Press::Quit) {
        // Quit goes through the menu entry found by its tag. If there is none, the press is logged
        // and nothing else happens.
        QAction* quit = quitEntry(*window().menuBar());
        if (quit == nullptr) {
            transcript_.line("press quit: the menu has no Quit entry");
            return;
        }
        requestQuit(name, [quit] { quit->trigger(); });
        return;
    }
    if (action.press == Press::Close) {
        requestQuit(name, [this] { window().close(); });
        return;
    }
    // Any other press is Next, Back or Cancel.
    QPushButton* button = action.press == Press::Next   ? window().nextButton()
                          : action.press == Press::Back ? window().backButton()
                                                        : window().cancelButton();
    const std::string title = shownTitle(button->text());
    // A disabled button is logged but not clicked, and the step still counts as run.
    if (!button->isEnabled()) {
        transcript_.line("press " + name + " " + title + " (disabled)");
        return;
    }
    transcript_.line("press " + name + " " + title);
    button->click();
    if (action.press == Press::Cancel && action.answer) {
        // The alert visible right after the click is the confirmation that the answer is for.
        confirmation_ = visibleAlert();
        confirmationAnswer_ = *action.answer;
    }
}

void ScenarioRun::requestQuit(const std::string& what, const std::function<void()>& request) {
    transcript_.line("press " + what);
    request();
    // If terminating was emitted during the request, terminated_ is already set. Otherwise the
    // quit is logged as refused.
    if (!terminated_) {
        transcript_.line("quit refused");
    }
}

void ScenarioRun::plug(std::size_t printer) {
    std::vector<ScenarioPrinter> plugged = attachScenarioPrinters(withPrinter(scenario_.plan, printer), bus_);
    // The entry in printers_ marks the printer as plugged in for the report. unplug leaves it
    // there, so the report keeps its record.
    printers_[printer] = std::move(plugged.front());
    transcript_.line("plug " + inQuotes(scenario_.plan.printers[printer].name));
}

void ScenarioRun::unplug(std::size_t printer) {
    bus_.detach(printers_[printer]->printer);
    transcript_.line("unplug " + inQuotes(scenario_.plan.printers[printer].name));
}

void ScenarioRun::hold(std::size_t printer) {
    printers_[printer]->printer->holdByOtherClient(std::nullopt);
    transcript_.line("hold " + inQuotes(scenario_.plan.printers[printer].name));
}

void ScenarioRun::writeFile(const RomFilePlan& file) {
    // Reuses the data folder writer with a plan holding only this file, adding to the folder
    // already made.
    ScenarioPlan plan;
    plan.files.push_back(file);
    std::string error;
    if (makeScenarioDataFolder(plan, dataFolder_, error)) {
        transcript_.line("write-file " + inQuotes(file.name) + " rom-data " + std::to_string(file.size) +
                         " bytes");
    } else {
        transcript_.line("write-file " + inQuotes(file.name) + " failed: " + error);
    }
}

void ScenarioRun::end(RunEnd end) {
    // end_ stops watch from acting again, and both timers stop so neither fires after the end.
    end_ = end;
    waitTimer_.stop();
    limitTimer_.stop();
    std::string line = "end " + std::string(nameIn(kRunEndNames, end));
    if (end == RunEnd::TimeLimit) {
        // The time limit is shown in whole seconds, truncated.
        line += " " + std::to_string(static_cast<long long>(scenario_.timeLimitSeconds)) + " s";
    } else if (end == RunEnd::Stuck) {
        // nextStep_ + 1 is the 1-based number of the step whose moment never came.
        line += ", step " + std::to_string(nextStep_ + 1) + " never came";
    }
    transcript_.line(line);
    QCoreApplication::exit(0);
}

RunOutcome ScenarioRun::outcome() const {
    RunOutcome outcome;
    // A run whose loop ended without end being called counts as stuck.
    outcome.end = end_.value_or(RunEnd::Stuck);
    outcome.steps = scenario_.steps.size();
    outcome.stepsRun = nextStep_;
    outcome.step = window().step();
    outcome.state = std::string(progressStateText(window().updatePage().state()));
    outcome.lastAlert = lastAlert_;
    if (outcome.step == 3) {
        // The completion text comes from the last view observe stored.
        outcome.completion = shown_->completion;
    }
    outcome.beeps = beeper_.count();
    std::optional<std::filesystem::path> romFile;
    // A ROM file is compared only when the app's plan has a ROM with a path.
    if (const auto& rom = app_->plan().rom; rom != nullptr && rom->path()) {
        romFile = *rom->path();
    }
    outcome.printers = printerOutcomes(romFile);
    return outcome;
}

std::vector<PrinterOutcome>
ScenarioRun::printerOutcomes(const std::optional<std::filesystem::path>& romFile) const {
    std::vector<PrinterOutcome> printers;
    if (scenario_.platform == UsbChoice::Libusb) {
        // The one printer played outside tells what it received through its record file.
        std::string error;
        const auto played = printerRecord_ ? readPrinterRecordFile(*printerRecord_, error) : std::nullopt;
        // The record is used only when the plan has exactly one printer. Otherwise, or without a
        // record file, no printer is reported, and the transcript says so.
        if (played && scenario_.plan.printers.size() == 1) {
            printers.push_back(printerOutcome(scenario_.plan.printers.front().name, played->record,
                                              played->productID, romFile));
        } else {
            transcript_.line("printers not watched: " +
                             (printerRecord_ ? error : std::string("no --printer-record on \"libusb\"")));
        }
        return printers;
    }
    for (std::size_t index = 0; index < printers_.size(); ++index) {
        const std::string& name = scenario_.plan.printers[index].name;
        // Plugged-in printers report their protocol's record and the product ID they show.
        // Printers never plugged in report only their name.
        printers.push_back(printers_[index] ? printerOutcome(name, printers_[index]->protocol->record(),
                                                             printers_[index]->printer->productID(), romFile)
                                            : unpluggedPrinterOutcome(name));
    }
    return printers;
}

} // namespace tov::driver
