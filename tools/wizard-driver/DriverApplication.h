#pragma once

#include <QApplication>
#include <functional>

namespace tov::driver {

// The application of a driver run: after every event that the main thread has handled, and
// that no other event handler is still busy with, it calls the watcher. That is the moment at
// which a user could look at the window: whatever a handler changed has been done, and what a
// worker thread hands over comes as events of their own.
class DriverApplication final : public QApplication {
    Q_OBJECT

public:
    DriverApplication(int& argc, char** argv);

    // Called after each handled event; an empty function stops the watching.
    void setEventWatcher(std::function<void()> watcher) { watcher_ = std::move(watcher); }

    bool notify(QObject* receiver, QEvent* event) override;

private:
    std::function<void()> watcher_;
    int depth_ = 0;
};

} // namespace tov::driver
