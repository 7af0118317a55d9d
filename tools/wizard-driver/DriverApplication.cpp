#include "tools/wizard-driver/DriverApplication.h"

#include <QThread>

namespace tov::driver {

DriverApplication::DriverApplication(int& argc, char** argv) : QApplication(argc, argv) {
}

bool DriverApplication::notify(QObject* receiver, QEvent* event) {
    // Only the main thread's events: the window is watched from there.
    if (QThread::currentThread() != thread()) {
        return QApplication::notify(receiver, event);
    }
    ++depth_;
    const bool handled = QApplication::notify(receiver, event);
    --depth_;
    if (depth_ == 0 && watcher_) {
        // Events sent while the watcher acts belong to its action, not to a new moment.
        ++depth_;
        watcher_();
        --depth_;
    }
    return handled;
}

} // namespace tov::driver
