#include "CategorySheet.h"

#include <QHBoxLayout>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShortcut>
#include <QVBoxLayout>

#include "Design.h"
#include "organization/OrganizationTabModel.h"

namespace quorvel {
namespace {

QPushButton* sheetButton(const QString& title, const QString& objectName, QWidget* parent) {
    auto* button = new QPushButton(title, parent);
    button->setObjectName(objectName);
    // Return typed in the field presses no button.
    button->setAutoDefault(false);
    button->setDefault(false);
    return button;
}

}  // namespace

CategorySheet::CategorySheet(const Texts& texts, const QString& name, Handlers handlers, QWidget* parent)
    : QDialog(parent), handlers_(std::move(handlers)) {
    setObjectName(texts.objectName);
    setWindowTitle(texts.title);
    setWindowModality(Qt::WindowModal);
    setFixedSize(300, 150);

    auto* title = new QLabel(texts.title, this);
    title->setFont(design::font(DesignTokens::TextStyle::headline));
    field_ = new QLineEdit(name, this);
    field_->setObjectName("category-name-field");
    field_->setPlaceholderText(texts.placeholder);
    field_->setFixedWidth(250);
    // The placeholder and the name keep clear of the field's edges.
    field_->setTextMargins(6, 0, 6, 0);
    auto* cancel = sheetButton(tr("Cancel"), "category-sheet-cancel-button", this);
    confirmButton_ = sheetButton(texts.confirmTitle, "category-sheet-confirm-button", this);
    const QColor accent = design::color(DesignTokens::accentFillColor);
    confirmButton_->setStyleSheet(
        QStringLiteral("QPushButton { background: %1; color: white; border: none; border-radius: 5px; padding: 4px "
                       "14px; } QPushButton:disabled { background: %2; }")
            .arg(design::styleSheetColor(accent), design::styleSheetColor(design::withAlpha(accent, 0.4))));

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(cancel);
    buttons->addWidget(confirmButton_);
    auto* layout = new QVBoxLayout(this);
    layout->setSpacing(20);
    layout->addWidget(title, 0, Qt::AlignHCenter);
    layout->addWidget(field_, 0, Qt::AlignHCenter);
    layout->addLayout(buttons);
    layout->setAlignment(buttons, Qt::AlignHCenter);

    const auto updateConfirm = [this] {
        confirmButton_->setEnabled(OrganizationTabModel::canSubmitCategoryName(field_->text().toStdString()));
    };
    updateConfirm();
    connect(field_, &QLineEdit::textChanged, this, [this, updateConfirm](const QString& text) {
        updateConfirm();
        handlers_.edited(text);
    });
    connect(cancel, &QPushButton::clicked, this, [this] { handlers_.cancelled(); });
    connect(confirmButton_, &QPushButton::clicked, this, [this] { handlers_.confirmed(); });
    for (const QKeySequence& keys : {QKeySequence(Qt::CTRL | Qt::Key_Return), QKeySequence(Qt::CTRL | Qt::Key_Enter)}) {
        connect(new QShortcut(keys, this), &QShortcut::activated, this, [this] { confirmIfEnabled(); });
    }
    connect(new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_Escape), this), &QShortcut::activated, this,
            [this] { handlers_.cancelled(); });
}

// Escape and the window's close button come here: the same as Cancel, so the name is
// emptied however the sheet is left.
// Cancelling hides the sheet at once: a close that left it shown would be refused, and a
// quit with it.
void CategorySheet::reject() {
    handlers_.cancelled();
    QDialog::reject();
}

void CategorySheet::confirmIfEnabled() {
    if (confirmButton_->isEnabled()) handlers_.confirmed();
}

}  // namespace quorvel
