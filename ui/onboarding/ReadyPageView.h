#pragma once

#include <QWidget>

#include "OnboardingEnvironment.h"
#include "onboarding/ReadyPage.h"

class QLabel;

namespace quorvel {

// The last step: "You're All Set!", a card for the palette's shortcut and one for quick
// slot 1's, a tip about the settings and the link to the developer.
class ReadyPageView final : public QWidget {
public:
    explicit ReadyPageView(OnboardingEnvironment environment, QWidget* parent = nullptr);

    ReadyPage& model() { return model_; }

private:
    QWidget* buildHeading(bool animated);
    QWidget* buildCards(bool animated);
    QWidget* buildFooter(bool animated);
    void refresh();

    ReadyPage model_;
    QLabel* paletteKeys_ = nullptr;
    QLabel* quickSlotKeys_ = nullptr;
    QLabel* quickSlotDescription_ = nullptr;
    Connection modelChanged_;
};

}  // namespace quorvel
