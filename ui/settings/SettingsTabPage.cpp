#include "settings/SettingsTabPage.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include "Design.h"
#include "SettingsGroupBox.h"
#include "TintedLabel.h"

namespace quorvel {

namespace {

using namespace DesignTokens;

constexpr double kSectionSpacing = 24;
constexpr double kSidePadding = 16;
constexpr double kEndPadding = 20;
constexpr double kLabelToControl = 8;

QLabel* tintedLabel(const QString& text, TextStyle style) {
    auto* label = new TintedLabel(text, secondaryTextColor);
    label->setFont(design::font(style));
    return label;
}

}  // namespace

SettingsTabPage::SettingsTabPage(QWidget* parent) : QScrollArea(parent) {
    setFrameShape(QFrame::NoFrame);
    setWidgetResizable(true);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // Tab goes to the controls, and brings each into view; the page itself, as wide as the
    // window, would be a stop with its ring outside the window.
    setFocusPolicy(Qt::NoFocus);
    // The page area's background shows through.
    viewport()->setAutoFillBackground(false);

    auto* content = new QWidget;
    column_ = new QVBoxLayout(content);
    column_->setSpacing(design::pixels(kSectionSpacing));
    column_->setContentsMargins(design::pixels(kSidePadding), design::pixels(kEndPadding), design::pixels(kSidePadding),
                                design::pixels(kEndPadding));
    column_->addStretch();
    setWidget(content);
    // setWidget() fills the content's background; the page area's shows through instead.
    content->setAutoFillBackground(false);
}

QVBoxLayout* SettingsTabPage::addSection(const QString& title, const QString& symbol, double spacing, Section kind) {
    auto* box =
        new SettingsGroupBox(title, symbol, kind == Section::last ? GroupBoxStyle::plain : GroupBoxStyle::withDivider);
    box->contentLayout()->setSpacing(design::pixels(spacing));
    // Before the stretch that keeps the sections at the top.
    column_->insertWidget(column_->count() - 1, box);
    return box->contentLayout();
}

QLabel* SettingsTabPage::note(const QString& text) {
    QLabel* label = tintedLabel(text, TextStyle::footnote);
    label->setWordWrap(true);
    return label;
}

QLabel* SettingsTabPage::secondaryText(const QString& text) { return tintedLabel(text, TextStyle::body); }

QHBoxLayout* SettingsTabPage::labelledRow(const QString& label, QWidget* control) {
    auto* row = new QHBoxLayout;
    row->setSpacing(design::pixels(kLabelToControl));
    auto* text = new QLabel(label);
    text->setFont(design::font(TextStyle::body));
    row->addWidget(text);
    row->addWidget(control);
    row->addStretch();
    return row;
}

}  // namespace quorvel
