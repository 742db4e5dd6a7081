#pragma once

#include <QWidget>
#include <array>

#include "settings/SettingsEnvironment.h"
#include "settings/SettingsTabs.h"

class QAbstractButton;
class QVBoxLayout;

namespace quorvel {

// The whole content of the settings window: a tab bar of four buttons over the selected
// tab. Only the selected tab exists; choosing another one builds it afresh and drops the
// one left, with its state. The window keeps this view when it is closed, so it opens
// again on the tab it was closed on.
class SettingsView final : public QWidget {
public:
    static constexpr int kWidth = 900;
    static constexpr int kHeight = 650;

    explicit SettingsView(SettingsEnvironment environment, QWidget* parent = nullptr);

    SettingsTab selectedTab() const { return selectedTab_; }
    void selectTab(SettingsTab tab);
    // The page of the selected tab.
    QWidget* currentPage() const { return page_; }

private:
    QWidget* buildTabBar();
    QWidget* buildPage(SettingsTab tab);

    SettingsEnvironment environment_;
    SettingsTab selectedTab_ = SettingsTab::general;
    std::array<QAbstractButton*, kSettingsTabs.size()> buttons_{};
    QVBoxLayout* pageArea_ = nullptr;
    QWidget* page_ = nullptr;
};

}  // namespace quorvel
