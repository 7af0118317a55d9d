/*
 * Builds and lays out the step-2 page and keeps its text in step with the progress state. The
 * constructor sets up the generated form and records where the form puts the value fields and the
 * bars. It then resets the state and both bars, lays out the captions and watches the page, so
 * that each resize lays them out again. Each caption group is localized, fitted and right-aligned
 * on its widest member, and the value fields or bars are kept a fixed gap to its right. updateUI
 * picks the message for the state and fills the printer and version fields from the app's models.
 */
#include "update/UpgradeS2ViewController.h"

#include "app/AppController.h"
#include "app/Localization.h"
#include "app/MainWindowController.h"
#include "app/ProgressIndicator.h"
#include "link/DeviceId.h"
#include "rom/RomFile.h"
#include "ui_UpgradeS2View.h"
#include "update/Step2Progress.h"

#include <QEvent>
#include <algorithm>
#include <initializer_list>

namespace tov {

namespace {

// Room between a caption and its value.
constexpr int kCaptionGap = 12;

// Uses the size hint, so a longer localized text makes the widget wider.
void sizeToFit(QWidget* widget) {
    widget->resize(widget->sizeHint());
}

int rightEdge(const QWidget* widget) {
    return widget->x() + widget->width();
}

// Gives the captions their texts, fits them and aligns their right edges on the largest
// one; returns that edge.
int alignCaptions(std::initializer_list<std::pair<QLabel*, const char*>> captions) {
    // Starts at 0, so an empty list returns 0.
    int right = 0;
    for (const auto& [caption, key] : captions) {
        caption->setText(localized(key));
        sizeToFit(caption);
        right = std::max(right, rightEdge(caption));
    }
    // A second pass is needed because the largest right edge is known only once every caption is
    // fitted. For example, with edges 80 and 110, a caption 60 wide moves to x 50.
    for (const auto& [caption, key] : captions) {
        caption->move(right - caption->width(), caption->y());
    }
    return right;
}

QString textOrEmpty(const std::optional<std::string>& text) {
    return text ? QString::fromStdString(*text) : QString();
}

} // namespace

UpgradeS2ViewController::UpgradeS2ViewController(AppController& app, MainWindowController& windowController)
    : UpgradeViewController(app, windowController), ui_(std::make_unique<Ui::UpgradeS2View>()),
      clock_(app.environment().clock) {
    ui_->setupUi(tovView());
    // These positions are taken before any layout runs, so later layouts never move the columns
    // left of where the form puts them.
    valueColumnX_ = ui_->tovPrinterNameField->x();
    barColumnX_ = ui_->tovSendIndicator->x();
    awakeFromNib();
    // Resize events of the page now reach eventFilter, which redoes the caption layout.
    tovView()->installEventFilter(this);
}

UpgradeS2ViewController::~UpgradeS2ViewController() {
    // A stage still running (only when the page goes in the middle of an update) ends first.
    stageThread_.stop();
}

void UpgradeS2ViewController::setTovProgressOfStep2(std::optional<std::string_view> state) {
    std::optional<std::string> next = state ? std::optional<std::string>(*state) : std::nullopt;
    // An equal value emits nothing, including none after none, so listeners hear
    // progressOfStep2Changed only on a real change.
    if (next == tovProgressOfStep2_) {
        return;
    }
    tovProgressOfStep2_ = std::move(next);
    emit progressOfStep2Changed();
}

QLabel* UpgradeS2ViewController::tovPrinterNameLabel() const {
    return ui_->tovPrinterNameLabel;
}
QLabel* UpgradeS2ViewController::tovPrinterNameField() const {
    return ui_->tovPrinterNameField;
}
QLabel* UpgradeS2ViewController::tovCurrentVersionLabel() const {
    return ui_->tovCurrentVersionLabel;
}
QLabel* UpgradeS2ViewController::tovCurrentVersionField() const {
    return ui_->tovCurrentVersionField;
}
QLabel* UpgradeS2ViewController::tovNewVersionLabel() const {
    return ui_->tovNewVersionLabel;
}
QLabel* UpgradeS2ViewController::tovNewVersionField() const {
    return ui_->tovNewVersionField;
}
QLabel* UpgradeS2ViewController::tovIndicatorLabelMax() const {
    return ui_->tovIndicatorLabelMax;
}
QLabel* UpgradeS2ViewController::tovIndicatorLabelMin() const {
    return ui_->tovIndicatorLabelMin;
}
QLabel* UpgradeS2ViewController::tovSendLabel() const {
    return ui_->tovSendLabel;
}
ProgressIndicator* UpgradeS2ViewController::tovSendIndicator() const {
    return ui_->tovSendIndicator;
}
QLabel* UpgradeS2ViewController::tovWriteLabel() const {
    return ui_->tovWriteLabel;
}
ProgressIndicator* UpgradeS2ViewController::tovWriteIndicator() const {
    return ui_->tovWriteIndicator;
}
QLabel* UpgradeS2ViewController::tovMessageField() const {
    return ui_->tovMessageField;
}

void UpgradeS2ViewController::awakeFromNib() {
    // Goes through the setter, and the state starts as none, so the first call emits
    // progressOfStep2Changed.
    setTovProgressOfStep2(Step2Progress::Default);
    ui_->tovSendIndicator->setDoubleValue(0.0);
    ui_->tovWriteIndicator->setDoubleValue(0.0);
    tov_updateControlUI();
}

void UpgradeS2ViewController::tov_updateControlUI() {
    const int captionRight = alignCaptions({{ui_->tovPrinterNameLabel, "Step2_Label_001"},
                                            {ui_->tovCurrentVersionLabel, "Step2_Label_002"},
                                            {ui_->tovNewVersionLabel, "Step2_Label_003"}});
    // The bar captions are aligned apart from the field captions, so the bars can start at a
    // different x than the value fields.
    const int barCaptionRight =
        alignCaptions({{ui_->tovSendLabel, "Step2_Label_004"}, {ui_->tovWriteLabel, "Step2_Label_007"}});
    tov_layOutValueColumns(captionRight, barCaptionRight);

    ui_->tovIndicatorLabelMin->setText(localized("Step2_Label_005"));
    sizeToFit(ui_->tovIndicatorLabelMin);
    // Comes after the columns are laid out, so the end labels follow the send bar's new place: the
    // minimum label sits at its left edge and the maximum label is flush with its right edge.
    ui_->tovIndicatorLabelMin->move(ui_->tovSendIndicator->x(), ui_->tovIndicatorLabelMin->y());

    ui_->tovIndicatorLabelMax->setText(localized("Step2_Label_006"));
    sizeToFit(ui_->tovIndicatorLabelMax);
    ui_->tovIndicatorLabelMax->move(rightEdge(ui_->tovSendIndicator) - ui_->tovIndicatorLabelMax->width(),
                                    ui_->tovIndicatorLabelMax->y());
}

void UpgradeS2ViewController::tov_layOutValueColumns(int captionRight, int barCaptionRight) {
    const int pageWidth = tovView()->width();
    // The column moves right only when the captions need it. For example, a designed x of 100 with
    // captions ending at 110 gives 122. Widths are clamped at 0 when the page is narrower than the
    // column start.
    const int valueX = std::max(valueColumnX_, captionRight + kCaptionGap);
    for (QLabel* field : {ui_->tovPrinterNameField, ui_->tovCurrentVersionField, ui_->tovNewVersionField}) {
        field->setGeometry(valueX, field->y(), std::max(0, pageWidth - valueX), field->height());
    }
    const int barX = std::max(barColumnX_, barCaptionRight + kCaptionGap);
    for (ProgressIndicator* bar : {ui_->tovSendIndicator, ui_->tovWriteIndicator}) {
        bar->setGeometry(barX, bar->y(), std::max(0, pageWidth - barX), bar->height());
    }
    QLabel* message = ui_->tovMessageField;
    message->setGeometry(message->x(), message->y(), std::max(0, pageWidth - message->x()),
                         message->height());
}

void UpgradeS2ViewController::updateUI() {
    const auto& state = tovProgressOfStep2_;
    const char* messageKey = nullptr;
    // Any other state, or a key with no localized text, leaves the message line as it was.
    if (!state || *state == Step2Progress::Default) {
        messageKey = "Step2_Text_001";
    } else if (*state == Step2Progress::Preparation) {
        messageKey = "Step2_Text_002";
    } else if (*state == Step2Progress::RomSending) {
        messageKey = "Step2_Text_003";
    }
    if (messageKey != nullptr) {
        if (const auto text = localizedIfPresent(messageKey)) {
            ui_->tovMessageField->setText(*text);
        }
    }

    const auto& device = app().tovDeviceModel();
    const auto& rom = app().tovRomModel();
    // Without both models, only the message line changes.
    if (device == nullptr || rom == nullptr) {
        return;
    }
    // The printer name and current version are filled only in the default state (or none), so they
    // keep their values through the later stages. Outside normal mode, the current version shows
    // dashes.
    if (!state || *state == Step2Progress::Default) {
        ui_->tovPrinterNameField->setText(textOrEmpty(device->model()));
        ui_->tovCurrentVersionField->setText(device->isNormalMode() ? textOrEmpty(device->version())
                                                                    : QStringLiteral("---"));
    }
    // Unlike the printer fields, the new version is refreshed in every state.
    ui_->tovNewVersionField->setText(textOrEmpty(rom->version()));
    tovView()->window()->update();
}

bool UpgradeS2ViewController::eventFilter(QObject* watched, QEvent* event) {
    if (watched == tovView() && event->type() == QEvent::Resize) {
        tov_updateControlUI();
    }
    // The event is always passed on to the base class and is not consumed here.
    return UpgradeViewController::eventFilter(watched, event);
}

} // namespace tov
