#pragma once

#include <QPointer>
#include <QWidget>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "common/Signal.h"
#include "foundation/FontSize.h"

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QLabel;
class QMessageBox;
class QPushButton;
class QScrollArea;
class QToolButton;
class QVBoxLayout;

namespace quorvel {

class CategorySheet;
class Clock;
class MainLoop;
class OrganizationTabModel;
class PromptEditorSheet;
class PromptStore;
class PromptTableModel;
class PromptTableView;
class UuidSource;

// The settings window's Organization tab: the category sidebar, the palette's sort mode,
// the toolbar of the ticked prompts and the prompt table, with the category sheets, the
// "Delete Category" alert and the prompt editor sheet. It draws its OrganizationTabModel
// and hands every action to it; it redraws one loop turn after a change.
class OrganizationSettingsTab final : public QWidget {
public:
    // `fontSize` answers the font size of the moment, which the prompt editor sheet opens at.
    OrganizationSettingsTab(PromptStore& store, MainLoop& loop, const Clock& clock, UuidSource& uuids,
                            std::function<FontSize()> fontSize, QWidget* parent = nullptr);
    ~OrganizationSettingsTab() override;

    OrganizationTabModel& model() const { return *model_; }
    PromptTableView& table() const { return *table_; }

protected:
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* buildSidebar();
    QWidget* buildSortModeBar();
    QWidget* buildToolbar();
    QPushButton* sidebarEntry(const QString& title, const QString& symbol, const QString& objectName,
                              std::optional<std::string> entry);
    void refresh();
    void refreshSidebar();
    void refreshToolbar();
    void refreshTable();
    void syncSheets();
    void syncCategorySheet(QPointer<CategorySheet>& sheet, bool showing, bool adding);
    void syncDeleteAlert();
    void syncEditorSheet();

    std::unique_ptr<OrganizationTabModel> model_;
    UuidSource& uuids_;
    std::function<FontSize()> fontSize_;
    PromptTableModel* tableModel_ = nullptr;
    PromptTableView* table_ = nullptr;

    QScrollArea* sidebarScroll_ = nullptr;
    QVBoxLayout* entries_ = nullptr;
    QButtonGroup* entryGroup_ = nullptr;
    std::vector<std::string> shownCategories_;
    std::optional<std::optional<std::string>> shownSelection_;
    QToolButton* renameButton_ = nullptr;
    QToolButton* deleteButton_ = nullptr;

    QToolButton* smartButton_ = nullptr;
    QToolButton* manualButton_ = nullptr;
    QLabel* sortModeDescription_ = nullptr;

    QWidget* bulkActions_ = nullptr;
    QPushButton* archiveButton_ = nullptr;
    QLabel* selectedCount_ = nullptr;
    QCheckBox* showArchived_ = nullptr;
    QComboBox* sortOrder_ = nullptr;

    QPointer<CategorySheet> addSheet_;
    QPointer<CategorySheet> renameSheet_;
    QPointer<QMessageBox> deleteAlert_;
    QPointer<PromptEditorSheet> editorSheet_;

    Connection modelChanges_;
};

}  // namespace quorvel
