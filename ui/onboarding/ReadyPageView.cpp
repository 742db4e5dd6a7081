#include "ReadyPageView.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>

#include "Design.h"
#include "OnboardingStyle.h"
#include "SymbolCatalogue.h"

namespace quorvel {
namespace {

using DesignTokens::FontWeight;
using onboarding::color;

QString qt(const std::string& text) { return QString::fromStdString(text); }

// One card of "Try It Now": its symbol in a tinted circle, a title, the key cap and a line.
class ShortcutCard final : public QWidget {
public:
    ShortcutCard(const char* objectName, const QString& symbolName, const QString& title, QColor tint) : tint_(tint) {
        setObjectName(objectName);
        setFixedHeight(190);
        auto* column = new QVBoxLayout(this);
        column->setContentsMargins(12, 18, 12, 18);
        column->setSpacing(12);
        column->addWidget(onboarding::symbolBadge(symbolName, 50, 22, 25, design::withAlpha(tint, 0.12), tint), 0,
                          Qt::AlignHCenter);
        column->addWidget(
            onboarding::text(title, 13, color(DesignTokens::primaryTextColor), FontWeight::semibold, true));
        keys = onboarding::text(QString(), 18, Qt::white, FontWeight::medium);
        QFont monospaced = keys->font();
        monospaced.setStyleHint(QFont::Monospace);
        monospaced.setFamily("monospace");
        keys->setFont(monospaced);
        onboarding::setTextColor(*keys, Qt::white,
                                 QStringLiteral("background: %1; border-radius: 8px; padding: 8px 16px;")
                                     .arg(design::styleSheetColor(tint)));
        column->addWidget(keys, 0, Qt::AlignHCenter);
        description =
            onboarding::text(QString(), 10, color(DesignTokens::secondaryTextColor), FontWeight::regular, true);
        description->setMaximumHeight(description->fontMetrics().lineSpacing() * 2 + 2);
        column->addWidget(description);
    }

    QLabel* keys;
    QLabel* description;

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setBrush(color(DesignTokens::controlBackgroundColor, 0.4));
        painter.setPen(QPen(design::withAlpha(tint_, 0.2), 1));
        painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 12, 12);
    }

private:
    QColor tint_;
};

}  // namespace

ReadyPageView::ReadyPageView(OnboardingEnvironment environment, QWidget* parent)
    : QWidget(parent), model_(environment.store, environment.settings, environment.workspace) {
    setObjectName("ready-page");
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addStretch(1);
    column->addWidget(buildHeading());
    column->addSpacing(20);
    column->addWidget(buildCards());
    column->addSpacing(25);
    column->addWidget(buildFooter());
    column->addStretch(1);
    modelChanged_ = model_.changed.connect([this] { refresh(); });
    refresh();
}

QWidget* ReadyPageView::buildHeading() {
    auto* heading = new QWidget;
    auto* column = new QVBoxLayout(heading);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(14);
    column->addWidget(
        onboarding::symbolBadge("checkmark.circle.fill", 70, 38, 35, color(DesignTokens::successColor, 0.12),
                                color(DesignTokens::successColor)),
        0, Qt::AlignHCenter);
    column->addWidget(
        onboarding::text("You're All Set!", 24, color(DesignTokens::primaryTextColor), FontWeight::semibold, true));
    return heading;
}

QWidget* ReadyPageView::buildCards() {
    auto* section = new QWidget;
    auto* column = new QVBoxLayout(section);
    column->setContentsMargins(20, 0, 20, 0);
    column->setSpacing(16);
    column->addWidget(
        onboarding::text("Try It Now", 14, color(DesignTokens::primaryTextColor), FontWeight::semibold, true));
    auto* row = new QHBoxLayout;
    row->setSpacing(14);
    auto* palette =
        new ShortcutCard("palette-shortcut-card", "command", "Open the Palette", color(DesignTokens::blueColor));
    palette->description->setText("Search & insert any prompt");
    paletteKeys_ = palette->keys;
    row->addWidget(palette, 1);
    auto* quickSlot = new ShortcutCard("quick-slot-shortcut-card", "bolt.fill", "Use Your Quick Slot",
                                       color(DesignTokens::orangeColor));
    quickSlotKeys_ = quickSlot->keys;
    quickSlotDescription_ = quickSlot->description;
    quickSlotDescription_->setObjectName("quick-slot-card-description");
    row->addWidget(quickSlot, 1);
    column->addLayout(row);
    return section;
}

QWidget* ReadyPageView::buildFooter() {
    auto* footer = new QWidget;
    auto* column = new QVBoxLayout(footer);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    auto* tip = new QHBoxLayout;
    tip->setSpacing(6);
    tip->addStretch(1);
    tip->addWidget(onboarding::symbol("gearshape", 12, color(DesignTokens::tertiaryTextColor)));
    tip->addWidget(onboarding::text("Open Settings to add more quick slots and customize Quorvel", 11,
                                    color(DesignTokens::tertiaryTextColor)));
    tip->addStretch(1);
    column->addLayout(tip);
    auto* contact = onboarding::button(ReadyPage::kContactText, "developer-contact-link");
    contact->setIcon(symbols::icon("bubble.left.and.bubble.right", color(DesignTokens::accentColor)));
    onboarding::stylePlain(*contact, color(DesignTokens::accentColor), 11);
    connect(contact, &QPushButton::clicked, this, [this] { model_.openDeveloperContact(); });
    column->addWidget(contact, 0, Qt::AlignHCenter);
    return footer;
}

void ReadyPageView::refresh() {
    paletteKeys_->setText(qt(model_.paletteShortcutText()));
    quickSlotKeys_->setText(qt(model_.quickSlotShortcutText()));
    quickSlotDescription_->setText(qt(model_.quickSlotDescription()));
}

}  // namespace quorvel
