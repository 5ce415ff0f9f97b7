#pragma once

#include <QAbstractTableModel>
#include <QStringList>
#include <QVariantMap>

#include "GUI/Shortcuts/IShortcutsManagerCallback.h"

namespace velmora::ecs::gui {

class ShortcutsManager;

// The shortcuts settings page: one row per shown action with its key and mouse binding, the
// capture of a new binding, the factory set, and named sets exported to and imported from the
// export directory or removable media. Every value goes through the manager. GUI thread.
class ShortcutsModel : public QAbstractTableModel, public IShortcutsManagerCallback {
    Q_OBJECT
public:
    enum Roles { DescriptionRole = Qt::UserRole + 1, KeySequenceRole, MouseButtonsRole };

    static const char* const kExportDirectory;

    explicit ShortcutsModel(QObject* parent = nullptr);

    bool initialize(ShortcutsManager* manager);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    Q_INVOKABLE QStringList getListMedia() const;
    Q_INVOKABLE QVariantMap getListShortcutsOnMedia() const;
    Q_INVOKABLE bool resetToDefaults();
    // The name must be 1 to 15 letters, digits, "_" or "-", and the medium empty (the export
    // directory) or one of the mounted media.
    Q_INVOKABLE bool exportShortcuts(const QString& mediapath, const QString& filename);
    Q_INVOKABLE bool importShortcuts(const QString& filename);

    Q_INVOKABLE void capture(int index);
    Q_INVOKABLE bool applyCapture();
    Q_INVOKABLE void cancelCapture();
    Q_INVOKABLE bool dissable(int index);
    Q_INVOKABLE void captureMouse(int index);
    Q_INVOKABLE bool applyCaptureMouse();
    Q_INVOKABLE void cancelCaptureMouse();
    Q_INVOKABLE bool dissableMouseHandler(int index);

    void onShortcutChanged(size_t index) override;
    void onCapture(int key, unsigned int modifiers) override;
    void onMouseCapture(int buttons) override;

signals:
    void resultShortcutCaptureSignal(QString command, QString shortcut);
    void resultMouseCaptureSignal(QString command, QString shortcut);

private:
    QString exportDirectory() const;
    QString rowDescription(int row) const;

    ShortcutsManager* m_manager = nullptr;
    int m_keyCaptureRow = -1;
    int m_capturedKey = 0;
    unsigned int m_capturedModifiers = 0;
    int m_mouseCaptureRow = -1;
    int m_capturedMouseButtons = 0;
};

} // namespace velmora::ecs::gui
