/*
 * Builds the settings window's content: a centred row of checkable toolbar buttons, a divider, and
 * a page area holding one tab page at a time. Clicking a button calls selectTab, which deletes the
 * current page and builds the new one through buildPage from the stored copy of the environment.
 * The QButtonGroup keeps the buttons exclusive, and buttons_, indexed by SettingsTab, lets
 * selectTab check a button from code. The environment's pointers are dereferenced only when a page
 * is built, so the ones a tab uses must be set before that tab is first shown.
 */
#include "settings/SettingsView.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

#include "Design.h"
#include "Divider.h"
#include "SymbolCatalogue.h"
#include "foundation/AppSettings.h"
#include "settings/DebugSettingsTab.h"
#include "settings/GeneralSettingsTab.h"
#include "settings/QuickSlotsSettingsTab.h"
#include "settings/organization/OrganizationSettingsTab.h"

namespace quorvel {

namespace {

using namespace DesignTokens;

constexpr QSize kButtonSize(80, 50);
constexpr double kSymbolPoints = 20;
constexpr double kTitlePoints = 10;
constexpr int kSymbolToTitle = 2;
constexpr double kSelectionRadius = 6;

// One button of the tab bar: a symbol over a title in an 80 x 50 frame that reacts to
// clicks anywhere inside it, tinted and backed while its tab is selected.
class ToolbarButton final : public QAbstractButton {
public:
    // The tab identifier becomes the object name; the accessible name and hint come from the
    // shared tab description.
    ToolbarButton(const SettingsTabInfo& info, QWidget* parent) : QAbstractButton(parent), symbol_(info.symbol) {
        setText(info.title);
        setObjectName(info.identifier);
        setAccessibleName(QString::fromStdString(settingsTabAccessibilityLabel(info)));
        setAccessibleDescription(QString::fromStdString(settingsTabAccessibilityHint(info)));
        setCheckable(true);
        setFixedSize(kButtonSize);
        setCursor(Qt::PointingHandCursor);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const bool selected = isChecked();
        if (selected) {
            painter.setPen(Qt::NoPen);
            painter.setBrush(design::withAlpha(Qt::gray, 0.2));
            painter.drawRoundedRect(QRectF(rect()), kSelectionRadius, kSelectionRadius);
        }
        // Where the keyboard focus went with Tab or the arrow keys.
        if (hasFocus() && window()->testAttribute(Qt::WA_KeyboardFocusChange)) {
            painter.setPen(QPen(design::color(accentColor), 2));
            painter.setBrush(Qt::NoBrush);
            painter.drawRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), kSelectionRadius, kSelectionRadius);
        }
        const QFont titleFont = design::font(kTitlePoints);
        const int symbolSide = symbols::sizeForText(kSymbolPoints);
        const int titleHeight = QFontMetrics(titleFont).height();
        // Centres the symbol-over-title block vertically: with a 24-pixel symbol and a 13-pixel
        // title line, (50 - 24 - 2 - 13) / 2 = 5, so the symbol starts 5 pixels from the top and
        // the title at 31.
        const int top = (height() - symbolSide - kSymbolToTitle - titleHeight) / 2;

        const QRectF symbolRect((width() - symbolSide) / 2.0, top, symbolSide, symbolSide);
        symbols::paint(painter, symbolRect, symbol_, design::color(selected ? accentColor : secondaryTextColor));

        painter.setFont(titleFont);
        painter.setPen(design::color(selected ? primaryTextColor : secondaryTextColor));
        painter.drawText(QRect(0, top + symbolSide + kSymbolToTitle, width(), titleHeight), Qt::AlignCenter, text());
    }

private:
    QString symbol_;
};

// Behind the selected tab: the control background of the appearance in use.
class PageArea final : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent*) override { QPainter(this).fillRect(rect(), design::color(controlBackgroundColor)); }
};

}  // namespace

SettingsView::SettingsView(SettingsEnvironment environment, QWidget* parent)
    : QWidget(parent), environment_(std::move(environment)) {
    setFixedSize(kWidth, kHeight);
    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    root->setSpacing(0);
    root->addWidget(buildTabBar());
    root->addWidget(new Divider(this));

    auto* area = new PageArea(this);
    pageArea_ = new QVBoxLayout(area);
    pageArea_->setContentsMargins(0, 0, 0, 0);
    // Stretch factor 1 gives the page area all the height the tab bar and divider leave in the
    // fixed 900 x 650 view.
    root->addWidget(area, 1);

    page_ = buildPage(selectedTab_);
    pageArea_->addWidget(page_);
}

QWidget* SettingsView::buildTabBar() {
    auto* bar = new QWidget(this);
    bar->setAutoFillBackground(true);
    bar->setBackgroundRole(QPalette::Window);
    auto* row = new QHBoxLayout(bar);
    row->setContentsMargins(design::pixels(16), design::pixels(10), design::pixels(16), design::pixels(10));
    row->setSpacing(design::pixels(spacingMedium));
    row->addStretch();
    auto* group = new QButtonGroup(bar);
    for (const SettingsTabInfo& info : kSettingsTabs) {
        auto* button = new ToolbarButton(info, bar);
        // Only the button of the tab selected at construction starts checked; the exclusive group
        // keeps at most one checked afterwards.
        button->setChecked(info.tab == selectedTab_);
        group->addButton(button);
        connect(button, &QAbstractButton::clicked, this, [this, tab = info.tab] { selectTab(tab); });
        // buttons_ is indexed by the enum value, so every SettingsTab value must be below
        // kSettingsTabs.size().
        buttons_[static_cast<std::size_t>(info.tab)] = button;
        row->addWidget(button);
    }
    row->addStretch();
    return bar;
}

void SettingsView::selectTab(SettingsTab tab) {
    // Checked before the early return so that a call from code for the tab already shown still
    // leaves its button checked.
    buttons_[static_cast<std::size_t>(tab)]->setChecked(true);
    if (tab == selectedTab_) return;
    selectedTab_ = tab;
    // The tab left goes with its state; the new one starts afresh.
    delete page_;
    page_ = buildPage(tab);
    pageArea_->addWidget(page_);
    // At once rather than on the next turn of the event loop.
    page_->show();
}

QWidget* SettingsView::buildPage(SettingsTab tab) {
    switch (tab) {
        // Every tab but Organization takes the whole environment; Organization gets only the
        // objects it needs, and its font size lambda reads the settings on each call, so it
        // follows later changes.
        case SettingsTab::general: return new GeneralSettingsTab(environment_, this);
        case SettingsTab::organization:
            return new OrganizationSettingsTab(
                *environment_.promptStore, *environment_.loop, *environment_.clock, *environment_.uuids,
                [&settings = *environment_.settings] { return settings.fontSize(); }, this);
        case SettingsTab::quickSlots: return new QuickSlotsSettingsTab(environment_, this);
        case SettingsTab::debug: return new DebugSettingsTab(environment_, this);
    }
    // Reached only for a value outside the listed cases.
    return nullptr;
}

}  // namespace quorvel
