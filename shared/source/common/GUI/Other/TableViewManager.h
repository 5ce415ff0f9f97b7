#pragma once

#include <QObject>
#include <QString>
#include <QVector>

#include <memory>

namespace velmora::ecs::utils {
class DeferredFileWriter;
}

namespace velmora::ecs::gui {

// Keeps the column widths of the console's tables per user: one small JSON file per table,
// named after the table's identifier (its QML object name), in the folder
// kTableViewSettingsFolder of the current user's settings directory. Without a user directory
// nothing is read or written. GUI thread only for its callers; the files themselves are written
// on the manager's writer thread, so that the end of a drag never waits for the disk, and a
// table built meanwhile reads the widths still on their way.
class TableViewManager : public QObject {
    Q_OBJECT
public:
    explicit TableViewManager(QObject* parent = nullptr);
    // Writes what is still on its way.
    ~TableViewManager() override;

    static const QString kTableViewSettingsFolder;

    // The stored widths in column order; empty when there are none.
    Q_INVOKABLE QVector<int> getColumnsWidth(const QString& tableId) const;
    // Replaces the stored widths of the table, file written whole; returns once the file is
    // queued for the writer.
    Q_INVOKABLE void setColumnsWidth(const QString& tableId, const QVector<int>& widths) const;
    // Blocks until every queued file is on disk (or its failure logged): before the user's
    // directory may go, and wherever a file must be read from the disk itself.
    void flush();

    // Whether an identifier may name a file of the folder: no separators, not "." or "..",
    // no leading dot and no control characters; the empty identifier is valid.
    static bool isValidTableId(const QString& tableId);

private:
    // The folder with its trailing separator; empty without a user directory.
    static QString folderPath();

    const std::unique_ptr<utils::DeferredFileWriter> m_writer;
};

} // namespace velmora::ecs::gui
