#pragma once

#include <QWidget>

namespace tov {

// A page of the wizard, shown in the window's page area for its step. Main thread only.
class WizardPage : public QWidget {
public:
    using QWidget::QWidget;

    // Shows what the page holds now; called whenever the window shows the page.
    virtual void refresh() {}
};

} // namespace tov
