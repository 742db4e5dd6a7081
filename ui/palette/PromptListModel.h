#pragma once

#include <QAbstractListModel>

namespace quorvel {

class PaletteViewModel;

// The palette's listed prompts as a Qt list model. It reads the palette model's rows in
// place (no copy per keystroke): a change of the rows resets it.
class PromptListModel final : public QAbstractListModel {
    Q_OBJECT

public:
    enum Role {
        ContentRole = Qt::UserRole + 1,
        // "prompt-row-<UUID>": what UI automation finds the row by.
        IdentifierRole,
        SelectedRole,
    };

    explicit PromptListModel(PaletteViewModel& view, QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;

    // The palette model's rows changed.
    void reload();
    // The selection moved from one row to another.
    void selectionMoved(int from, int to);

private:
    PaletteViewModel& view_;
};

}  // namespace quorvel
