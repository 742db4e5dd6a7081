#pragma once

#include <QAbstractTableModel>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace quorvel {

class OrganizationTabModel;

// The prompts the Organization tab lists, as a Qt table of seven columns. It keeps the few
// texts it shows of each row, so that its rows stay valid while the library changes
// under it; refresh() takes the new list: rows whose order is unchanged are updated in
// place, anything else resets the table.
class PromptTableModel final : public QAbstractTableModel {
    Q_OBJECT

public:
    enum Column { handleColumn, selectColumn, titleColumn, categoryColumn, tagsColumn, usageColumn, editColumn };
    static constexpr int kColumnCount = editColumn + 1;

    enum Role {
        IdRole = Qt::UserRole + 1,
        TickedRole,
        ArchivedRole,
        FavoriteRole,
        // Manual order only: the row can be dragged, and the looks of a drag.
        DraggableRole,
        DraggedRole,
        DropTargetRole,
    };

    explicit PromptTableModel(OrganizationTabModel& tab, QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

    void refresh();
    std::string promptId(int row) const;
    // The row of the prompt, -1 when it is not listed.
    int rowOf(const std::string& promptId) const;
    bool isDraggable() const;

private:
    struct Row {
        std::string id;
        std::string title;
        std::optional<std::string> category;
        std::string tags;
        std::int64_t usageCount = 0;
        bool isArchived = false;
        bool isFavorite = false;
    };

    std::vector<Row> buildRows() const;

    OrganizationTabModel& tab_;
    std::vector<Row> rows_;
};

}  // namespace quorvel
