#pragma once

#include <QAbstractAnimation>
#include <QAnimationGroup>
#include <QPushButton>
#include <memory>

#include "fakes/FakeKeyCapture.h"
#include "fakes/OnboardingTestbed.h"
#include "onboarding/OnboardingEnvironment.h"
#include "onboarding/OnboardingFlow.h"
#include "shell/ShortcutMatchingPause.h"

namespace quorvel {

// The onboarding's widgets over the core on the fakes.
struct OnboardingWidgetTestbed : OnboardingTestbed {
    FakeKeyCapture keyCapture;
    ShortcutMatchingPause matchingPause;

    OnboardingEnvironment environment() {
        return OnboardingEnvironment{settings,  store,         builtIns,   env.uuids,     env.clock, env.loop,
                                     workspace, notifications, keyCapture, matchingPause, alerts};
    }

    // A flow whose quick-slot step is passed already, moved on to `step` by the right key.
    std::shared_ptr<OnboardingFlow> flowAt(int step, std::function<void()> onComplete = {}) {
        auto flow = std::make_shared<OnboardingFlow>(settings, permissions(), std::move(onComplete));
        if (step > OnboardingFlow::quickSlot) flow->setQuickSlotSelected(true);
        for (int moved = 0; moved < step; ++moved) flow->handleKey(OnboardingFlow::Key::right);
        return flow;
    }
};

// Brings every entrance of `window` to its end and holds what breathes at rest, without
// waiting: the page as it stands once it has come in.
inline void settleAnimations(QWidget& window) {
    for (QAbstractAnimation* animation : window.findChildren<QAbstractAnimation*>()) {
        if (animation->group()) continue;
        const int end = animation->totalDuration();
        animation->setCurrentTime(end < 0 ? 0 : end);
        if (end < 0) animation->pause();
    }
}

}  // namespace quorvel
