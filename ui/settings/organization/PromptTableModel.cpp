/*
 * Lists the prompts the organization tab shows as a seven-column Qt table. buildRows() walks
 * tab_.shownPrompts(), which are positions into the store's prompt library, and copies each
 * prompt's id, texts, usage count and flags into a Row. data() serves the copied texts per column,
 * while the ticked, dragged and drop-target roles are read from tab_ on every call. refresh()
 * rebuilds the rows and compares their ids in order: the same ids emit dataChanged over the whole
 * table, any other list resets the model.
 */
#include "PromptTableModel.h"

#include <algorithm>

#include "common/LineBreaks.h"
#include "editor/PromptEditorViewModel.h"
#include "organization/OrganizationTabModel.h"

namespace quorvel {
namespace {

QString qt(const std::string& text) { return QString::fromStdString(text); }

// A cell has room for one line.
QString oneLine(const std::string& text) { return qt(oneLinePreview(text)); }

}  // namespace

// rows_ is declared after tab_, so tab_ is already bound when buildRows() reads it here.
PromptTableModel::PromptTableModel(OrganizationTabModel& tab, QObject* parent)
    : QAbstractTableModel(parent), tab_(tab), rows_(buildRows()) {}

int PromptTableModel::rowCount(const QModelIndex& parent) const {
    // A flat table: only the invisible root has rows, and no index has children.
    return parent.isValid() ? 0 : static_cast<int>(rows_.size());
}

int PromptTableModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : kColumnCount; }

QVariant PromptTableModel::data(const QModelIndex& index, int role) const {
    // A stale index from before a refresh can point past the end of rows_; it gets an empty
    // QVariant.
    if (!index.isValid() || index.row() >= rowCount()) return {};
    const Row& row = rows_[static_cast<std::size_t>(index.row())];
    switch (role) {
        case Qt::DisplayRole:
            switch (index.column()) {
                case titleColumn: return oneLine(row.title);
                // A prompt without a category shows kUncategorizedEntry instead.
                case categoryColumn: return oneLine(row.category.value_or(std::string(kUncategorizedEntry)));
                case tagsColumn: return oneLine(row.tags);
                case usageColumn: return QString::number(row.usageCount);
                default: return {};
            }
        // Only the edit column has a tooltip; every other column gets an empty QVariant.
        case Qt::ToolTipRole: return index.column() == editColumn ? QVariant(tr("Edit Prompt")) : QVariant();
        case IdRole: return qt(row.id);
        // These three roles are not stored in Row, so they follow tab_ as soon as a view repaints,
        // without a refresh().
        case TickedRole: return tab_.isSelected(row.id);
        case ArchivedRole: return row.isArchived;
        case FavoriteRole: return row.isFavorite;
        case DraggableRole: return isDraggable();
        case DraggedRole: return tab_.draggedPromptId() == row.id;
        case DropTargetRole: return tab_.dropTargetPromptId() == row.id;
        default: return {};
    }
}

QVariant PromptTableModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal) return {};
    // Indexed by the Column enum; the handle column's header stays empty.
    static const char* const kTitles[kColumnCount] = {"", "Select", "Title", "Category", "Tags", "Usage", "Edit"};
    if (role == Qt::DisplayRole && section >= 0 && section < kColumnCount) return QString(kTitles[section]);
    // Any section outside the listed cases, even one out of range, is left-aligned.
    if (role == Qt::TextAlignmentRole) {
        switch (section) {
            case handleColumn:
            case editColumn: return int(Qt::AlignCenter);
            case usageColumn: return int(Qt::AlignRight | Qt::AlignVCenter);
            default: return int(Qt::AlignLeft | Qt::AlignVCenter);
        }
    }
    return {};
}

void PromptTableModel::refresh() {
    std::vector<Row> rows = buildRows();
    // Only the ids are compared, in order. For example [a, b, c] with b retitled keeps the rows
    // and emits dataChanged, while [a, c, b] or [a, b] resets the model.
    const bool sameRows =
        rows.size() == rows_.size() &&
        std::equal(rows.begin(), rows.end(), rows_.begin(), [](const Row& a, const Row& b) { return a.id == b.id; });
    if (!sameRows) {
        beginResetModel();
        rows_ = std::move(rows);
        endResetModel();
        return;
    }
    rows_ = std::move(rows);
    // Skipped when there are no rows, since index(-1, …) would be invalid.
    if (!rows_.empty()) Q_EMIT dataChanged(index(0, 0), index(rowCount() - 1, kColumnCount - 1));
}

std::string PromptTableModel::promptId(int row) const {
    // An out-of-range row yields an empty id.
    if (row < 0 || row >= rowCount()) return {};
    return rows_[static_cast<std::size_t>(row)].id;
}

int PromptTableModel::rowOf(const std::string& promptId) const {
    // Linear search by id; the first matching row wins.
    const auto found = std::ranges::find(rows_, promptId, &Row::id);
    return found == rows_.end() ? -1 : static_cast<int>(found - rows_.begin());
}

bool PromptTableModel::isDraggable() const { return tab_.filter().sortOrder == OrganizationSortOrder::manual; }

std::vector<PromptTableModel::Row> PromptTableModel::buildRows() const {
    // The positions in shown index directly into the library, so they must come from the same
    // library state.
    const auto& library = tab_.store().prompts.get();
    const std::vector<std::size_t> shown = tab_.shownPrompts();
    std::vector<Row> rows;
    rows.reserve(shown.size());
    for (const std::size_t position : shown) {
        const Prompt& prompt = library[position];
        rows.push_back({prompt.id(), prompt.title, prompt.category, PromptEditorViewModel::joinTags(prompt.tags),
                        prompt.usageCount, prompt.isArchived, prompt.isFavorite});
    }
    return rows;
}

}  // namespace quorvel
