/*
 * Runs the wizard window: it owns the three step pages, swaps the active page into the page area,
 * and keeps the buttons, step boxes and window frame in line with the current step. Clicks on Next
 * and Back move the step or hand work to a page; setTovUpgradeStep then records the step and
 * updateUI refreshes enabling, button titles and frames, and the step boxes. The pages exist
 * before awakeFromNib inserts one, and the ROM model is loaded before the first updateUI. The
 * frame is restored on construction and saved by terminate.
 */
#include "app/MainWindowController.h"

#include "app/AppController.h"
#include "app/ButtonLayout.h"
#include "app/Localization.h"
#include "app/SystemVersion.h"
#include "app/UpgradeS3ViewController.h"
#include "app/VersionGate.h"
#include "rom/RomFileCheck.h"
#include "rom/RomReader.h"
#include "ui_MainWindow.h"
#include "update/Step2Progress.h"
#include "update/UpgradeS1ViewController.h"
#include "update/UpgradeS2ViewController.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QSettings>
#include <QShortcut>

namespace tov {

namespace {

// Where the window frame is kept between runs.
const QString kFrameName = QStringLiteral("MainWindow");

// Distance of the forward button's right edge from the window's right edge.
constexpr int kButtonRowRightInset = 16;

struct StepKeys {
    const char* title;
    const char* text;
};

// Indexed by step minus one; updateStepBox checks the range first.
constexpr StepKeys kStepKeys[] = {
    {"Step1_BoxTitle", "Step1_BoxText"},
    {"Step2_BoxTitle", "Step2_BoxText"},
    {"Step3_BoxTitle", "Step3_BoxText"},
};

// Only WindowText is changed, which is the color of both the group box title and the label text.
void applyAttribute(QWidget* widget, const TextAttribute& attribute) {
    widget->setFont(attribute.font);
    QPalette palette = widget->palette();
    palette.setColor(QPalette::WindowText, attribute.color);
    widget->setPalette(palette);
}

// Averages each channel and drops alpha: black 0 and white 1 mix to 0.5 gray.
QColor mixed(const QColor& a, const QColor& b) {
    return QColor::fromRgbF((a.redF() + b.redF()) / 2, (a.greenF() + b.greenF()) / 2,
                            (a.blueF() + b.blueF()) / 2);
}

// Shows the wait cursor while it lives.
class WaitCursor {
public:
    WaitCursor() { QGuiApplication::setOverrideCursor(Qt::WaitCursor); }
    WaitCursor(const WaitCursor&) = delete;
    WaitCursor& operator=(const WaitCursor&) = delete;
    ~WaitCursor() { QGuiApplication::restoreOverrideCursor(); }
};

} // namespace

MainWindowController::MainWindowController(AppController& app)
    : app_(app), ui_(std::make_unique<Ui::MainWindow>()) {
    ui_->setupUi(this);
    tovUpgradeS1ViewController_ = std::make_unique<UpgradeS1ViewController>(app_, *this);
    tovUpgradeS2ViewController_ = std::make_unique<UpgradeS2ViewController>(app_, *this);
    tovUpgradeS3ViewController_ = std::make_unique<UpgradeS3ViewController>(app_, *this);

    connect(ui_->tovNextButton, &QPushButton::clicked, this, &MainWindowController::nextButtonDidClicked);
    connect(ui_->tovPreviousButton, &QPushButton::clicked, this,
            &MainWindowController::previousButtonDidClicked);
    connect(ui_->tovCancelButton, &QPushButton::clicked, this, &MainWindowController::cancelButtonDidClicked);
    // Outside dialogs Qt has no default button: Return and Enter press Cancel here.
    for (const auto key : {Qt::Key_Return, Qt::Key_Enter}) {
        // Each shortcut is owned by the window and clicks Cancel only while Cancel is enabled, so
        // the key does nothing otherwise.
        connect(new QShortcut(QKeySequence(key), this), &QShortcut::activated, this, [this] {
            if (ui_->tovCancelButton->isEnabled()) {
                ui_->tovCancelButton->click();
            }
        });
    }
    // Next is the anchor kept at the right inset; Back follows it.
    ui_->buttonRow->setTrailingButtons(ui_->tovNextButton, ui_->tovPreviousButton, kButtonRowRightInset);
    // Runs inside the constructor, so the window is fully set up before AppController builds the
    // menus.
    awakeFromNib();
}

MainWindowController::~MainWindowController() = default;

QWidget* MainWindowController::tovUpgradeView() const {
    return ui_->tovUpgradeView;
}
QPushButton* MainWindowController::tovPreviousButton() const {
    return ui_->tovPreviousButton;
}
QPushButton* MainWindowController::tovNextButton() const {
    return ui_->tovNextButton;
}
QPushButton* MainWindowController::tovCancelButton() const {
    return ui_->tovCancelButton;
}

QGroupBox* MainWindowController::tovStepBox(int step) const {
    QGroupBox* const boxes[] = {ui_->tovStep1Box, ui_->tovStep2Box, ui_->tovStep3Box};
    return step >= 1 && step <= 3 ? boxes[step - 1] : nullptr;
}

QLabel* MainWindowController::tovStepField(int step) const {
    QLabel* const fields[] = {ui_->tovStep1Field, ui_->tovStep2Field, ui_->tovStep3Field};
    return step >= 1 && step <= 3 ? fields[step - 1] : nullptr;
}

void MainWindowController::awakeFromNib() {
    // A first run has no saved frame, and restoreGeometry then leaves the default size.
    restoreGeometry(QSettings().value(kFrameName).toByteArray());
    setWindowTitle(localized("WindowTitle"));
    ui_->tovCancelButton->setDefault(true);
    // No page is current yet, so this only inserts the page for the initial step.
    changeViewControllerWithStep(tovUpgradeStep_);
    // The ROM model is loaded before updateUI, whose step-2 branch reads it through the version
    // gate.
    app_.setTovRomModel(romModelWithRomPath(startupRomPath(app_.environment().dataFolder)));
    tov_prepareStepAttribute();
    updateUI();
}

void MainWindowController::showWindow() {
    show();
    // windowDidLoad runs on the first show only, so its checks alert once over a visible window.
    if (!hasLoaded_) {
        hasLoaded_ = true;
        windowDidLoad();
    }
}

void MainWindowController::windowDidLoad() {
    const long step = tovUpgradeStep_;
    // Both checks run, so a missing ROM model and an unsupported system can each raise an alert.
    if (app_.tovRomModel() == nullptr) {
        tov_showAlertWithErr(Status::RomDataUnfit, step);
    }
    if (!tov_isSupportedSystem()) {
        tov_showAlertWithErr(Status::UnsupportedSystem, step);
    }
}

void MainWindowController::saveFrame() const {
    QSettings().setValue(kFrameName, saveGeometry());
}

void MainWindowController::closeEvent(QCloseEvent* event) {
    if (app_.terminate()) {
        event->accept();
    } else {
        event->ignore();
    }
}

bool MainWindowController::tov_getOSVersionMajor(std::int32_t* major, std::int32_t* minor,
                                                 std::int32_t* bugfix) const {
    const auto& version = app_.environment().systemVersion;
    // An unknown system version or a null out-pointer gives false, which tov_isSupportedSystem
    // treats as unsupported.
    if (!version || major == nullptr || minor == nullptr || bugfix == nullptr) {
        return false;
    }
    *major = version->major;
    *minor = version->minor;
    *bugfix = version->patch;
    return true;
}

bool MainWindowController::tov_isSupportedSystem() const {
    SystemVersion version;
    if (!tov_getOSVersionMajor(&version.major, &version.minor, &version.patch)) {
        return false;
    }
    return isSupportedSystemVersion(version, kOldestSupportedSystem);
}

std::shared_ptr<RomFile>
MainWindowController::romModelWithRomPath(const std::optional<std::string>& path) const {
    // The tov:: qualifier calls the free function of the same name rather than this method.
    return tov::romModelWithRomPath(path);
}

// Any step other than 1 or 2 selects the step-3 page.
UpgradeViewController& MainWindowController::changeViewControllerWithStep(long step) {
    UpgradeViewController* chosen = nullptr;
    if (step == 2) {
        chosen = tovUpgradeS2ViewController_.get();
    } else if (step == 1) {
        chosen = tovUpgradeS1ViewController_.get();
    } else {
        chosen = tovUpgradeS3ViewController_.get();
    }
    QLayout* pageArea = ui_->tovUpgradeView->layout();
    const auto insert = [pageArea](QWidget* view) {
        pageArea->addWidget(view);
        view->show();
    };
    // The first call only inserts; later calls swap pages only when the step differs from
    // tovUpgradeStep_, so asking for the current step leaves the view in place.
    if (tovCurrentViewController_ == nullptr) {
        insert(chosen->tovView());
    } else if (tovUpgradeStep_ != step) {
        QWidget* leaving = tovCurrentViewController_->tovView();
        pageArea->removeWidget(leaving);
        leaving->hide();
        // Unparenting takes the leaving view out of the window's widget tree without deleting it.
        leaving->setParent(nullptr);
        insert(chosen->tovView());
    }
    tovCurrentViewController_ = chosen;
    return *chosen;
}

void MainWindowController::tov_prepareStepAttribute() {
    const QFont titleFont = ui_->tovStep1Box->font();
    const QFont textFont = ui_->tovStep1Field->font();
    // Called black and gray, but taken from the theme's text and window colors.
    const QColor black = palette().color(QPalette::Active, QPalette::WindowText);
    // Half way to the background: gray on light and on dark themes alike.
    const QColor gray = mixed(black, palette().color(QPalette::Active, QPalette::Window));
    setTovBlackTitleAttribute({titleFont, black});
    setTovGrayTitleAttribute({titleFont, gray});
    setTovBlackTextAttribute({textFont, black});
    setTovGrayTextAttribute({textFont, gray});
}

void MainWindowController::updateStepBox() {
    const long current = tovUpgradeStep_;
    if (current < 1 || current > 3) {
        return;
    }
    for (int step = 1; step <= 3; ++step) {
        const bool isCurrent = step == current;
        QGroupBox* box = tovStepBox(step);
        QLabel* field = tovStepField(step);
        applyAttribute(box, isCurrent ? tovBlackTitleAttribute_ : tovGrayTitleAttribute_);
        box->setTitle(localized(kStepKeys[step - 1].title));
        applyAttribute(field, isCurrent ? tovBlackTextAttribute_ : tovGrayTextAttribute_);
        field->setText(localized(kStepKeys[step - 1].text));
        box->update();
    }
}

void MainWindowController::tov_updateButtonFrame() {
    QPushButton* cancel = ui_->tovCancelButton;
    QPushButton* forward = ui_->tovNextButton;
    QPushButton* back = ui_->tovPreviousButton;
    // Step 3, and any step other than 1 and 2, shows End.
    const char* forwardKey = "Button_End";
    if (tovUpgradeStep_ == 1) {
        forwardKey = "Button_Next";
    } else if (tovUpgradeStep_ == 2) {
        forwardKey = "Button_Start";
    }

    cancel->setText(localized("Button_Cancel"));
    // Fitted frames keep the current origin with the size the new title asks for; the widths taken
    // before retitling let the layout work out how far each button grew.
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
    // Tells the row the frames moved so it realigns the trailing pair and updates its size hint.
    ui_->buttonRow->buttonFramesChanged();
}

bool MainWindowController::tov_versionGate() const {
    // Models that are not set are passed on as null pointers.
    return versionGate(app_.tovDeviceModel().get(), app_.tovRomModel().get(), app_.tovAppUpdateMode());
}

void MainWindowController::updateUI() {
    QPushButton* cancel = ui_->tovCancelButton;
    QPushButton* forward = ui_->tovNextButton;
    QPushButton* back = ui_->tovPreviousButton;
    if (tovUpgradeStep_ == 1) {
        back->setEnabled(false);
        forward->setEnabled(true);
        cancel->setEnabled(true);
    } else if (tovUpgradeStep_ == 2) {
        // On step 2 the buttons are usable only while the page is at its default progress.
        const bool idle = tovUpgradeS2ViewController_->tovProgressOfStep2() == Step2Progress::Default;
        cancel->setEnabled(idle);
        back->setEnabled(idle);
        // Start stays disabled while the version gate returns true.
        forward->setEnabled(idle && !tov_versionGate());
    } else {
        forward->setEnabled(true);
        cancel->setEnabled(false);
        back->setEnabled(false);
    }
    tov_updateButtonFrame();
    updateStepBox();
    repaint();
}

void MainWindowController::nextButtonDidClicked() {
    long step = tovUpgradeStep_;
    if (step == 1) {
        Status status = Status::Success;
        {
            // The wait cursor covers only the step-1 check and is restored before any alert.
            const WaitCursor waiting;
            status = tovUpgradeS1ViewController_->canBecomeStep2();
        }
        // On success the page is swapped and refreshed before the step is recorded; a failure
        // keeps step 1.
        if (isSuccess(status)) {
            changeViewControllerWithStep(2);
            tovUpgradeS2ViewController_->updateUI();
            step = 2;
        } else {
            tov_showAlertWithErr(status, 1);
        }
    } else if (step == 2) {
        // Start hands off to the step-2 page; the step is not changed here.
        tovUpgradeS2ViewController_->shitfFRomMode();
    } else if (step == 3) {
        // End asks to quit; the recorded step stays 3 whether or not the request is granted.
        app_.terminate();
    }
    // Runs on every path, recording step 2 only after a successful check.
    setTovUpgradeStep(step);
    updateUI();
}

void MainWindowController::previousButtonDidClicked() {
    // Back never goes below step 1: from step 2 it gives 1, and from step 1 it stays 1.
    const long step = std::max(1L, tovUpgradeStep_ - 1);
    // The page is swapped before the step is recorded, since changeViewControllerWithStep compares
    // the new step with tovUpgradeStep_.
    UpgradeViewController& page = changeViewControllerWithStep(step);
    setTovUpgradeStep(step);
    page.updateUI();
    updateUI();
}

} // namespace tov
