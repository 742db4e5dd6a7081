/*
 * Tests the onboarding pages' motion with animations on and off. kPages gives each step's parts
 * that enter once and those that breathe while the page is shown. open sets the animation setting,
 * builds the flow at that step, shows it in a fresh window and returns the page. With animations
 * off, every entering part must already be at rest, every breathing part already enlarged, and the
 * page must own no animation. With them on, entrances must start away from rest and settle,
 * breathing must grow, and leaving the page must delete it together with its looping animations.
 */
#include <gtest/gtest.h>

#include <QAbstractAnimation>
#include <QPointer>
#include <algorithm>

#include "OnboardingWidgetTestbed.h"
#include "onboarding/OnboardingMotion.h"
#include "onboarding/OnboardingStyle.h"
#include "onboarding/OnboardingView.h"
#include "onboarding/OnboardingWindowWidget.h"
#include "support/QtPolling.h"

namespace quorvel {
namespace {

using namespace std::chrono_literals;
using onboarding::GlowView;
using onboarding::MotionEffect;
using onboarding::SymbolBadge;

// The pages' moving parts: what comes in once, and what breathes while the page is shown.
struct PageMotion {
    int step;
    std::vector<const char*> entering;
    std::vector<const char*> breathing;
};

// Object names looked up on each page; an empty list means the page has no such part.
const PageMotion kPages[] = {
    {OnboardingFlow::welcome, {"onboarding-logo"}, {}},
    {OnboardingFlow::permissions, {"permission-card"}, {"permission-shield-glow", "permission-card-icon"}},
    {OnboardingFlow::quickSlot, {}, {"quick-slot-header-icon"}},
    {OnboardingFlow::ready,
     {"ready-check-mark", "palette-shortcut-card", "quick-slot-shortcut-card"},
     {"ready-check-glow", "palette-shortcut-card-icon", "quick-slot-shortcut-card-icon"}},
};

class OnboardingMotionTest : public ::testing::Test {
protected:
    QWidget* open(int step, bool animated) {
        // Set before the flow and window are built, so the page is made under this setting.
        bed.settings.enableAnimations.set(animated);
        flow = bed.flowAt(step);
        window = std::make_unique<OnboardingWindowWidget>(bed.environment(), false);
        window->showFlow(flow);
        window->show();
        return window->view()->page();
    }

    static QWidget* part(QWidget* page, const char* name) {
        auto* widget = page->findChild<QWidget*>(name);
        EXPECT_NE(widget, nullptr) << name;
        return widget;
    }

    // A widget without a MotionEffect counts as at rest; otherwise scale 1, opacity 1 and rotation
    // 0 are all required.
    static bool atRest(QWidget* widget) {
        auto* effect = dynamic_cast<MotionEffect*>(widget->graphicsEffect());
        return !effect || (effect->scale() == 1 && effect->opacity() == 1 && effect->rotation() == 0);
    }

    // Any widget that is neither a GlowView nor a SymbolBadge reads as 1, below every threshold
    // used here.
    static qreal breathScale(QWidget* widget) {
        if (auto* glow = dynamic_cast<GlowView*>(widget)) return glow->glowScale();
        auto* badge = dynamic_cast<SymbolBadge*>(widget);
        return badge ? badge->scale() : 1;
    }

    static QList<QAbstractAnimation*> running(QWidget* page) {
        QList<QAbstractAnimation*> result;
        for (QAbstractAnimation* animation : page->findChildren<QAbstractAnimation*>()) {
            if (animation->state() == QAbstractAnimation::Running) result.append(animation);
        }
        return result;
    }

    OnboardingWidgetTestbed bed;
    std::shared_ptr<OnboardingFlow> flow;
    std::unique_ptr<OnboardingWindowWidget> window;
};

TEST_F(OnboardingMotionTest, WithAnimationsOffEveryPageShowsItsFinalStateAtOnce) {
    for (const PageMotion& motion : kPages) {
        SCOPED_TRACE(motion.step);
        QWidget* page = open(motion.step, false);
        for (const char* name : motion.entering) EXPECT_TRUE(atRest(part(page, name))) << name;
        // With animations off, breathing parts show already enlarged, past 1.05.
        for (const char* name : motion.breathing) EXPECT_GT(breathScale(part(page, name)), 1.05) << name;
        // No animation object exists at all, running or stopped.
        EXPECT_TRUE(page->findChildren<QAbstractAnimation*>().isEmpty());
    }
}

TEST_F(OnboardingMotionTest, EntrancesSettleAndBreathingRunsUntilThePageIsLeft) {
    for (const PageMotion& motion : kPages) {
        SCOPED_TRACE(motion.step);
        QWidget* page = open(motion.step, true);
        // With animations on, entrances begin away from rest, then must settle within five
        // seconds.
        for (const char* name : motion.entering) EXPECT_FALSE(atRest(part(page, name))) << name;
        EXPECT_TRUE(waitUntil(
            [&] {
                return std::all_of(motion.entering.begin(), motion.entering.end(),
                                   [&](const char* name) { return atRest(part(page, name)); });
            },
            5s));
        for (const char* name : motion.breathing) {
            QWidget* widget = part(page, name);
            EXPECT_TRUE(waitUntil([&] { return breathScale(widget) > 1.02; }, 5s)) << name;
        }

        // QPointer turns null once its animation is deleted, which shows the loops ended with the
        // page.
        std::vector<QPointer<QAbstractAnimation>> loops;
        for (QAbstractAnimation* animation : running(page)) loops.emplace_back(animation);
        // Animations still running after entrances settle are the breathing loops, so a page
        // without breathing parts must have none.
        EXPECT_EQ(loops.empty(), motion.breathing.empty());
        QPointer<QWidget> left = page;
        // The welcome step leaves forwards, every other step backwards, so each leaves its page.
        flow->handleKey(motion.step == OnboardingFlow::welcome ? OnboardingFlow::Key::right
                                                               : OnboardingFlow::Key::left);
        EXPECT_TRUE(waitUntil([&] { return left.isNull(); }, 5s));
        for (const auto& loop : loops) EXPECT_TRUE(loop.isNull());
    }
}

}  // namespace
}  // namespace quorvel
