#pragma once

#include <QWidget>
#include <memory>

#include "OnboardingEnvironment.h"
#include "common/Signal.h"

class QPushButton;
class QVBoxLayout;

namespace quorvel {

class OnboardingFlow;
class ProgressDots;

// The onboarding card: the progress dots and "Skip" above, the page of the current step,
// "Back" and the primary button below. A page is built afresh each time its step is
// shown. The flow's keys are not handled here but by the window, in one place.
class OnboardingView final : public QWidget {
public:
    static constexpr int kWidth = 820;
    static constexpr int kHeight = 660;

    OnboardingView(OnboardingEnvironment environment, std::shared_ptr<OnboardingFlow> flow, QWidget* parent = nullptr);
    ~OnboardingView() override;

    OnboardingFlow& flow() const { return *flow_; }
    // The page shown now.
    QWidget* page() const { return page_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QWidget* buildHeader();
    QWidget* buildFooter();
    // Follows the flow: a new page when the step changed, and the buttons' states.
    void refresh();
    QWidget* makePage();
    void orderTabs();

    OnboardingEnvironment environment_;
    std::shared_ptr<OnboardingFlow> flow_;
    ProgressDots* dots_ = nullptr;
    QPushButton* skipButton_ = nullptr;
    QPushButton* backButton_ = nullptr;
    QPushButton* primaryButton_ = nullptr;
    QVBoxLayout* pageArea_ = nullptr;
    QWidget* page_ = nullptr;
    int pageStep_ = -1;
    Connection flowChanged_;
};

}  // namespace quorvel
