#pragma once

#include <QObject>
#include <QString>
#include <QVector>

namespace velmora::ecs::gui {

// Keeps the column widths of the console's tables per user: one small JSON file per table,
// named after the table's identifier (its QML object name), in the folder
// kTableViewSettingsFolder of the current user's settings directory. Without a user directory
// nothing is read or written. GUI thread only.
class TableViewManager : public QObject {
    Q_OBJECT
public:
    explicit TableViewManager(QObject* parent = nullptr);

    static const QString kTableViewSettingsFolder;

    // The stored widths in column order; empty when there are none.
    Q_INVOKABLE QVector<int> getColumnsWidth(const QString& tableId) const;
    // Replaces the stored widths of the table, file written whole.
    Q_INVOKABLE void setColumnsWidth(const QString& tableId, const QVector<int>& widths) const;

    // Whether an identifier may name a file of the folder: no separators, not "." or "..",
    // no leading dot and no control characters; the empty identifier is valid.
    static bool isValidTableId(const QString& tableId);

private:
    // The folder with its trailing separator; empty without a user directory.
    static QString folderPath();
};

} // namespace velmora::ecs::gui
