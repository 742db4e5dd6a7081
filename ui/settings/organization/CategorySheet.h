#pragma once

#include <QDialog>
#include <functional>

class QLineEdit;
class QPushButton;

namespace quorvel {

// The small window-modal sheet that asks for a category name: a title, one field and
// Cancel beside the confirming button. Ctrl+Return confirms (Return in the field does nothing);
// Ctrl+Escape, Escape and closing the window cancel. The confirming button stays disabled
// while the name is only blanks. The sheet itself stores nothing: its handlers do.
class CategorySheet final : public QDialog {
public:
    struct Texts {
        QString objectName;  // "add-category-sheet"
        QString title;       // "Add Category"
        QString placeholder;
        QString confirmTitle;
    };
    struct Handlers {
        std::function<void(const QString&)> edited;
        std::function<void()> confirmed;
        std::function<void()> cancelled;
    };

    CategorySheet(const Texts& texts, const QString& name, Handlers handlers, QWidget* parent);

    QLineEdit* field() const { return field_; }

    void reject() override;

private:
    void confirmIfEnabled();

    Handlers handlers_;
    QLineEdit* field_;
    QPushButton* confirmButton_;
};

}  // namespace quorvel
