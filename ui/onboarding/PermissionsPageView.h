#pragma once

#include "OnboardingEnvironment.h"
#include "OnboardingPageView.h"
#include "onboarding/PermissionsPage.h"

class QLabel;
class QProgressBar;
class QPushButton;

namespace quorvel {

class OnboardingFlow;
namespace onboarding {
class SymbolBadge;
}

// The permission step: a shield, the texts of the permission's state, one card with its
// "Grant Access" button, "Granted" badge or progress while checking, and the status line.
class PermissionsPageView final : public OnboardingPageView<PermissionsPage> {
public:
    PermissionsPageView(OnboardingFlow& flow, OnboardingEnvironment environment, QWidget* parent = nullptr);

private:
    QWidget* buildHeader(bool animated);
    QWidget* buildCard(bool animated);
    QWidget* buildFooter();
    void refresh() override;

    QLabel* shield_ = nullptr;
    QLabel* title_ = nullptr;
    QLabel* subtitle_ = nullptr;
    QWidget* card_ = nullptr;
    onboarding::SymbolBadge* cardIcon_ = nullptr;
    QPushButton* grantButton_ = nullptr;
    QWidget* grantedBadge_ = nullptr;
    QProgressBar* checking_ = nullptr;
    QWidget* grantedStatus_ = nullptr;
    QLabel* missingStatus_ = nullptr;
    QLabel* explanation_ = nullptr;
};

}  // namespace quorvel
