/*
 * Serves the palette model's current rows to Qt views without copying them: rowCount and data read
 * through the held PaletteViewModel reference on every call. When the rows change, reload resets
 * the whole model. When only the selection moves, selectionMoved repaints just the old and the new
 * row, because SelectedRole and the accessible description are the only roles that depend on
 * selectedIndex.
 */
#include "PromptListModel.h"

#include "common/LineBreaks.h"
#include "library/Prompt.h"
#include "palette/PaletteViewModel.h"

namespace quorvel {

PromptListModel::PromptListModel(PaletteViewModel& view, QObject* parent) : QAbstractListModel(parent), view_(view) {}

int PromptListModel::rowCount(const QModelIndex& parent) const {
    // A flat list has no children, so only the invalid root index reports any rows.
    return parent.isValid() ? 0 : static_cast<int>(view_.rows().size());
}

QVariant PromptListModel::data(const QModelIndex& index, int role) const {
    // Rejects an index past the end, such as one a view still holds after the rows shrank and
    // before the reset reached it.
    if (!index.isValid() || index.row() >= rowCount()) return {};
    const Prompt& prompt = *view_.rows()[static_cast<std::size_t>(index.row())];
    const bool selected = index.row() == view_.selectedIndex();
    switch (role) {
        case Qt::DisplayRole: return QString::fromStdString(oneLinePreview(prompt.title));
        case ContentRole: return QString::fromStdString(prompt.content);
        case IdentifierRole: return QString::fromStdString(PaletteViewModel::rowIdentifier(prompt));
        case SelectedRole: return selected;
        case Qt::AccessibleTextRole: return QString::fromStdString(PaletteViewModel::rowAccessibilityLabel(prompt));
        case Qt::AccessibleDescriptionRole:
            return QString::fromStdString(PaletteViewModel::rowAccessibilityHint(selected));
        default: return {};
    }
}

void PromptListModel::reload() {
    beginResetModel();
    endResetModel();
}

// An index outside the rows, such as a negative one, is skipped. Moving from one of those to row 3
// emits a single dataChanged, for row 3.
void PromptListModel::selectionMoved(int from, int to) {
    for (const int row : {from, to}) {
        if (row >= 0 && row < rowCount()) Q_EMIT dataChanged(index(row), index(row));
    }
}

}  // namespace quorvel
