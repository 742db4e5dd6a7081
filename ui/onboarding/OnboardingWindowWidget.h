#pragma once

#include <QWidget>
#include <memory>
#include <optional>

#include "OnboardingEnvironment.h"

namespace quorvel {

class OnboardingFlow;
class OnboardingView;

// The onboarding's window: 920 x 740, frameless, above other windows, with the card in
// its middle on a clear margin (translucent with a compositing manager, else cut to the
// card's rounded shape). Dragging its background moves it. It handles the flow's keys in
// one place; the user closing it skips the flow rather than quitting the program.
class OnboardingWindowWidget final : public QWidget {
public:
    static constexpr int kWidth = 920;
    static constexpr int kHeight = 740;

    OnboardingWindowWidget(OnboardingEnvironment environment, bool translucent);

    // Shows a fresh card for `flow` in place of the one shown.
    void showFlow(std::shared_ptr<OnboardingFlow> flow);
    OnboardingView* view() const { return view_; }

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    QRect cardRect() const;

    OnboardingEnvironment environment_;
    bool translucent_;
    OnboardingView* view_ = nullptr;
    // Where the pointer holds the window while its background is dragged.
    std::optional<QPoint> dragOffset_;
};

}  // namespace quorvel
