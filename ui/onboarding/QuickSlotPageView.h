#pragma once

#include "OnboardingEnvironment.h"
#include "OnboardingPageView.h"
#include "onboarding/QuickSlotPage.h"

class QLabel;
class QLineEdit;
class QPushButton;

namespace quorvel {

class OnboardingFlow;
class PromptContentField;

// The first quick-slot step: slot 1's key and prompt, then either the three recommended
// prompts and "Create New Prompt", the form for a new prompt, or the line that says the
// slot is ready. `continueButton`, the card's button that moves on, takes the keyboard
// from the control that made the choice.
class QuickSlotPageView final : public OnboardingPageView<QuickSlotPage> {
public:
    QuickSlotPageView(OnboardingFlow& flow, OnboardingEnvironment environment, QWidget& continueButton,
                      QWidget* parent = nullptr);

private:
    QWidget* buildHeader(bool animated);
    QWidget* buildPreview();
    QWidget* buildChoices();
    QWidget* buildCreateForm();
    QWidget* buildSuccessLine();
    void refresh() override;

    QLabel* title_ = nullptr;
    QLabel* subtitle_ = nullptr;
    QLabel* keyCap_ = nullptr;
    QLabel* previewTitle_ = nullptr;
    QLabel* previewLine_ = nullptr;
    QWidget* choices_ = nullptr;
    QWidget* createForm_ = nullptr;
    QLineEdit* titleField_ = nullptr;
    PromptContentField* contentField_ = nullptr;
    QPushButton* createButton_ = nullptr;
    QWidget* successLine_ = nullptr;
    QLabel* successText_ = nullptr;
    QLabel* error_ = nullptr;
    QLabel* hint_ = nullptr;
    QWidget& continueButton_;
};

}  // namespace quorvel
