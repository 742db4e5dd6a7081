// Every alert that deletes, clears or resets data, shown as the program shows it and
// answered with the keyboard: Return and Escape cancel; Tab and then Space reach the
// destructive button. Re-registering the shortcut monitors destroys nothing: Return resets.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QTest>
#include <QTimer>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "QtAlerts.h"
#include "settings/DebugSettingsTab.h"
#include "settings/GeneralSettingsTab.h"
#include "settings/SettingsUiTestbed.h"
#include "settings/organization/OrganizationSettingsTab.h"

namespace quorvel {
namespace {

class DestructiveAlertKeysTest : public testing::Test, protected SettingsUiTestbed {
protected:
    DestructiveAlertKeysTest() { settings.savedWindowPosition.set("{10, 20}"); }

    SettingsEnvironment withQtAlerts() {
        SettingsEnvironment shown = environment();
        shown.alerts = &qtAlerts;
        return shown;
    }

    void settle() {
        env.loop.runUntilIdle();
        QApplication::processEvents();
    }

    // Clicks the buttons named in `path` and presses `keys` in the alert the last one opens,
    // each on the control with the focus. Answers the title of the button they chose; an
    // alert that follows the answer is closed unanswered.
    std::string answer(QWidget& tab, const std::vector<QString>& path, const std::vector<Qt::Key>& keys) {
        std::string chosen;
        bool answered = false;
        QTimer answering;
        answering.setInterval(0);
        QObject::connect(&answering, &QTimer::timeout, [&] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (!box || !box->isVisible()) return;
            if (answered) return box->reject();
            answered = true;
            for (const Qt::Key key : keys) QTest::keyClick(box->focusWidget(), key);
            if (box->clickedButton()) chosen = box->clickedButton()->text().toStdString();
        });
        answering.start();
        for (const QString& name : path) {
            auto* button = tab.findChild<QAbstractButton*>(name);
            if (!button) ADD_FAILURE() << "no " << name.toStdString();
            if (button) button->click();
            settle();
        }
        // An alert of the tab's own opens without waiting for its answer.
        for (int turn = 0; turn < 100 && !answered; ++turn) settle();
        return chosen;
    }

    QtAlerts qtAlerts;
};

TEST_F(DestructiveAlertKeysTest, ReturnAndEscapeCancelAndOnlyTabThenSpaceDestroys) {
    using Tab = std::function<std::unique_ptr<QWidget>()>;
    const Tab debug = [&] { return std::make_unique<DebugSettingsTab>(withQtAlerts()); };
    const Tab general = [&] { return std::make_unique<GeneralSettingsTab>(withQtAlerts()); };
    const Tab organization = [&] {
        return std::make_unique<OrganizationSettingsTab>(store, env.loop, env.clock, env.uuids,
                                                         [] { return FontSize::medium; });
    };
    const struct {
        const char* name;
        Tab tab;
        std::vector<QString> path;
        std::string destructive;
    } alerts[] = {
        {"Reset Onboarding", debug, {"reset-onboarding-button"}, "Reset"},
        {"Reset to Default Prompts", debug, {"reset-prompts-button"}, "Reset"},
        {"Clear All Prompts", debug, {"clear-prompts-button"}, "Clear All"},
        {"Reset All Settings", debug, {"reset-all-settings-button"}, "Reset"},
        {"Clear Saved Position", general, {"clear-position-button"}, "Clear"},
        {"Delete Category", organization, {"category-entry-Work", "delete-category-button"}, "Delete"},
    };
    const struct {
        const char* name;
        std::vector<Qt::Key> keys;
        bool destroys;
    } answers[] = {
        {"Return", {Qt::Key_Return}, false},
        {"Escape", {Qt::Key_Escape}, false},
        {"Tab, Return", {Qt::Key_Tab, Qt::Key_Return}, false},
        {"Tab, Space", {Qt::Key_Tab, Qt::Key_Space}, true},
    };
    for (const auto& alert : alerts) {
        for (const auto& keys : answers) {
            SCOPED_TRACE(std::string(alert.name) + ", " + keys.name);
            const std::unique_ptr<QWidget> tab = alert.tab();
            EXPECT_EQ(answer(*tab, alert.path, keys.keys), keys.destroys ? alert.destructive : "Cancel");
        }
    }
}

TEST_F(DestructiveAlertKeysTest, ReturnResetsTheShortcutMonitorsAndEscapeCancels) {
    const ShortcutMap shortcuts = settings.shortcuts.get();
    const struct {
        const char* name;
        std::vector<Qt::Key> keys;
        std::string chosen;
    } answers[] = {
        {"Return", {Qt::Key_Return}, "Reset"},
        {"Escape", {Qt::Key_Escape}, "Cancel"},
        {"Tab, Space", {Qt::Key_Tab, Qt::Key_Space}, "Cancel"},
    };
    for (const auto& keys : answers) {
        SCOPED_TRACE(keys.name);
        DebugSettingsTab tab(withQtAlerts());
        EXPECT_EQ(answer(tab, {"reset-shortcuts-button"}, keys.keys), keys.chosen);
        EXPECT_EQ(settings.shortcuts.get(), shortcuts);
    }
}

}  // namespace
}  // namespace quorvel
