/*
 * Checks the window's alert queue. Only one window-modal message box is shown at a time; later
 * alerts wait in order, and each is shown when the one before it ends. Each alert is begun with a
 * show callback and an end callback taking a return code, and the fixture logs both to a journal
 * so the order can be compared. The default button ends with code 1 and a second button with 0.
 * Escape ends with the second button's code when there is one and with the default's otherwise.
 */
#include "app/WindowAlerts.h"

#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace tov {
namespace {

class WindowAlertsTest : public ::testing::Test {
protected:
    // Runs deletions queued with deleteLater before the fixture's members are destroyed.
    void TearDown() override { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }

    // Begins an alert that notes its showing and its end in the journal.
    void begin(const QString& message, std::optional<QString> secondButton = std::nullopt,
               std::optional<QString> defaultButton = std::nullopt, AlertStyle style = AlertStyle::Warning) {
        // The message text also serves as the alert's name in the journal.
        const std::string name = message.toStdString();
        alerts.begin(
            AlertTexts{message, std::move(defaultButton), std::move(secondButton), style},
            [this, name] { journal.push_back("show " + name); },
            [this, name](int code) { journal.push_back("end " + name + " " + std::to_string(code)); });
    }

    // Looks among the visible box's buttons by text and returns null when none has that title; a
    // visible alert must exist.
    QPushButton* buttonTitled(const QString& title) const {
        for (QAbstractButton* button : alerts.visibleAlert()->buttons()) {
            if (button->text() == title) {
                return qobject_cast<QPushButton*>(button);
            }
        }
        return nullptr;
    }

    QWidget window;
    // The queue is built on the window member declared above it, so the two members must keep this
    // order.
    WindowAlerts alerts{window};
    std::vector<std::string> journal;
};

TEST_F(WindowAlertsTest, ASecondAlertWaitsUntilTheFirstHasClosed) {
    begin("first");
    begin("second");
    ASSERT_NE(alerts.visibleAlert(), nullptr);
    EXPECT_EQ(alerts.visibleAlert()->text(), QStringLiteral("first"));
    EXPECT_EQ(alerts.waitingCount(), 1U);
    EXPECT_EQ(journal, (std::vector<std::string>{"show first"}));

    // Ending the first alert shows the waiting one straight away, without any events being run.
    alerts.visibleAlert()->defaultButton()->click();
    ASSERT_NE(alerts.visibleAlert(), nullptr);
    EXPECT_EQ(alerts.visibleAlert()->text(), QStringLiteral("second"));
    alerts.visibleAlert()->defaultButton()->click();
    EXPECT_EQ(alerts.visibleAlert(), nullptr);
    EXPECT_EQ(journal,
              (std::vector<std::string>{"show first", "end first 1", "show second", "end second 1"}));
}

TEST_F(WindowAlertsTest, ReturnCodeIsOneForTheDefaultButtonAndZeroForTheSecond) {
    const struct {
        const char* what;
        bool twoButtons;
        bool pressSecond;
        bool pressEscape;
        int code;
    } rows[] = {
        {"one button, pressed", false, false, false, 1},
        {"one button, Escape", false, false, true, 1},
        {"two buttons, default pressed", true, false, false, 1},
        {"two buttons, second pressed", true, true, false, 0},
        {"two buttons, Escape", true, false, true, 0},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        // The journal is cleared for each row, so the two entries checked below belong to this
        // alert only.
        journal.clear();
        begin("question", row.twoButtons ? std::optional<QString>(QStringLiteral("Stay")) : std::nullopt,
              QStringLiteral("Go"));
        QMessageBox* box = alerts.visibleAlert();
        ASSERT_NE(box, nullptr);
        EXPECT_EQ(box->windowModality(), Qt::WindowModal);
        EXPECT_EQ(box->buttons().size(), row.twoButtons ? 2 : 1);
        // Go is passed as the default title and must be the default button in both layouts.
        EXPECT_EQ(box->defaultButton(), buttonTitled(QStringLiteral("Go")));
        if (row.pressEscape) {
            // Escape on a single-button box still ends it with code 1.
            QTest::keyClick(box, Qt::Key_Escape);
        } else {
            buttonTitled(row.pressSecond ? QStringLiteral("Stay") : QStringLiteral("Go"))->click();
        }
        ASSERT_EQ(journal.size(), 2U);
        EXPECT_EQ(journal[1], "end question " + std::to_string(row.code));
        EXPECT_EQ(alerts.visibleAlert(), nullptr);
    }
}

TEST_F(WindowAlertsTest, StyleAndButtonTitlesShowOnTheBox) {
    const struct {
        AlertStyle style;
        QMessageBox::Icon icon;
    } rows[] = {{AlertStyle::Warning, QMessageBox::Warning},
                {AlertStyle::Informational, QMessageBox::Information},
                {AlertStyle::Critical, QMessageBox::Critical}};
    for (const auto& row : rows) {
        begin("styled", std::nullopt, std::nullopt, row.style);
        QMessageBox* box = alerts.visibleAlert();
        ASSERT_NE(box, nullptr);
        EXPECT_EQ(box->icon(), row.icon);
        EXPECT_TRUE(box->informativeText().isEmpty());
        // Without a title of its own the default button is the toolkit's OK.
        EXPECT_EQ(box->defaultButton(), box->button(QMessageBox::Ok));
        // Each box is ended so that the next row's alert becomes the visible one.
        box->defaultButton()->click();
    }
}

} // namespace
} // namespace tov
