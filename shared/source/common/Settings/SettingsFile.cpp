#include "Settings/SettingsFile.h"

#include <optional>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonParseError>
#include <QJsonValue>
#include <QList>
#include <QMutexLocker>
#include <QPair>

#include <cmath>
#include <cstdio>

#include "logger/Log.h"
#include "utils/WholeFile.h"

// Log lines whose severity differs between the settings classes.
#define SETTINGS_LOG(severity)                                                                                 \
    ::velmora::logger::LOG(severity) << "[Ecs] " << __FILE__ << ":" << __LINE__ << " " << __func__ << "() "

namespace velmora::ecs::settings {

namespace {

constexpr QFileDevice::Permissions kFilePermissions =
    QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup | QFileDevice::ReadOther;

// The bytes as UTF-8 text up to the first NUL byte.
QByteArray textUpToNul(const QByteArray& bytes)
{
    const int nul = bytes.indexOf('\0');
    return nul < 0 ? bytes : bytes.left(nul);
}

// JSON null becomes an invalid value, which is written back as null.
QVariant toVariant(const QJsonValue& value)
{
    return value.isNull() || value.isUndefined() ? QVariant() : value.toVariant();
}

// Makes room for a copy kept for a maintainer: whatever was kept there before goes.
bool clearPath(const QString& path)
{
    const QFileInfo info(path);
    if (info.isDir() && !info.isSymLink()) {
        QDir(path).removeRecursively();
    } else if (info.exists() || info.isSymLink()) {
        QFile::remove(path);
    }
    return !QFileInfo(path).exists() && !QFileInfo(path).isSymLink();
}

bool isAbsentOrNull(const QJsonObject& object, const QString& key)
{
    const auto it = object.constFind(key);
    return it == object.constEnd() || it->isNull() || it->isUndefined();
}

} // namespace

SettingsFile::SettingsFile(const QString& directory, const QString& fileName, const QString& fallbackPath,
                           const QString& defaultResource, const QMetaEnum& keys, SettingsFileTexts texts,
                           QObject* parent, LoadPolicy policy)
    : QObject(parent)
    , m_keys(keys)
    , m_keyCount(keys.isValid() ? keys.keyToValue("LENGTH") : 0)
    , m_texts(std::move(texts))
    , m_policy(policy)
    , m_fileName(fileName)
    , m_fallbackPath(fallbackPath)
    , m_defaultResource(defaultResource)
    // The directory given by the settings root ends with a separator.
    , m_filePath(directory.isEmpty() ? fallbackPath : directory + fileName)
{
    for (int key = 0; key < m_keyCount; ++key) {
        m_keyNames.append(QString::fromLatin1(m_keys.valueToKey(key)));
    }
}

SettingsFile::~SettingsFile() = default;

QString SettingsFile::keyName(int key) const
{
    if (key < 0 || key >= m_keyCount) {
        return {};
    }
    return m_keyNames.at(key);
}

QString SettingsFile::filePath() const
{
    std::lock_guard<std::mutex> lock(m_fileMutex);
    return m_filePath;
}

QStringList SettingsFile::getRestoredSettings() const
{
    QMutexLocker lock(&m_valuesMutex);
    return m_restoredSettings;
}

bool SettingsFile::setConfigDirPath(const QString& directory)
{
    if (!QDir(directory).exists()) {
        ECS_LOG(ERROR) << "no such settings dir: " << directory.toStdString();
        return false;
    }
    std::lock_guard<std::mutex> lock(m_fileMutex);
    m_filePath = directory + QLatin1Char('/') + m_fileName;
    ECS_LOG(DEBUG) << m_texts.configDirPath << m_filePath.toStdString();
    return true;
}

QVariant SettingsFile::readValue(int key) const
{
    const QString name = keyName(key);
    QMutexLocker lock(&m_valuesMutex);
    return m_values.value(name);
}

QVariant SettingsFile::readValueInserting(int key)
{
    const QString name = keyName(key);
    QMutexLocker lock(&m_valuesMutex);
    return m_values[name];
}

void SettingsFile::storeValue(int key, const QVariant& value)
{
    const QString name = keyName(key);
    QMutexLocker lock(&m_valuesMutex);
    endOverlayUnlessShownLocked(name, value);
    m_values.insert(name, value);
}

bool SettingsFile::storeValueIfChanged(int key, const QVariant& value)
{
    const QString name = keyName(key);
    QMutexLocker lock(&m_valuesMutex);
    endOverlayUnlessShownLocked(name, value);
    const auto it = m_values.constFind(name);
    if (it != m_values.constEnd() && *it == value) {
        return false;
    }
    m_values.insert(name, value);
    return true;
}

void SettingsFile::writeValue(int key, const QVariant& value, bool save)
{
    storeValue(key, value);
    notifySettingChanged(key, value);
    if (save) {
        saveSettings();
    }
}

bool SettingsFile::skipsAbsentKey(int) const
{
    return false;
}

bool SettingsFile::adjustLoadedValues()
{
    return false;
}

void SettingsFile::afterLoad() {}

qint64 SettingsFile::writeFileContents(QFileDevice& file, const QByteArray& contents)
{
    return file.write(contents);
}

bool SettingsFile::createFromDefault(const QString& path)
{
    QFile resource(m_defaultResource);
    if (!resource.open(QIODevice::ReadOnly)) {
        return false;
    }
    const QByteArray contents = resource.readAll();
    resource.close();

    QString error;
    QString movedAside;
    const bool written = utils::WholeFile::write(path, contents, error, &movedAside) ==
                         utils::WholeFile::WriteResult::Written;
    if (!movedAside.isEmpty()) {
        ECS_LOG(WARNING) << "Settings file " << movedAside.toStdString();
    }
    if (!written) {
        ECS_LOG(ERROR) << "Settings file " << path.toStdString() << " cannot be written: " << error.toStdString();
        return false;
    }
    QFile::setPermissions(path, kFilePermissions);
    return true;
}

bool SettingsFile::readFileObject(QJsonObject& object)
{
    std::lock_guard<std::mutex> lock(m_fileMutex);
    const QString path = m_filePath;

    QByteArray bytes;
    QString openError;
    utils::WholeFile::ReadResult read = utils::WholeFile::read(path, bytes, openError);
    if (read == utils::WholeFile::ReadResult::Missing) {
        if (m_texts.fileMissingNamesPaths) {
            SETTINGS_LOG(m_texts.fileMissingSeverity)
                << m_texts.fileMissing << m_defaultResource.toStdString() << " to:" << path.toStdString();
        } else {
            SETTINGS_LOG(m_texts.fileMissingSeverity) << m_texts.fileMissing;
        }
        if (!createFromDefault(path)) {
            ECS_LOG(ERROR) << m_texts.copyFailed;
            return false;
        }
        SETTINGS_LOG(m_texts.copiedSeverity) << m_texts.copied;
        read = utils::WholeFile::read(path, bytes, openError);
    }

    if (read != utils::WholeFile::ReadResult::Read) {
        ECS_LOG(ERROR) << m_texts.cannotOpen;
        // One unreadable group must not keep the console from starting: the obstacle (a
        // link, a FIFO, a device, a directory, a file past all reason) is moved aside for a
        // maintainer, never followed, and the group starts again from its defaults.
        if (!replaceUnreadable(path, openError)) {
            return false;
        }
        object = QJsonObject();
        return true;
    }
    const QByteArray text = textUpToNul(bytes);

    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(text, &error);
    if (document.isObject()) {
        object = document.object();
        return true;
    }

    // The defaults will replace the content; what was there is kept for a maintainer.
    object = QJsonObject();
    const QString reason = error.error != QJsonParseError::NoError
                               ? error.errorString() + QStringLiteral(" at offset ") + QString::number(error.offset)
                               : QStringLiteral("the top level is not an object");
    // Only a file without a single byte holds nothing worth keeping; one that is blank up to
    // a NUL byte may hold the user's values behind it.
    if (bytes.isEmpty()) {
        ECS_LOG(WARNING) << "Settings file is empty: " << path.toStdString();
        return true;
    }
    const QString badPath = path + QStringLiteral(".bad");
    const bool kept = clearPath(badPath) && QFile::copy(path, badPath);
    ECS_LOG(WARNING) << "Settings file " << path.toStdString() << " cannot be read: " << reason.toStdString()
                     << (kept ? "; kept as " : "; could not keep it as ") << badPath.toStdString();
    return true;
}

bool SettingsFile::replaceUnreadable(const QString& path, const QString& reason)
{
    QString badPath;
    QString error;
    if (!utils::WholeFile::moveAside(path, badPath, error)) {
        ECS_LOG(ERROR) << "Settings file " << path.toStdString() << " cannot be opened (" << reason.toStdString()
                       << ") nor moved aside as " << badPath.toStdString() << ": " << error.toStdString();
        return false;
    }
    ECS_LOG(WARNING) << "Settings file " << path.toStdString() << " cannot be opened: " << reason.toStdString()
                     << "; moved aside as " << badPath.toStdString() << " and created from the defaults";
    if (!createFromDefault(path)) {
        ECS_LOG(ERROR) << m_texts.copyFailed;
        return false;
    }
    QByteArray bytes;
    if (utils::WholeFile::read(path, bytes, error) != utils::WholeFile::ReadResult::Read) {
        ECS_LOG(ERROR) << m_texts.cannotOpen;
        return false;
    }
    return true;
}

QJsonObject SettingsFile::readDefaultObject(bool& ok) const
{
    QFile resource(m_defaultResource);
    if (!resource.open(QIODevice::ReadOnly | QIODevice::Text)) {
        if (!m_texts.defaultCannotOpen.empty()) {
            ECS_LOG(ERROR) << m_texts.defaultCannotOpen;
        } else {
            ECS_LOG(ERROR) << "Failed to open default settings " << m_defaultResource.toStdString();
        }
        ok = false;
        return {};
    }
    const QJsonDocument document = QJsonDocument::fromJson(textUpToNul(resource.readAll()));
    ok = true;
    return document.object();
}

bool SettingsFile::readThisSettingFromDefault(const QString& key, QVariant& value) const
{
    bool ok = false;
    const QJsonObject defaults = readDefaultObject(ok);
    if (!ok || !defaults.contains(key)) {
        return false;
    }
    value = toVariant(defaults.value(key));
    return true;
}

bool SettingsFile::loadSettings()
{
    QJsonObject object;
    if (!readFileObject(object)) {
        return false;
    }

    // The defaults are parsed once for the load, not again for every missing key.
    std::optional<QJsonObject> defaults;
    const auto readDefaultJson = [this, &defaults](const QString& name, QJsonValue& value) {
        if (!defaults) {
            bool ok = false;
            const QJsonObject parsed = readDefaultObject(ok);
            defaults = ok ? parsed : QJsonObject();
        }
        if (!defaults->contains(name)) {
            return false;
        }
        value = defaults->value(name);
        return true;
    };
    const auto readDefault = [&readDefaultJson](const QString& name, QVariant& value) {
        QJsonValue json;
        if (!readDefaultJson(name, json)) {
            return false;
        }
        value = toVariant(json);
        return true;
    };
    const QString path = filePath();
    for (int key = 0; key < m_keyCount; ++key) {
        const QString name = keyName(key);
        const bool absent = isAbsentOrNull(object, name);
        if (absent && skipsAbsentKey(key)) {
            continue;
        }
        if (absent) {
            ECS_LOG(TRACE) << "setting is null or not existing: " << name.toStdString();
            QVariant fallback;
            const bool found = readDefault(name, fallback);
            QVariant held;
            bool keep = true;
            {
                QMutexLocker lock(&m_valuesMutex);
                if (found) {
                    storeLoadedValueLocked(name, fallback);
                    m_restoredSettings.append(name);
                    held = m_values.value(name);
                } else if (m_policy == LoadPolicy::SignalChanges) {
                    held = m_values[name];
                } else {
                    keep = false;
                }
            }
            if (!found) {
                ECS_LOG(ERROR) << "default setting error: " << name.toStdString();
            }
            if (keep && m_policy == LoadPolicy::SignalChanges) {
                notifySettingChanged(key, held);
            }
            continue;
        }

        const QJsonValue raw = object.value(name);
        QJsonValue fallbackJson;
        if (readDefaultJson(name, fallbackJson)) {
            const QString refusal = refusalOf(key, raw, fallbackJson);
            if (!refusal.isEmpty()) {
                // A value that cannot stand for the key would reach the chart engine, the
                // alerts and the route check as it is: the default takes its place.
                ECS_LOG(WARNING) << "Settings file " << path.toStdString() << ": " << name.toStdString() << " "
                                 << refusal.toStdString() << "; the default is used";
                const QVariant fallback = toVariant(fallbackJson);
                QVariant held;
                {
                    QMutexLocker lock(&m_valuesMutex);
                    storeLoadedValueLocked(name, fallback);
                    m_restoredSettings.append(name);
                    held = m_values.value(name);
                }
                if (m_policy == LoadPolicy::SignalChanges) {
                    notifySettingChanged(key, held);
                }
                continue;
            }
        }

        const QVariant value = toVariant(raw);
        bool shownChanged = false;
        {
            QMutexLocker lock(&m_valuesMutex);
            shownChanged = storeLoadedValueLocked(name, value);
        }
        if (shownChanged && m_policy == LoadPolicy::SignalChanges) {
            notifySettingChanged(key, value);
        }
    }

    const bool adjusted = adjustLoadedValues();
    bool anyRestored = false;
    {
        QMutexLocker lock(&m_valuesMutex);
        anyRestored = !m_restoredSettings.isEmpty();
    }
    if (anyRestored || adjusted) {
        saveSettings();
    }
    afterLoad();
    return true;
}

void SettingsFile::setNumberRanges(std::initializer_list<NumberRange> ranges)
{
    for (const NumberRange& range : ranges) {
        m_numberRanges.insert(range.key, qMakePair(range.low, range.high));
    }
}

QString SettingsFile::refusalOf(int key, const QJsonValue& value, const QJsonValue& fallback) const
{
    const auto typeName = [](QJsonValue::Type type) {
        switch (type) {
        case QJsonValue::Bool:
            return QStringLiteral("a boolean");
        case QJsonValue::Double:
            return QStringLiteral("a number");
        case QJsonValue::String:
            return QStringLiteral("a string");
        case QJsonValue::Array:
            return QStringLiteral("a list");
        case QJsonValue::Object:
            return QStringLiteral("an object");
        default:
            return QStringLiteral("null");
        }
    };
    // A default without a value says nothing about the type.
    if (fallback.isNull() || fallback.isUndefined()) {
        return {};
    }
    // An empty list as the default stands for a container the module fills either way.
    const bool emptyContainer = (fallback.isArray() && fallback.toArray().isEmpty()) ||
                                (fallback.isObject() && fallback.toObject().isEmpty());
    if (emptyContainer && (value.isArray() || value.isObject())) {
        return {};
    }
    if (value.type() != fallback.type()) {
        return QStringLiteral("is %1, not %2").arg(typeName(value.type()), typeName(fallback.type()));
    }
    if (!value.isDouble()) {
        return {};
    }
    const double number = value.toDouble();
    if (!std::isfinite(number)) {
        return QStringLiteral("is not a finite number");
    }
    const auto range = m_numberRanges.constFind(key);
    if (range != m_numberRanges.constEnd() && (number < range->first || number > range->second)) {
        return QStringLiteral("is %1, outside %2 to %3")
            .arg(QString::number(number, 'g', 17), QString::number(range->first), QString::number(range->second));
    }
    return {};
}

void SettingsFile::saveSettings()
{
    std::lock_guard<std::mutex> lock(m_fileMutex);
    if (m_savesHeld > 0) {
        m_savePending = true;
        return;
    }
    writeFileLocked();
}

void SettingsFile::writeFileLocked()
{
    // The snapshot is taken under the file lock, so whichever save writes last writes the
    // newest values.
    QJsonObject object;
    {
        QMutexLocker lock(&m_valuesMutex);
        for (auto it = m_values.constBegin(); it != m_values.constEnd(); ++it) {
            object.insert(it.key(), QJsonValue::fromVariant(it.value()));
        }
        // What an overlay shows is never saved.
        for (auto it = m_userValues.constBegin(); it != m_userValues.constEnd(); ++it) {
            if (it->held) {
                object.insert(it.key(), QJsonValue::fromVariant(it->value));
            } else {
                object.remove(it.key());
            }
        }
    }
    const QByteArray contents = QJsonDocument(object).toJson(QJsonDocument::Indented);

    QString error;
    QString movedAside;
    const utils::WholeFile::WriteResult written = utils::WholeFile::write(
        m_filePath, contents, error, &movedAside, [this](QIODevice& file, const QByteArray& bytes) {
            return writeFileContents(static_cast<QFileDevice&>(file), bytes);
        });
    if (!movedAside.isEmpty()) {
        ECS_LOG(WARNING) << "Settings file " << movedAside.toStdString();
    }
    if (written == utils::WholeFile::WriteResult::CannotOpen) {
        ECS_LOG(ERROR) << m_texts.saveCannotOpen;
        return;
    }
    if (written != utils::WholeFile::WriteResult::Written) {
        ECS_LOG(ERROR) << m_texts.saveFailed;
        return;
    }
    // A file first copied from the resources may have been read-only.
    if ((QFile::permissions(m_filePath) & QFileDevice::WriteOwner) == 0) {
        QFile::setPermissions(m_filePath, kFilePermissions);
    }
    if (!m_texts.saved.empty()) {
        ECS_LOG(TRACE) << m_texts.saved;
    }
}

bool SettingsFile::storeLoadedValueLocked(const QString& name, const QVariant& value)
{
    const auto user = m_userValues.find(name);
    if (user != m_userValues.end()) {
        *user = UserValue{true, value};
        return false;
    }
    const auto it = m_values.constFind(name);
    if (it != m_values.constEnd() && *it == value) {
        return false;
    }
    m_values.insert(name, value);
    return true;
}

void SettingsFile::endOverlayUnlessShownLocked(const QString& name, const QVariant& value)
{
    const auto user = m_userValues.find(name);
    if (user != m_userValues.end() && m_values.value(name) != value) {
        m_userValues.erase(user);
    }
}

void SettingsFile::overlayValue(int key, const QVariant& value)
{
    const QString name = keyName(key);
    if (name.isEmpty()) {
        return;
    }
    {
        QMutexLocker lock(&m_valuesMutex);
        if (!m_userValues.contains(name)) {
            const auto it = m_values.constFind(name);
            m_userValues.insert(name, it != m_values.constEnd() ? UserValue{true, *it} : UserValue{});
        }
        m_values.insert(name, value);
    }
    notifySettingChanged(key, value);
}

void SettingsFile::removeOverlays()
{
    QList<QPair<int, QVariant>> changed;
    {
        QMutexLocker lock(&m_valuesMutex);
        for (int key = 0; key < m_keyCount; ++key) {
            const QString name = keyName(key);
            const auto user = m_userValues.constFind(name);
            if (user == m_userValues.constEnd()) {
                continue;
            }
            const QVariant shown = m_values.value(name);
            if (user->held) {
                m_values.insert(name, user->value);
            } else {
                m_values.remove(name);
            }
            if (shown != user->value) {
                changed.append({key, user->value});
            }
        }
        m_userValues.clear();
    }
    for (const auto& change : changed) {
        notifySettingChanged(change.first, change.second);
    }
}

bool SettingsFile::hasOverlays() const
{
    QMutexLocker lock(&m_valuesMutex);
    return !m_userValues.isEmpty();
}

bool SettingsFile::isOverlaid(int key) const
{
    const QString name = keyName(key);
    QMutexLocker lock(&m_valuesMutex);
    return m_userValues.contains(name);
}

void SettingsFile::holdSaves()
{
    std::lock_guard<std::mutex> lock(m_fileMutex);
    ++m_savesHeld;
}

void SettingsFile::releaseSaves()
{
    std::lock_guard<std::mutex> lock(m_fileMutex);
    if (m_savesHeld == 0) {
        return;
    }
    --m_savesHeld;
    if (m_savesHeld == 0 && m_savePending) {
        m_savePending = false;
        writeFileLocked();
    }
}

} // namespace velmora::ecs::settings
