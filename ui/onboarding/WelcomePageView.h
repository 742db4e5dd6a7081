#pragma once

#include <vector>

#include "OnboardingEnvironment.h"
#include "OnboardingPageView.h"
#include "onboarding/WelcomePage.h"

class QHBoxLayout;
class QLabel;
class QPushButton;

namespace quorvel {

class ShortcutFieldView;
namespace onboarding {
class FlowButton;
}

// The welcome step: the logo and greeting, the three preset shortcuts as chips and a
// field to record another one. Choosing writes the palette shortcut at once.
class WelcomePageView final : public OnboardingPageView<WelcomePage> {
public:
    explicit WelcomePageView(OnboardingEnvironment environment, QWidget* parent = nullptr);

private:
    QWidget* buildLogo(bool animated);
    QWidget* buildChoices();
    void refresh() override;

    std::vector<onboarding::FlowButton*> presetButtons_;
    QHBoxLayout* customRow_ = nullptr;
    ShortcutFieldView* field_ = nullptr;
    QLabel* refusal_ = nullptr;
};

}  // namespace quorvel
