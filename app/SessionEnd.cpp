#include "app/SessionEnd.h"

#include "app/WizardApp.h"

#include <QSessionManager>

namespace tov {

namespace {

class QtSessionEndRequest final : public SessionEndRequest {
public:
    explicit QtSessionEndRequest(QSessionManager& manager) : manager_(manager) {}

    bool allowsInteraction() override { return manager_.allowsInteraction(); }
    void cancel() override { manager_.cancel(); }

private:
    QSessionManager& manager_;
};

} // namespace

void answerSessionEnd(WizardApp& app, SessionEndRequest& request) {
    if (app.mayQuit()) {
        return;
    }
    // A session manager takes a cancel from a client that it let interact; when it does not,
    // Qt still offers the cancel through the error dialog channel.
    static_cast<void>(request.allowsInteraction());
    request.cancel();
}

void answerSessionEnd(WizardApp& app, QSessionManager& manager) {
    QtSessionEndRequest request(manager);
    answerSessionEnd(app, request);
}

} // namespace tov
