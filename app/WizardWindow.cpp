/*
 * Runs the three-step wizard window. The three pages are made once, and showStep swaps the chosen
 * one into the page area. refresh recomputes button states, button titles and the step list from
 * step_, the update page's state and the plan, and it runs after every action. goForward checks
 * the printer on step 1, starts the update on step 2 and asks the app to quit on step 3.
 * updateEnded either advances to step 3 or shows an alert. Alerts are queued through alerts_:
 * shownAlertKind_ is set when an alert comes on screen and consumed by alertEnded, which decides
 * whether to close or quit.
 */
#include "app/WizardWindow.h"

#include "app/AlertDetails.h"
#include "app/ButtonLayout.h"
#include "app/ButtonStates.h"
#include "app/CompletionPage.h"
#include "app/Localization.h"
#include "app/PrinterCheckPage.h"
#include "app/UpdatePage.h"
#include "app/WizardApp.h"
#include "rom/RomFileCheck.h"
#include "rom/RomFileList.h"
#include "text/Log.h"
#include "ui_WizardWindow.h"
#include "update/PrinterCheck.h"
#include "update/SystemVersion.h"
#include "update/VersionGate.h"

#include <QApplication>
#include <QCloseEvent>
#include <QSettings>
#include <QShortcut>

namespace tov {

namespace {

// Where the window frame is kept between runs.
const QString kFrameName = QStringLiteral("MainWindow");

// Distance of the forward button's right edge from the window's right edge.
constexpr int kButtonRowRightInset = 16;

// Localization keys of each step's title and description, indexed by step minus one.
struct StepKeys {
    const char* title;
    const char* text;
};

constexpr StepKeys kStepKeys[] = {
    {"Step1_BoxTitle", "Step1_BoxText"},
    {"Step2_BoxTitle", "Step2_BoxText"},
    {"Step3_BoxTitle", "Step3_BoxText"},
};

// Only the WindowText role is replaced; the copied palette keeps every other colour the widget
// had.
void applyAttribute(QWidget* widget, const TextAttribute& attribute) {
    widget->setFont(attribute.font);
    QPalette palette = widget->palette();
    palette.setColor(QPalette::WindowText, attribute.color);
    widget->setPalette(palette);
}

// Per-channel average with full opacity: for example, black (0,0,0) and white (1,1,1) give
// (0.5,0.5,0.5).
QColor mixed(const QColor& a, const QColor& b) {
    return QColor::fromRgbF((a.redF() + b.redF()) / 2, (a.greenF() + b.greenF()) / 2, (a.blueF() + b.blueF()) / 2);
}

bool isMouseClickEvent(const QEvent* event) {
    return event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseButtonRelease ||
           event->type() == QEvent::MouseButtonDblClick;
}

// Shows the wait cursor while it lives.
class WaitCursor {
public:
    // Each object pushes one override cursor and pops it on destruction, so nested waits unwind in
    // order.
    WaitCursor() { QGuiApplication::setOverrideCursor(Qt::WaitCursor); }
    WaitCursor(const WaitCursor&) = delete;
    WaitCursor& operator=(const WaitCursor&) = delete;
    ~WaitCursor() { QGuiApplication::restoreOverrideCursor(); }
};

} // namespace

// setUpStepAttributes must run before refresh, because writeStepList applies the attributes it
// fills in.
WizardWindow::WizardWindow(WizardApp& app) : app_(app), ui_(std::make_unique<Ui::WizardWindow>()) {
    ui_->setupUi(this);
    const WizardEnvironment& environment = app_.environment();
    printerCheckPage_ = std::make_unique<PrinterCheckPage>();
    updatePage_ = std::make_unique<UpdatePage>(app_.plan(), environment.usb, environment.clock,
                                               environment.historyFile);
    completionPage_ = std::make_unique<CompletionPage>();
    connect(updatePage_.get(), &UpdatePage::stateChanged, this, &WizardWindow::refresh);
    connect(updatePage_.get(), &UpdatePage::finished, this, &WizardWindow::updateEnded);

    connect(ui_->nextButton, &QPushButton::clicked, this, &WizardWindow::goForward);
    connect(ui_->backButton, &QPushButton::clicked, this, &WizardWindow::goBack);
    connect(ui_->cancelButton, &QPushButton::clicked, this, &WizardWindow::cancel);
    ui_->nextButton->installEventFilter(this);
    // Outside dialogs Qt has no default button: Return and Enter press Cancel here.
    for (const auto key : {Qt::Key_Return, Qt::Key_Enter}) {
        // Each shortcut is parented to the window, which owns and deletes it; a disabled Cancel
        // makes Return and Enter do nothing.
        connect(new QShortcut(QKeySequence(key), this), &QShortcut::activated, this, [this] {
            if (ui_->cancelButton->isEnabled()) {
                ui_->cancelButton->click();
            }
        });
    }
    ui_->buttonRow->setTrailingButtons(ui_->nextButton, ui_->backButton, kButtonRowRightInset);

    // When no frame has been saved yet, the stored value is an empty byte array and the designed
    // geometry stays.
    restoreGeometry(QSettings().value(kFrameName).toByteArray());
    setWindowTitle(localized("WindowTitle"));
    ui_->cancelButton->setDefault(true);
    showStep(step_);
    // The ROM model may be null here; the alert for that waits until runStartUpChecks runs on the
    // first show.
    app_.plan().rom = romModelWithRomPath(startupRomPath(environment.dataFolder));
    setUpStepAttributes();
    refresh();
}

WizardWindow::~WizardWindow() = default;

QWidget* WizardWindow::pageArea() const {
    return ui_->pageArea;
}
QPushButton* WizardWindow::backButton() const {
    return ui_->backButton;
}
QPushButton* WizardWindow::nextButton() const {
    return ui_->nextButton;
}
QPushButton* WizardWindow::cancelButton() const {
    return ui_->cancelButton;
}

// Steps outside 1 to 3 give nullptr.
QGroupBox* WizardWindow::stepBox(int step) const {
    QGroupBox* const boxes[] = {ui_->step1Box, ui_->step2Box, ui_->step3Box};
    return step >= 1 && step <= 3 ? boxes[step - 1] : nullptr;
}

QLabel* WizardWindow::stepField(int step) const {
    QLabel* const fields[] = {ui_->step1Field, ui_->step2Field, ui_->step3Field};
    return step >= 1 && step <= 3 ? fields[step - 1] : nullptr;
}

// The start-up checks run only on the first show, so their alerts appear once and over a visible
// window.
void WizardWindow::showWindow() {
    show();
    if (!hasBeenShown_) {
        hasBeenShown_ = true;
        runStartUpChecks();
    }
}

void WizardWindow::runStartUpChecks() {
    // Both checks can fail at once; the second alert then queues behind the first.
    if (app_.plan().rom == nullptr) {
        showAlert(Status::RomDataUnfit, step_);
    }
    if (!isSupportedSystemVersion(app_.environment().systemVersion, kOldestSupportedSystem)) {
        showAlert(Status::UnsupportedSystem, step_);
    }
}

void WizardWindow::saveFrame() const {
    QSettings().setValue(kFrameName, saveGeometry());
}

// Every close, including the window frame's close button, asks the app; when it refuses, the
// window stays open.
void WizardWindow::closeEvent(QCloseEvent* event) {
    if (app_.quit()) {
        event->accept();
    } else {
        event->ignore();
    }
}

// Example: with a 400 ms double-click interval, a Next click at 0 ms moves to step 2 and records
// clickedToStep_ = 2. The second click at 200 ms then meets step_ == 2 and is swallowed, so Start
// is not pressed. clickedToStep_ starts at 0, which matches no step.
bool WizardWindow::eventFilter(QObject* watched, QEvent* event) {
    // The second click of a double-click on Next (or of Back, then Next) lands on the button that
    // the first one retitled, Start: it is swallowed, so that the user sees the new page first.
    if (watched == ui_->nextButton && isMouseClickEvent(event) && step_ == clickedToStep_ &&
        sinceClickedToStep_.elapsed() < QApplication::doubleClickInterval()) {
        return true;
    }
    return QMainWindow::eventFilter(watched, event);
}

// Any step other than 1 or 2 selects the completion page.
void WizardWindow::showStep(int step) {
    WizardPage* chosen = nullptr;
    if (step == 2) {
        chosen = updatePage_.get();
    } else if (step == 1) {
        chosen = printerCheckPage_.get();
    } else {
        chosen = completionPage_.get();
    }
    if (chosen != currentPage_) {
        QLayout* area = ui_->pageArea->layout();
        // The old page is only detached, not deleted: its unique_ptr member still owns it, and
        // setParent(nullptr) keeps the layout's parent from destroying it.
        if (currentPage_ != nullptr) {
            area->removeWidget(currentPage_);
            currentPage_->hide();
            currentPage_->setParent(nullptr);
        }
        area->addWidget(chosen);
        chosen->show();
    }
    currentPage_ = chosen;
    step_ = step;
}

void WizardWindow::noteClickedToStep() {
    clickedToStep_ = step_;
    sinceClickedToStep_.start();
}

// Fonts come from the step 1 widgets as the form designed them; colours come from the active
// palette.
void WizardWindow::setUpStepAttributes() {
    const QFont titleFont = ui_->step1Box->font();
    const QFont textFont = ui_->step1Field->font();
    const QColor black = palette().color(QPalette::Active, QPalette::WindowText);
    // Half way to the background: gray on light and on dark themes alike.
    const QColor gray = mixed(black, palette().color(QPalette::Active, QPalette::Window));
    currentTitle_ = {titleFont, black};
    otherTitle_ = {titleFont, gray};
    currentText_ = {textFont, black};
    otherText_ = {textFont, gray};
}

// Rewrites all three steps, not only the old and new current ones, so any step change leaves the
// list consistent.
void WizardWindow::writeStepList() {
    for (int step = 1; step <= 3; ++step) {
        const bool isCurrent = step == step_;
        QGroupBox* box = stepBox(step);
        QLabel* field = stepField(step);
        applyAttribute(box, isCurrent ? currentTitle_ : otherTitle_);
        box->setTitle(localized(kStepKeys[step - 1].title));
        applyAttribute(field, isCurrent ? currentText_ : otherText_);
        field->setText(localized(kStepKeys[step - 1].text));
        box->update();
    }
}

// The forward key follows the step: Next on 1, Start on 2, End otherwise. Each button's width is
// read before its retitling and its size hint after, so layOutButtonRow can place it from the old
// and new frames.
void WizardWindow::titleButtons() {
    QPushButton* cancel = ui_->cancelButton;
    QPushButton* forward = ui_->nextButton;
    QPushButton* back = ui_->backButton;
    const char* forwardKey = step_ == 1 ? "Button_Next" : step_ == 2 ? "Button_Start" : "Button_End";

    cancel->setText(localized("Button_Cancel"));
    const QRect cancelFitted(cancel->pos(), cancel->sizeHint());
    const int forwardWidthBefore = forward->width();
    forward->setText(localized(forwardKey));
    const QRect forwardFitted(forward->pos(), forward->sizeHint());
    const int backWidthBefore = back->width();
    back->setText(localized("Button_Back"));
    const QRect backFitted(back->pos(), back->sizeHint());

    const ButtonRowFrames frames =
        layOutButtonRow(cancelFitted, forwardWidthBefore, forwardFitted, backWidthBefore, backFitted);
    cancel->setGeometry(frames.cancel);
    forward->setGeometry(frames.forward);
    back->setGeometry(frames.back);
    ui_->buttonRow->buttonFramesChanged();
}

// Button states come from the step, the update page's progress state and whether the plan holds
// Start back; titles and the step list are then redone.
void WizardWindow::refresh() {
    const ButtonStates buttons = buttonStatesFor(step_, updatePage_->state(), isStartHeldBack(app_.plan()));
    ui_->nextButton->setEnabled(buttons.forward);
    ui_->backButton->setEnabled(buttons.back);
    ui_->cancelButton->setEnabled(buttons.cancel);
    titleButtons();
    writeStepList();
    repaint();
}

void WizardWindow::goForward() {
    if (step_ == 1) {
        Status status = Status::Success;
        {
            // The wait cursor's scope ends before any alert is shown, so the alert appears with
            // the normal cursor.
            const WaitCursor waiting;
            const WizardEnvironment& environment = app_.environment();
            status = checkPrinter(app_.plan(), environment.usb, environment.clock, environment.dataFolder);
        }
        if (isSuccess(status)) {
            showStep(2);
            // Recorded after showStep(2), so the double-click guard holds step 2 and swallows the
            // second click that would press Start.
            noteClickedToStep();
            updatePage_->refresh();
        } else {
            showAlert(status, 1);
        }
    } else if (step_ == 2) {
        updatePage_->startUpdate();
    } else {
        app_.quit();
    }
    refresh();
}

void WizardWindow::goBack() {
    const int before = step_;
    // On step 1 the step stays 1; the guard is armed only when a step actually changed.
    showStep(std::max(1, step_ - 1));
    if (step_ != before) {
        noteClickedToStep();
    }
    // The page is refreshed even when the step did not change.
    currentPage_->refresh();
    refresh();
}

void WizardWindow::cancel() {
    // The confirmation gets a second button titled Cancel; only its default button goes on to
    // close the window.
    beginAlert(cancelConfirmation(), localized("Button_Cancel"));
}

// A progress state is passed only for step 2, where the update page has one.
void WizardWindow::showAlert(Status status, int step, const QString& details) {
    const std::optional<ProgressState> state =
        step == 2 ? std::optional<ProgressState>(updatePage_->state()) : std::nullopt;
    const Alert alert = alertFor(status, step, state);
    logInfo(LogArea::App, "alert ", alert.messageKey, " for ", statusText(status), " in step ", step);
    beginAlert(alert, std::nullopt, details);
}

void WizardWindow::beginAlert(const Alert& alert, std::optional<QString> secondButtonTitle,
                              const QString& details) {
    AlertTexts texts;
    texts.detailedText = details;
    texts.message = localized(alert.messageKey);
    if (alert.defaultButtonKey != nullptr) {
        texts.defaultButtonTitle = localized(alert.defaultButtonKey);
    }
    texts.secondButtonTitle = std::move(secondButtonTitle);
    texts.style = alert.style;
    // Each alert brings what its button does when it comes on screen, so that an alert waiting
    // behind another keeps its own.
    const AlertKind kind = alert.kind;
    // The first callback runs when this alert reaches the screen, so shownAlertKind_ always
    // describes the alert on screen, not the last one queued.
    alerts_.begin(
        std::move(texts), [this, kind] { shownAlertKind_ = kind; },
        [this](int returnCode) { alertEnded(returnCode); });
}

void WizardWindow::alertEnded(int returnCode) {
    // Without a kind recorded on screen, the end is ignored.
    if (!shownAlertKind_) {
        return;
    }
    const bool defaultButton = returnCode == kAlertDefaultReturn;
    const AlertKind kind = *shownAlertKind_;
    // The kind is cleared before acting, so close or quit below sees no alert on screen.
    shownAlertKind_.reset();
    if (!defaultButton) {
        return;
    }
    if (kind == AlertKind::CancelConfirmation) {
        close();
    } else if (kind == AlertKind::Fatal) {
        app_.quit();
    }
}

void WizardWindow::updateEnded(const UpdateOutcome& outcome) {
    if (isSuccess(outcome.status)) {
        // Step 3 and its outcome are set and the window refreshed before the success alert, so the
        // alert is built for step 3.
        showStep(3);
        completionPage_->setOutcome(outcome);
        completionPage_->refresh();
        refresh();
        showAlert(Status::Success, 3);
        return;
    }
    // A failure stays on the current step, and the alert carries details built from the outcome
    // and the update page's last log.
    showAlert(outcome.status, step_, alertDetails(outcome, updatePage_->lastUpdateLog()));
    refresh();
}

} // namespace tov
