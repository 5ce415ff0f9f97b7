/*
 * Presents the manager's shown handlers as table rows and carries the page's requests back to it.
 * A new binding takes three steps: capture stores the row and arms the manager, the manager's
 * callback stores the pressed key or button and emits a result signal, and the apply call then
 * binds it to the stored row. Keys and mouse buttons go through this separately, each with its own
 * stored row and value. Sets are listed, exported and imported as .kbd files, with a full model
 * reset around an import or a return to defaults.
 */
#include "GUI/Shortcuts/ShortcutsModel.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

#include "GUI/Shortcuts/ShortcutsConfigItem.h"
#include "GUI/Shortcuts/ShortcutsManager.h"
#include "logger/Log.h"
#include "utils/SystemPaths.h"
#include "utils/ecsUtils.h"

namespace velmora::ecs::gui {

const char* const ShortcutsModel::kExportDirectory = "/opt/velmora/zephra/share/shortcuts";

ShortcutsModel::ShortcutsModel(QObject* parent) : QAbstractTableModel(parent) {}

QString ShortcutsModel::exportDirectory() const
{
    return systemPath(QString::fromLatin1(kExportDirectory));
}

bool ShortcutsModel::initialize(ShortcutsManager* manager)
{
    m_manager = manager;
    if (m_manager != nullptr) {
        // Without this the manager would report neither captured presses nor changed rows to the
        // page.
        m_manager->m_callback = this;
    }
    const QString directory = exportDirectory();
    // A failure is only logged: the page still works for rebinding and for sets on removable
    // media.
    if (!QDir(directory).exists() && !QDir().mkpath(directory)) {
        SHORTCUTS_LOG(ERROR) << "cannot make the export directory " << directory.toStdString();
    }
    return true;
}

// A table: cells have no children, or views would nest the rows under every cell.
int ShortcutsModel::rowCount(const QModelIndex& parent) const
{
    if (parent.isValid()) {
        return 0;
    }
    return m_manager != nullptr ? static_cast<int>(m_manager->getCountHandlers()) : 0;
}

int ShortcutsModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : 3;
}

QVariant ShortcutsModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() < 0 || index.column() < 0 || index.model() == nullptr || m_manager == nullptr) {
        return QVariant();
    }
    const auto row = static_cast<size_t>(index.row());
    // The role picks the value, not the column, so each cell of a row gives the same answer for a
    // role. Other roles, the display role among them, get an invalid value.
    switch (role) {
    case DescriptionRole:
        return m_manager->getDescription(row);
    case KeySequenceRole: {
        const QString text = m_manager->getKeySequence(row);
        return text.isEmpty() ? tr("Disabled") : text;
    }
    case MouseButtonsRole: {
        const QString text = m_manager->getMouseButtons(row);
        return text.isEmpty() ? tr("unused") : text;
    }
    default:
        return QVariant();
    }
}

QHash<int, QByteArray> ShortcutsModel::roleNames() const
{
    return {{DescriptionRole, "DescriptionRole"},
            {KeySequenceRole, "KeySequenceRole"},
            {MouseButtonsRole, "MouseButtonsRole"}};
}

QStringList ShortcutsModel::getListMedia() const
{
    return ecsUtils::getAvaliableFlashes();
}

QVariantMap ShortcutsModel::getListShortcutsOnMedia() const
{
    QVariantMap sets;
    const QStringList directories = QStringList{exportDirectory()} + getListMedia();
    for (const QString& directory : directories) {
        const QFileInfoList files =
            QDir(directory).entryInfoList({QStringLiteral("*.kbd")}, QDir::Files, QDir::Name);
        for (const QFileInfo& file : files) {
            // The key is the full path, which importShortcuts accepts, so sets of the same name on
            // two media both stay listed. The value is the name up to the first dot:
            // "night.old.kbd" is shown as "night".
            sets.insert(file.absoluteFilePath(), file.fileName().section(QLatin1Char('.'), 0, 0));
        }
    }
    return sets;
}

bool ShortcutsModel::resetToDefaults()
{
    if (m_manager == nullptr) {
        return false;
    }
    // The manager's reset replaces the handlers without reporting single rows, so views must be
    // told to read everything again.
    beginResetModel();
    const bool reset = m_manager->reset();
    endResetModel();
    return reset;
}

bool ShortcutsModel::exportShortcuts(const QString& mediapath, const QString& filename)
{
    if (m_manager == nullptr) {
        return false;
    }
    // The name becomes a file name on a medium: only what the page's field accepts.
    static const QRegularExpression validName(QStringLiteral("^[0-9A-Za-zА-Яа-яёЁ_-]{1,15}$"));
    if (!validName.match(filename).hasMatch()) {
        SHORTCUTS_LOG(ERROR) << "refused shortcut set name \"" << filename.toStdString() << "\"";
        return false;
    }
    // The medium is compared as exact text with the paths getListMedia returns right now, so one
    // unplugged since the page listed it is refused once it has left that list.
    if (!mediapath.isEmpty() && !getListMedia().contains(mediapath)) {
        SHORTCUTS_LOG(ERROR) << "not a removable medium: " << mediapath.toStdString();
        return false;
    }
    const QString directory = mediapath.isEmpty() ? exportDirectory() : mediapath;
    // An empty medium and the name "night_1" give night_1.kbd in the export directory. Names
    // cannot hold a dot, so the list later shows them uncut.
    const QString path = directory + QLatin1Char('/') + filename + QStringLiteral(".kbd");
    return m_manager->saveAs(path.toUtf8().toStdString());
}

bool ShortcutsModel::importShortcuts(const QString& filename)
{
    if (m_manager == nullptr) {
        return false;
    }
    beginResetModel();
    // A set that cannot be opened skips the save, which leaves the bindings and the user's file
    // alone. If only the save fails, the imported set is in use although the result is false.
    const bool imported = m_manager->open(filename.toUtf8().toStdString()) && m_manager->save();
    endResetModel();
    return imported;
}

QString ShortcutsModel::rowDescription(int row) const
{
    return row >= 0 && m_manager != nullptr ? m_manager->getDescription(static_cast<size_t>(row)) : QString();
}

void ShortcutsModel::capture(int index)
{
    if (m_manager == nullptr) {
        return;
    }
    // The row is kept here because the manager's callback reports only the key, not the row it is
    // meant for.
    m_keyCaptureRow = index;
    m_manager->m_keyCapture = true;
}

bool ShortcutsModel::applyCapture()
{
    if (m_manager == nullptr || m_keyCaptureRow < 0) {
        return false;
    }
    // Binds what was captured last, so it belongs after the result signal of the current capture.
    // A row past the end is refused by the manager.
    return m_manager->setShortcut(static_cast<size_t>(m_keyCaptureRow), m_capturedKey, m_capturedModifiers);
}

void ShortcutsModel::cancelCapture()
{
    if (m_manager != nullptr) {
        // Only the waiting stops; the stored row and key stay as they are, and no binding changes.
        m_manager->m_keyCapture = false;
    }
}

bool ShortcutsModel::dissable(int index)
{
    // The sign is checked before the cast, as -1 would turn into a huge unsigned index.
    return m_manager != nullptr && index >= 0 && m_manager->dissable(static_cast<size_t>(index));
}

void ShortcutsModel::captureMouse(int index)
{
    if (m_manager == nullptr) {
        return;
    }
    m_mouseCaptureRow = index;
    m_manager->m_mouseCapture = true;
}

bool ShortcutsModel::applyCaptureMouse()
{
    if (m_manager == nullptr || m_mouseCaptureRow < 0) {
        return false;
    }
    return m_manager->setMouseButtons(static_cast<size_t>(m_mouseCaptureRow), m_capturedMouseButtons);
}

void ShortcutsModel::cancelCaptureMouse()
{
    if (m_manager != nullptr) {
        m_manager->m_mouseCapture = false;
    }
}

bool ShortcutsModel::dissableMouseHandler(int index)
{
    return m_manager != nullptr && index >= 0 && m_manager->dissableMouseHandler(static_cast<size_t>(index));
}

void ShortcutsModel::onShortcutChanged(size_t index)
{
    const QModelIndex cell = this->index(static_cast<int>(index), 1);
    // No roles are named, which tells views that all of them may have changed, so the key and
    // mouse texts are both covered.
    emit dataChanged(cell, cell);
}

void ShortcutsModel::onCapture(int key, unsigned int modifiers)
{
    if (m_manager == nullptr) {
        return;
    }
    m_capturedKey = key;
    m_capturedModifiers = modifiers;
    // Nothing is bound yet: the signal gives the page the action and the key text to show, and the
    // binding waits for applyCapture.
    emit resultShortcutCaptureSignal(rowDescription(m_keyCaptureRow), ShortcutsConfigItem::toString(key, modifiers));
}

void ShortcutsModel::onMouseCapture(int buttons)
{
    if (m_manager == nullptr) {
        return;
    }
    m_capturedMouseButtons = buttons;
    emit resultMouseCaptureSignal(rowDescription(m_mouseCaptureRow), ShortcutsConfigItem::mouseButtonsToString(buttons));
}

} // namespace velmora::ecs::gui
