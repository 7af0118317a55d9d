/*
 * Checks the button row of the live wizard window as titles change. With the localized titles
 * replaced through TextOverride, it moves between steps 1 and 2 and compares each button's
 * position and size with what was measured on step 1. SetUp attaches a printer so that Next can
 * pass the printer check.
 */
#include "TextOverride.h"
#include "WizardFixture.h"
#include "app/ButtonLayout.h"
#include "app/UpdatePage.h"

#include <QPushButton>

namespace tov {
namespace {

// The x just past the widget's right side, in its parent's coordinates.
int rightEdge(const QWidget* widget) {
    return widget->x() + widget->width();
}

class ButtonRowTest : public WizardFixture {
protected:
    void SetUp() override {
        writeRomFile("fw.dat", 0x1234, "1.20A");
        start();
        (void)attachPrinter(0x1234, "10", "1.10A");
    }

    // Through the printer check to step 2, or back to step 1, as a user does.
    void goTo(int step) const {
        // Next from step 1 runs the printer check; Back from step 2 returns to step 1.
        if (step != window().step()) {
            (step == 2 ? window().nextButton() : window().backButton())->click();
        }
        ASSERT_EQ(window().step(), step);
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
    QPushButton* cancel = window().cancelButton();
    QPushButton* back = window().backButton();
    QPushButton* forward = window().nextButton();
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        const TextOverride texts({{"Button_Cancel", row.cancel},
                                  {"Button_Back", row.back},
                                  {"Button_Next", row.next},
                                  {"Button_Start", row.start}});
        goTo(1);
        // Applies the replaced titles on step 1 before the reference positions are taken.
        window().refresh();
        // Measured from the row's right edge: the window may grow with the page it shows.
        const auto rowRight = [forward] { return forward->parentWidget()->width(); };
        // Reference values from step 1: the forward button's distance from the row's right edge,
        // the gap after Back, and Cancel's x.
        const int forwardInset = rowRight() - rightEdge(forward);
        const int gap = forward->x() - rightEdge(back);
        const int cancelX = cancel->x();

        // Going to step 2, back and forward again swaps Next for Start and back, so the layout
        // must hold in both directions.
        for (const int step : {2, 1, 2}) {
            SCOPED_TRACE(testing::Message() << "step " << step);
            goTo(step);
            EXPECT_EQ(forward->text(), step == 1 ? row.next : row.start);
            EXPECT_EQ(rowRight() - rightEdge(forward), forwardInset);
            EXPECT_EQ(forward->x() - rightEdge(back), gap);
            EXPECT_EQ(cancel->x(), cancelX);
            for (QPushButton* button : {cancel, back, forward}) {
                SCOPED_TRACE(button->text().toStdString());
                // Each button is as wide as its title needs, but never narrower than
                // kMinimumButtonWidth, and as tall as its size hint.
                EXPECT_EQ(button->width(), std::max(kMinimumButtonWidth, button->sizeHint().width()));
                EXPECT_EQ(button->height(), button->sizeHint().height());
            }
            // The row keeps room for all three.
            EXPECT_LT(rightEdge(cancel), back->x());
            EXPECT_LE(rightEdge(forward), window().nextButton()->parentWidget()->width());
        }
    }
}

// Each of the three buttons stays visible on all three steps.
TEST_F(ButtonRowTest, ButtonsAreNeverHidden) {
    for (const int step : {1, 2, 3}) {
        if (step == 2) {
            goTo(2);
        } else if (step == 3) {
            goToStepThree();
        }
        for (QPushButton* button :
             {window().cancelButton(), window().backButton(), window().nextButton()}) {
            EXPECT_TRUE(button->isVisible()) << "step " << step;
        }
    }
}

} // namespace
} // namespace tov
