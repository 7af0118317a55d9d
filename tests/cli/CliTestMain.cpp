// The command line's parts run with an application and the window's English texts installed,
// as in the program.
#include "cli/EnglishTexts.h"

#include <QCoreApplication>
#include <gtest/gtest.h>

int main(int argc, char** argv) {
    testing::InitGoogleTest(&argc, argv);
    const QCoreApplication application(argc, argv);
    const tov::EnglishTexts texts;
    return RUN_ALL_TESTS();
}
