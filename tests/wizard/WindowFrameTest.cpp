/*
 * Checks that the main window's frame is written to the settings under MainWindow when the program
 * ends and read back at the next start. An end refused during writing must write nothing. Settings
 * are cleared first so earlier runs cannot affect the result.
 */
#include "WizardFixture.h"
#include "app/UpdatePage.h"

#include <QSettings>

namespace tov {
namespace {

class WindowFrameTest : public WizardFixture {
protected:
    // Only the ROM data file is written here; each test starts the wizard itself.
    void SetUp() override { writeRomFile("fw.dat", 0x1234, "1.20A"); }
};

TEST_F(WindowFrameTest, TheFrameIsSavedWhenTheProgramEndsAndRestoredAtTheNextStart) {
    // The frame goes to the test's own configuration folder, never the user's.
    EXPECT_TRUE(QSettings().fileName().startsWith(qEnvironmentVariable("XDG_CONFIG_HOME")));
    QSettings().remove(QStringLiteral("MainWindow"));

    start();
    const QSize designed = window().size();
    const QSize chosen = designed + QSize(120, 80);
    window().resize(chosen);
    ASSERT_TRUE(app->quit());
    EXPECT_TRUE(QSettings().contains(QStringLiteral("MainWindow")));
    // Tearing down ends the first program, so the second start has to read the saved frame.
    TearDown();

    start();
    EXPECT_EQ(window().size(), chosen);
    EXPECT_TRUE(window().isVisible());
}

TEST_F(WindowFrameTest, ARefusedEndSavesNothing) {
    QSettings().remove(QStringLiteral("MainWindow"));
    start();
    goToStepTwo();
    // RomWriting is a busy state, so the quit below is refused.
    enterState(ProgressState::RomWriting);
    EXPECT_FALSE(app->quit());
    EXPECT_FALSE(QSettings().contains(QStringLiteral("MainWindow")));
}

} // namespace
} // namespace tov
