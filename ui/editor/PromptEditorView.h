#pragma once

#include <QWidget>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "common/Signal.h"
#include "editor/PromptEditorViewModel.h"

class QButtonGroup;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QVBoxLayout;

namespace quorvel {

class ElidedLabel;
class TintedLabel;
class TranslucentBackground;

// The prompt editor's form: title, content, tags, category menu and placement choices over
// the translucent popover material, with Cancel (Escape) and Save (Ctrl+Return) below. Its
// size and text follow the font size it is built with. It draws its model and hands every
// edit to it; it never closes its window: the host's handlers decide.
class PromptEditorView final : public QWidget {
public:
    PromptEditorView(Prompt prompt, std::vector<std::string> categories, FontSize fontSize, UuidSource& uuids,
                     PromptEditorViewModel::SaveHandler onSave, PromptEditorViewModel::CancelHandler onCancel,
                     QWidget* parent = nullptr);
    ~PromptEditorView() override;

    PromptEditorViewModel& model() const { return *model_; }
    // The editors shown now, in any window (the editor panel, the Organization tab's sheet).
    static std::vector<PromptEditorView*> shownEditors();

protected:
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    QWidget* buildFields();
    QWidget* buildButtonRow();
    QLineEdit* lineField(const std::string& text, const char* identifier, const QString& accessibleName,
                         const QString& placeholder, std::function<void(std::string)> edited);
    QVBoxLayout* fieldGroup(QVBoxLayout& fields, const QString& label, int spacing);
    QLabel* contentNotice() const;
    QPushButton* buildCategoryMenu();
    QWidget* buildPlacementChoices();
    QFont controlFont() const;
    void refresh();
    void tintCategoryLabel();
    void saveIfEnabled();

    std::unique_ptr<PromptEditorViewModel> model_;
    TranslucentBackground* background_ = nullptr;
    QLineEdit* titleField_ = nullptr;
    QPlainTextEdit* contentEditor_ = nullptr;
    QLineEdit* tagsField_ = nullptr;
    QPushButton* categoryButton_ = nullptr;
    ElidedLabel* categoryLabel_ = nullptr;
    QButtonGroup* placementChoices_ = nullptr;
    TintedLabel* errorLabel_ = nullptr;
    QPushButton* saveButton_ = nullptr;
    bool focusedOnce_ = false;
    Connection modelChanges_;
};

}  // namespace quorvel
