#pragma once

class QSessionManager;

namespace tov {

class WizardApp;

// The desktop's request to end the session, as far as the program answers it.
class SessionEndRequest {
public:
    SessionEndRequest() = default;
    SessionEndRequest(const SessionEndRequest&) = delete;
    SessionEndRequest& operator=(const SessionEndRequest&) = delete;
    virtual ~SessionEndRequest() = default;

    // Asks the session manager to let the program take part; false when it refuses.
    virtual bool allowsInteraction() = 0;
    // Asks the session manager not to end the session.
    virtual void cancel() = 0;
};

// Answers the end of the session by the quit rule: while the printer is being changed it is
// refused as a quit request is (with a beep), otherwise it goes ahead untouched.
void answerSessionEnd(WizardApp& app, SessionEndRequest& request);

// The same answer to Qt's session manager.
void answerSessionEnd(WizardApp& app, QSessionManager& manager);

} // namespace tov
