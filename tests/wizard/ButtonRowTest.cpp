#include "TextOverride.h"
#include "WizardFixture.h"
#include "app/ButtonLayout.h"
#include "update/Step2Progress.h"
#include "update/UpgradeS2ViewController.h"

#include <QPushButton>

namespace tov {
namespace {

int rightEdge(const QWidget* widget) {
    return widget->x() + widget->width();
}

class ButtonRowTest : public WizardFixture {
protected:
    void SetUp() override {
        writeRomFile("fw.dat", 0x1234, "1.10A");
        start();
    }
};

TEST_F(ButtonRowTest, ForwardKeepsItsRightEdgeBackFollowsCancelOnlyWidens) {
    const struct {
        const char* what;
        QString cancel, back, next, start;
    } rows[] = {
        {"short titles", "No", "<", "Go", "Run"},
        {"the default texts", "Cancel", "Back", "Next", "Start"},
        {"Start wider than the minimum", "Cancel", "Back", "Next", "Start the firmware update now"},
        {"Next wide, Start short", "Cancel", "Back", "Continue with the next step", "Go"},
        {"every title wide", "Cancel and close this window", "Back to the printer check",
         "Continue with the next step", "Start the firmware update now"},
    };
    QPushButton* cancel = window().tovCancelButton();
    QPushButton* back = window().tovPreviousButton();
    QPushButton* forward = window().tovNextButton();
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        const TextOverride texts({{"Button_Cancel", row.cancel},
                                  {"Button_Back", row.back},
                                  {"Button_Next", row.next},
                                  {"Button_Start", row.start}});
        window().setTovUpgradeStep(1);
        window().updateUI();
        const int forwardRight = rightEdge(forward);
        const int gap = forward->x() - rightEdge(back);
        const int cancelX = cancel->x();

        for (const long step : {2L, 1L, 2L}) {
            SCOPED_TRACE(testing::Message() << "step " << step);
            window().setTovUpgradeStep(step);
            window().updateUI();
            EXPECT_EQ(forward->text(), step == 1 ? row.next : row.start);
            EXPECT_EQ(rightEdge(forward), forwardRight);
            EXPECT_EQ(forward->x() - rightEdge(back), gap);
            EXPECT_EQ(cancel->x(), cancelX);
            for (QPushButton* button : {cancel, back, forward}) {
                SCOPED_TRACE(button->text().toStdString());
                EXPECT_EQ(button->width(), std::max(kMinimumButtonWidth, button->sizeHint().width()));
                EXPECT_EQ(button->height(), button->sizeHint().height());
            }
            // The row keeps room for all three.
            EXPECT_LT(rightEdge(cancel), back->x());
            EXPECT_LE(rightEdge(forward), window().tovNextButton()->parentWidget()->width());
        }
    }
}

TEST_F(ButtonRowTest, ButtonsAreNeverHidden) {
    for (const long step : {1L, 2L, 3L}) {
        window().setTovUpgradeStep(step);
        window().updateUI();
        for (QPushButton* button :
             {window().tovCancelButton(), window().tovPreviousButton(), window().tovNextButton()}) {
            EXPECT_TRUE(button->isVisible()) << "step " << step;
        }
    }
}

} // namespace
} // namespace tov
