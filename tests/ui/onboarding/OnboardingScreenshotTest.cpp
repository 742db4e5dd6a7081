// Renders the onboarding window offscreen to PNG files under the build tree's screenshots/,
// light and dark: the four pages, and the permission page without an X11 session.
#include <gtest/gtest.h>

#include <QFile>

#include "OnboardingWidgetTestbed.h"
#include "Screenshot.h"
#include "onboarding/OnboardingWindowWidget.h"

namespace quorvel {
namespace {

TEST(OnboardingScreenshotTest, WritesEveryPage) {
    OnboardingWidgetTestbed bed;
    // The pages as they stand once their entrances are over.
    bed.settings.enableAnimations.set(false);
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
    for (const auto& shot : shots) {
        bed.setTrusted(shot.trusted);
        const QStringList files = saveScreenshots(shot.name, [&]() -> std::unique_ptr<QWidget> {
            auto window = std::make_unique<OnboardingWindowWidget>(bed.environment(), true);
            window->showFlow(bed.flowAt(shot.step));
            return window;
        });
        for (const QString& file : files) EXPECT_TRUE(QFile::exists(file)) << file.toStdString();
    }
}

}  // namespace
}  // namespace quorvel
