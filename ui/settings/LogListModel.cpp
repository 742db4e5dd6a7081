/*
 * Presents the log service's entries that pass the current filter as a flat Qt list model. The
 * model keeps its own copies in a deque, newest at row 0. The constructor subscribes to the
 * service's append, drop and clear signals, then loads once. From then on, a matching append is
 * one insert at row 0, and a drop removes the last row only when it is that same entry. A clear or
 * a new filter resets the whole list through reload().
 */
#include "settings/LogListModel.h"

#include <QDateTime>

namespace quorvel {

LogListModel::LogListModel(LogService& log, QObject* parent) : QAbstractListModel(parent), log_(log) {
    appendedConnection_ = log_.entryAppended.connect([this](const LogEntry& entry) { appended(entry); });
    droppedConnection_ = log_.oldestDropped.connect([this](const LogEntry& entry) { dropped(entry); });
    clearedConnection_ = log_.cleared.connect([this] { reload(); });
    reload();
}

int LogListModel::rowCount(const QModelIndex& parent) const {
    // A flat list: any valid parent has no children.
    return parent.isValid() ? 0 : static_cast<int>(shown_.size());
}

QVariant LogListModel::data(const QModelIndex& index, int role) const {
    // Out-of-range rows give an empty variant instead of indexing past the deque.
    if (!index.isValid() || index.row() >= rowCount()) return {};
    const LogEntry& shown = entry(index.row());
    switch (role) {
        case Qt::DisplayRole:
        case MessageRole: return QString::fromStdString(shown.message);
        case TimeRole: {
            // Seconds since 1970 become whole milliseconds, truncated, and are shown as hours,
            // minutes and seconds in local time.
            const auto milliseconds = static_cast<qint64>(shown.timestamp.secondsSince1970() * 1000.0);
            return QDateTime::fromMSecsSinceEpoch(milliseconds).toString(QStringLiteral("HH:mm:ss"));
        }
        case LevelRole: return static_cast<int>(shown.level);
        case CategoryRole: return QString::fromStdString(shown.category);
        case IdentifierRole: return QString::fromStdString("log-entry-" + shown.id);
        default: return {};
    }
}

void LogListModel::setFilter(LogFilter filter) {
    filter_ = std::move(filter);
    reload();
}

void LogListModel::reload() {
    beginResetModel();
    shown_.clear();
    // The filter yields pointers into the service's log. Each match is copied into the rows, so
    // the rows do not point into the log.
    for (const LogEntry* matching : filter_.apply(log_.logs())) shown_.push_back(*matching);
    endResetModel();
}

void LogListModel::appended(const LogEntry& entry) {
    // An entry that fails the filter leaves the rows untouched. A match becomes row 0, pushing
    // every other row down by one.
    if (!filter_.matches(entry)) return;
    beginInsertRows({}, 0, 0);
    shown_.push_front(entry);
    endInsertRows();
}

void LogListModel::dropped(const LogEntry& entry) {
    // The oldest entry of the log is the last row, when it is listed at all.
    if (shown_.empty() || shown_.back().id != entry.id) return;
    const int last = rowCount() - 1;
    beginRemoveRows({}, last, last);
    shown_.pop_back();
    endRemoveRows();
}

}  // namespace quorvel
