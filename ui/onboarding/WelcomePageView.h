#pragma once

#include <QWidget>
#include <vector>

#include "OnboardingEnvironment.h"
#include "onboarding/WelcomePage.h"

class QHBoxLayout;
class QLabel;
class QPushButton;

namespace quorvel {

class ShortcutFieldView;

// The welcome step: the logo and greeting, the three preset shortcuts as chips and a
// field to record another one. Choosing writes the palette shortcut at once.
class WelcomePageView final : public QWidget {
public:
    explicit WelcomePageView(OnboardingEnvironment environment, QWidget* parent = nullptr);

    WelcomePage& model() { return model_; }

private:
    QWidget* buildLogo(bool animated);
    QWidget* buildChoices();
    void refresh();

    WelcomePage model_;
    std::vector<QPushButton*> presetButtons_;
    QHBoxLayout* customRow_ = nullptr;
    ShortcutFieldView* field_ = nullptr;
    QLabel* refusal_ = nullptr;
    Connection modelChanged_;
};

}  // namespace quorvel
