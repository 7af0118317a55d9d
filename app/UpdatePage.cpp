/*
 * Step 2 of the wizard: lays out captions, value fields and two percent bars, and acts as the
 * observer of the firmware update it owns. startUpdate hands the plan to the update, whose
 * callbacks come back through progressStateChanged, the bar and blink methods, printerRead and
 * updateEnded. progressStateChanged stores the state and then calls refresh, which reads it. A log
 * capture made when starting from the Default state lasts until updateEnded, which keeps its lines
 * as lastUpdateLog, records the outcome in the history file and then emits finished. Caption
 * layout runs at construction, on every resize and on each language change, and widens the value
 * columns to fit.
 */
#include "app/UpdatePage.h"

#include "app/Localization.h"
#include "app/PercentBar.h"
#include "text/Log.h"
#include "ui_UpdatePage.h"
#include "update/UpdateHistory.h"

#include <QEvent>
#include <algorithm>
#include <initializer_list>

namespace tov {

namespace {

// Room between a caption and its value.
constexpr int kCaptionGap = 12;

void sizeToFit(QWidget* widget) {
    widget->resize(widget->sizeHint());
}

int rightEdge(const QWidget* widget) {
    return widget->x() + widget->width();
}

// Gives the captions their texts, fits them and aligns their right edges on the largest one;
// returns that edge.
int alignCaptions(std::initializer_list<std::pair<QLabel*, const char*>> captions) {
    // Two passes: the first sets and fits every caption and finds the largest right edge, the
    // second right-aligns all of them on it. Captions at x 10 with widths 80 and 120 give an edge
    // of 130, so the first one moves to x 50.
    int right = 0;
    for (const auto& [caption, key] : captions) {
        caption->setText(localized(key));
        sizeToFit(caption);
        right = std::max(right, rightEdge(caption));
    }
    for (const auto& [caption, key] : captions) {
        caption->move(right - caption->width(), caption->y());
    }
    return right;
}

QString textOrEmpty(const std::optional<std::string>& text) {
    return text ? QString::fromStdString(*text) : QString();
}

// The message line of a state; none where it belongs to the stage (the blinking while writing)
// or keeps what it showed last.
const char* messageKey(ProgressState state) {
    // States without a key leave the message line untouched, so refresh does not overwrite the
    // blinking text set by writingMessageBlinked.
    switch (state) {
    case ProgressState::Default:
        return "Step2_Text_001";
    case ProgressState::Preparation:
        return "Step2_Text_002";
    case ProgressState::RomSending:
        return "Step2_Text_003";
    default:
        return nullptr;
    }
}

} // namespace

UpdatePage::UpdatePage(UpdatePlan& plan, UsbBackend& usb, const Clock& clock,
                       std::optional<std::filesystem::path> historyFile, QWidget* parent)
    : WizardPage(parent), ui_(std::make_unique<Ui::UpdatePage>()), plan_(plan),
      historyFile_(std::move(historyFile)), host_(clock), update_(host_, *this, usb, clock) {
    ui_->setupUi(this);
    // The designer's positions are read before layOutCaptions, which uses them as the least x of
    // the value fields and the bars.
    valueColumnX_ = ui_->printerNameField->x();
    barColumnX_ = ui_->sendBar->x();
    ui_->sendBar->setDoubleValue(0.0);
    ui_->writeBar->setDoubleValue(0.0);
    layOutCaptions();
}

UpdatePage::~UpdatePage() = default;

void UpdatePage::startUpdate() {
    // Before the start, which may end the update at once.
    if (state_ == ProgressState::Default) {
        capture_.emplace();
    }
    update_.start(plan_);
}

void UpdatePage::refresh() {
    const ProgressState state = state_;
    if (const char* key = messageKey(state)) {
        // A key missing from the string tables keeps the message that was there.
        if (const auto text = localizedIfPresent(key)) {
            ui_->messageField->setText(*text);
        }
    }
    // Without ROM data or a printer only the message line is refreshed.
    if (plan_.rom == nullptr || !plan_.printer) {
        return;
    }
    // The printer is shown as it was when the update started.
    if (state == ProgressState::Default) {
        const DeviceId& printer = plan_.printer->deviceId;
        ui_->printerNameField->setText(textOrEmpty(printer.model()));
        // A printer outside its normal mode shows "---" in place of a version.
        ui_->currentVersionField->setText(plan_.printer->inNormalMode ? textOrEmpty(printer.version())
                                                                      : QStringLiteral("---"));
    }
    ui_->newVersionField->setText(textOrEmpty(plan_.rom->version()));
    window()->update();
}

void UpdatePage::progressStateChanged(ProgressState state) {
    // The state is stored first because refresh reads state_, and the signal goes out only after
    // the fields show the new state.
    state_ = state;
    refresh();
    emit stateChanged(state);
}

void UpdatePage::sendBarMoved(float percent) {
    ui_->sendBar->setDoubleValue(static_cast<double>(percent));
}

void UpdatePage::writeBarMoved(float percent, bool drawNow) {
    ui_->writeBar->setDoubleValue(static_cast<double>(percent));
    if (drawNow) {
        ui_->writeBar->paintNow();
    }
}

void UpdatePage::writingMessageBlinked(bool shown) {
    ui_->messageField->setText(shown ? localized("Step2_Text_004") : QString());
}

void UpdatePage::printerRead(const DeviceId& printer) {
    // Written back only when the plan holds a printer; otherwise the read device ID is dropped.
    if (plan_.printer) {
        plan_.printer->deviceId = printer;
    }
}

void UpdatePage::updateEnded(const UpdateOutcome& outcome) {
    // The history line comes first, then the captured log is kept and the capture ended, and
    // finished is emitted last so its receivers already see lastUpdateLog. With no capture the
    // kept log is empty.
    recordInHistory(outcome);
    lastUpdateLog_ = capture_ ? capture_->lines() : QStringList();
    capture_.reset();
    emit finished(outcome);
}

void UpdatePage::recordInHistory(const UpdateOutcome& outcome) const {
    // Nothing is written without a history file or when the outcome holds no record.
    if (!historyFile_ || !outcome.record) {
        return;
    }
    // One short line, synced, at the end of the update.
    if (const auto failed = UpdateHistory(*historyFile_).append(*outcome.record)) {
        logWarning(LogArea::App, "the update history could not be written: ", *failed);
    } else {
        logDebug(LogArea::App, "update history: one line added to ", historyFile_->string());
    }
}

void UpdatePage::resizeEvent(QResizeEvent* event) {
    WizardPage::resizeEvent(event);
    // Captions are laid out again after every resize, since the value columns take the page's
    // width.
    layOutCaptions();
}

void UpdatePage::changeEvent(QEvent* event) {
    WizardPage::changeEvent(event);
    if (event->type() == QEvent::LanguageChange) {
        layOutCaptions();
    }
}

void UpdatePage::layOutCaptions() {
    const int captionRight = alignCaptions({{ui_->printerNameLabel, "Step2_Label_001"},
                                            {ui_->currentVersionLabel, "Step2_Label_002"},
                                            {ui_->newVersionLabel, "Step2_Label_003"}});
    // The two groups align separately, so the bar captions do not push the value fields and the
    // reverse.
    const int barCaptionRight =
        alignCaptions({{ui_->sendLabel, "Step2_Label_004"}, {ui_->writeLabel, "Step2_Label_007"}});
    // The columns move before the end labels are placed, because those labels follow the send
    // bar's new position and width.
    layOutValueColumns(captionRight, barCaptionRight);

    ui_->barMinimumLabel->setText(localized("Step2_Label_005"));
    sizeToFit(ui_->barMinimumLabel);
    ui_->barMinimumLabel->move(ui_->sendBar->x(), ui_->barMinimumLabel->y());

    ui_->barMaximumLabel->setText(localized("Step2_Label_006"));
    sizeToFit(ui_->barMaximumLabel);
    ui_->barMaximumLabel->move(rightEdge(ui_->sendBar) - ui_->barMaximumLabel->width(),
                               ui_->barMaximumLabel->y());
}

void UpdatePage::layOutValueColumns(int captionRight, int barCaptionRight) {
    const int pageWidth = width();
    // A field never starts left of where the description put it nor within 12 pixels of its
    // captions: with valueColumnX_ 100 and captionRight 130 the fields start at 142, and on a page
    // 400 wide they are 258 wide.
    const int valueX = std::max(valueColumnX_, captionRight + kCaptionGap);
    for (QLabel* field : {ui_->printerNameField, ui_->currentVersionField, ui_->newVersionField}) {
        // The width is clamped at 0 when the start lies past the page's right edge.
        field->setGeometry(valueX, field->y(), std::max(0, pageWidth - valueX), field->height());
    }
    const int barX = std::max(barColumnX_, barCaptionRight + kCaptionGap);
    for (PercentBar* bar : {ui_->sendBar, ui_->writeBar}) {
        bar->setGeometry(barX, bar->y(), std::max(0, pageWidth - barX), bar->height());
    }
    QLabel* message = ui_->messageField;
    // The message line keeps its x and only stretches to the page's right edge.
    message->setGeometry(message->x(), message->y(), std::max(0, pageWidth - message->x()), message->height());
}

QLabel* UpdatePage::printerNameLabel() const {
    return ui_->printerNameLabel;
}
QLabel* UpdatePage::printerNameField() const {
    return ui_->printerNameField;
}
QLabel* UpdatePage::currentVersionLabel() const {
    return ui_->currentVersionLabel;
}
QLabel* UpdatePage::currentVersionField() const {
    return ui_->currentVersionField;
}
QLabel* UpdatePage::newVersionLabel() const {
    return ui_->newVersionLabel;
}
QLabel* UpdatePage::newVersionField() const {
    return ui_->newVersionField;
}
QLabel* UpdatePage::barMinimumLabel() const {
    return ui_->barMinimumLabel;
}
QLabel* UpdatePage::barMaximumLabel() const {
    return ui_->barMaximumLabel;
}
QLabel* UpdatePage::sendLabel() const {
    return ui_->sendLabel;
}
PercentBar* UpdatePage::sendBar() const {
    return ui_->sendBar;
}
QLabel* UpdatePage::writeLabel() const {
    return ui_->writeLabel;
}
PercentBar* UpdatePage::writeBar() const {
    return ui_->writeBar;
}
QLabel* UpdatePage::messageField() const {
    return ui_->messageField;
}

} // namespace tov
