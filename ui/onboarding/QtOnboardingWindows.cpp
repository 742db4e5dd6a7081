#include "QtOnboardingWindows.h"

#include <QPointer>

#include "OnboardingWindowWidget.h"
#include "X11Windows.h"

namespace quorvel {
namespace {

class QtOnboardingWindow final : public OnboardingWindow {
public:
    explicit QtOnboardingWindow(OnboardingEnvironment environment)
        : widget_(new OnboardingWindowWidget(environment, compositorRunning())) {
        placeCentred(*widget_);
    }

    // The window may be dropped from inside its own event handler (the last key or
    // click of the flow): it is freed once that handler has returned.
    ~QtOnboardingWindow() override {
        if (widget_) widget_->deleteLater();
    }

    void show(std::shared_ptr<OnboardingFlow> flow) override {
        widget_->showFlow(std::move(flow));
        showAndActivate(*widget_);
        widget_->raise();
    }

    void close() override { widget_->close(); }

private:
    QPointer<OnboardingWindowWidget> widget_;
};

}  // namespace

std::unique_ptr<OnboardingWindow> QtOnboardingWindows::createWindow() {
    return std::make_unique<QtOnboardingWindow>(environment_);
}

}  // namespace quorvel
