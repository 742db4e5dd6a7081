// Renders the onboarding window offscreen to PNG files under the build tree's screenshots/,
// light and dark, with window animations off and on: the four pages, and the permission page
// without an X11 session.
#include <gtest/gtest.h>

#include <QAbstractAnimation>
#include <QAnimationGroup>
#include <QFile>

#include "OnboardingWidgetTestbed.h"
#include "Screenshot.h"
#include "onboarding/OnboardingWindowWidget.h"

namespace quorvel {
namespace {

// Brings every entrance of `window` to its end and holds what breathes at rest, without
// waiting: the page as it stands once it has come in.
void settleAnimations(QWidget& window) {
    for (QAbstractAnimation* animation : window.findChildren<QAbstractAnimation*>()) {
        if (animation->group()) continue;
        const int end = animation->totalDuration();
        animation->setCurrentTime(end < 0 ? 0 : end);
        if (end < 0) animation->pause();
    }
}

TEST(OnboardingScreenshotTest, WritesEveryPage) {
    OnboardingWidgetTestbed bed;
    const struct {
        const char* name;
        int step;
        bool trusted;
    } shots[] = {
        {"onboarding-welcome", OnboardingFlow::welcome, true},
        {"onboarding-permissions", OnboardingFlow::permissions, true},
        {"onboarding-permissions-missing", OnboardingFlow::permissions, false},
        {"onboarding-quick-slot", OnboardingFlow::quickSlot, true},
        {"onboarding-ready", OnboardingFlow::ready, true},
    };
    for (const bool animated : {false, true}) {
        bed.settings.enableAnimations.set(animated);
        for (const auto& shot : shots) {
            bed.setTrusted(shot.trusted);
            const QString name = QString::fromLatin1(shot.name) + (animated ? "-animated" : "");
            const QStringList files = saveScreenshots(name, [&]() -> std::unique_ptr<QWidget> {
                auto window = std::make_unique<OnboardingWindowWidget>(bed.environment(), true);
                window->showFlow(bed.flowAt(shot.step));
                settleAnimations(*window);
                return window;
            });
            for (const QString& file : files) EXPECT_TRUE(QFile::exists(file)) << file.toStdString();
        }
    }
}

}  // namespace
}  // namespace quorvel
