#pragma once

#include "OnboardingEnvironment.h"
#include "OnboardingPageView.h"
#include "onboarding/ReadyPage.h"

class QLabel;

namespace quorvel {

class ElidedLabel;

namespace onboarding {
class SymbolBadge;
}

// The last step: "You're All Set!", a card for the palette's shortcut and one for quick
// slot 1's, a tip about the settings and the link to the developer.
class ReadyPageView final : public OnboardingPageView<ReadyPage> {
public:
    explicit ReadyPageView(OnboardingEnvironment environment, QWidget* parent = nullptr);

private:
    QWidget* buildHeading(bool animated);
    QWidget* buildCards(bool animated);
    QWidget* buildFooter(bool animated);
    void refresh() override;

    onboarding::SymbolBadge* paletteIcon_ = nullptr;
    QLabel* paletteKeys_ = nullptr;
    QLabel* quickSlotKeys_ = nullptr;
    ElidedLabel* quickSlotDescription_ = nullptr;
};

}  // namespace quorvel
