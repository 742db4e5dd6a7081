#pragma once

#include <QAbstractListModel>
#include <deque>

#include "common/Signal.h"
#include "settings/LogFilter.h"

namespace quorvel {

// The log viewer's list: the log's entries that pass the filter, newest first. It follows
// the log entry by entry through its signals (appended, oldest dropped, cleared), so a
// new entry is one inserted row and the rows around it stay as they are.
class LogListModel final : public QAbstractListModel {
    Q_OBJECT

public:
    enum Role {
        TimeRole = Qt::UserRole + 1,  // "HH:mm:ss", local time
        LevelRole,                    // the LogLevel as an int
        CategoryRole,
        MessageRole,
        // "log-entry-<id>": what UI automation finds the row by.
        IdentifierRole,
    };

    explicit LogListModel(LogService& log, QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;

    void setFilter(LogFilter filter);
    const LogFilter& filter() const { return filter_; }
    const LogEntry& entry(int row) const { return shown_[static_cast<std::size_t>(row)]; }

private:
    void reload();
    void appended(const LogEntry& entry);
    void dropped(const LogEntry& entry);

    LogService& log_;
    LogFilter filter_;
    std::deque<LogEntry> shown_;  // newest first
    Connection appendedConnection_;
    Connection droppedConnection_;
    Connection clearedConnection_;
};

}  // namespace quorvel
