/*
 * Gives the desktop beep through QApplication::beep.
 */
#include "app/Beeper.h"

#include <QApplication>

namespace tov {

void SystemBeeper::beep() {
    QApplication::beep();
}

} // namespace tov
