#pragma once

#include <QJsonObject>
#include <QHash>
#include <QMap>
#include <QPair>
#include <QMetaEnum>
#include <QMutex>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <mutex>

#include "Settings/SettingsFileTexts.h"

class QFileDevice;

namespace velmora::ecs::settings {

// One group of settings kept as one flat JSON object in one file: read at start, every key
// that is missing or null filled from the built-in default file, written back whole when a
// value changes. Keys are the enumerators of the derived class's key enum (counted from 0,
// `LENGTH` last); the enumerator's name is the key in the file.
//
// Values may be read and written from any thread: the value map is guarded by its own
// mutex, and writing the file is serialised so that the last write always carries the
// newest values. Files are replaced atomically (temporary file, then rename), so a save
// interrupted by a failure or a power cut leaves the previous file in place.
//
// A derived class declares its key enum with Q_ENUM, its typed `getSetting`/`setSetting`
// and `settingChanged` signal, and implements `notifySettingChanged` by emitting that signal.
class SettingsFile : public QObject {
    Q_OBJECT
public:
    enum class LoadPolicy {
        // A key whose value differs from the held one is stored and signalled; a key missing
        // from both the file and the defaults is held (invalid) and signalled.
        SignalChanges,
        // Every value is copied in without a signal; a key missing from both the file and
        // the defaults is left out.
        CopySilently,
    };

    ~SettingsFile() override;

    // Reads the file (creating it from the default resource when missing) and fills every
    // key. A file that is not a JSON object, or that cannot be opened, is kept as
    // `<name>.bad` and every key is restored from the defaults. False when the file could
    // neither be created nor opened; values stay as they were.
    bool loadSettings();
    // Writes every held value to the file, atomically.
    void saveSettings();

    // Reads one key of the default resource; false when the resource cannot be read or has
    // no such key (then `value` is left alone).
    bool readThisSettingFromDefault(const QString& key, QVariant& value) const;
    // Every key restored from the defaults since this object was made, in restoring order.
    QStringList getRestoredSettings() const;
    // Points the file at `directory` + "/" + file name when the directory exists.
    bool setConfigDirPath(const QString& directory);

    QString filePath() const;
    QString defaultResource() const { return m_defaultResource; }
    // Number of keys (the value of the enum's `LENGTH`).
    int keyCount() const { return m_keyCount; }
    // The key's name in the file; empty for a number that is no key.
    QString keyName(int key) const;

    // While held, saves are only remembered; releasing writes the file once when a save was
    // asked for meanwhile. The settings root holds saves while it swaps the configuration
    // directory, so no thread writes stale values into the new one. Calls nest.
    void holdSaves();
    void releaseSaves();

    // Shows `value` under the key without making it the user's: readers get it and listeners
    // are told, but every save keeps writing the value the key held before its first overlay.
    // A later write of another value through the class's setter is the user's own choice: it
    // becomes the saved value and ends the key's overlay; a write of the shown value keeps it.
    // A load reads the user's values from the file beneath the overlays and keeps them. The
    // standard display shows its fixed set this way, so it never reaches the files.
    void overlayValue(int key, const QVariant& value);
    // Ends every overlay: each key shows the user's value again and is signalled when that
    // differs from what was shown.
    void removeOverlays();
    bool hasOverlays() const;
    bool isOverlaid(int key) const;

protected:
    SettingsFile(const QString& directory, const QString& fileName, const QString& fallbackPath,
                 const QString& defaultResource, const QMetaEnum& keys, SettingsFileTexts texts,
                 QObject* parent, LoadPolicy policy = LoadPolicy::SignalChanges);

    // Copy of the value held under the key; invalid when none is held.
    QVariant readValue(int key) const;
    // As readValue, but a key that is not held is added with an invalid value.
    QVariant readValueInserting(int key);
    void storeValue(int key, const QVariant& value);
    // Stores the value unless it equals the held one; true when it was stored.
    bool storeValueIfChanged(int key, const QVariant& value);
    // The common change: store, signal (always, also when unchanged), then save if asked.
    void writeValue(int key, const QVariant& value, bool save);

    // Emits the derived class's typed change signal.
    virtual void notifySettingChanged(int key, const QVariant& value) = 0;
    // A key that the load passes over in silence when the file lacks it or holds null.
    virtual bool skipsAbsentKey(int key) const;
    // Runs after the keys are loaded; true when it changed values that must be saved.
    virtual bool adjustLoadedValues();
    // Runs at the end of every successful load.
    virtual void afterLoad();
    // Writes the serialised file in one write; returns the bytes written or -1.
    virtual qint64 writeFileContents(QFileDevice& file, const QByteArray& contents);

    // The bounds, both included, within which a number read for the key must lie; a value
    // outside them is replaced by the default, as one of the wrong type is. Keys given none
    // take any finite number.
    struct NumberRange {
        int key;
        double low;
        double high;
    };
    void setNumberRanges(std::initializer_list<NumberRange> ranges);

private:
    bool readFileObject(QJsonObject& object);
    bool createFromDefault(const QString& path);
    // A file that exists but cannot be opened or read is moved aside as `<name>.bad` (a
    // directory too) and created anew from the default resource. False when either fails.
    bool replaceUnreadable(const QString& path, const QString& reason);
    QJsonObject readDefaultObject(bool& ok) const;
    void writeFileLocked();
    // Stores a value read from the file or the defaults: beneath the overlay when the key has
    // one. True when the shown value changed.
    bool storeLoadedValueLocked(const QString& name, const QVariant& value);
    // A setter's write of `value`: the key's overlay ends unless `value` is the one shown.
    void endOverlayUnlessShownLocked(const QString& name, const QVariant& value);

    // Why a value read from the file cannot stand for its key (empty when it can): not of the
    // default's JSON type, a number that is not finite or outside the key's range.
    QString refusalOf(int key, const QJsonValue& value, const QJsonValue& fallback) const;

    const QMetaEnum m_keys;
    const int m_keyCount;
    QHash<int, QPair<double, double>> m_numberRanges;
    // The key names, built once: every read and write looks its key up by name.
    QStringList m_keyNames;
    const SettingsFileTexts m_texts;
    const LoadPolicy m_policy;
    const QString m_fileName;
    const QString m_fallbackPath;
    const QString m_defaultResource;

    // Guards the values and the restored keys; never held while signalling or writing.
    mutable QMutex m_valuesMutex;
    QMap<QString, QVariant> m_values;
    QStringList m_restoredSettings;
    // The user's values of the overlaid keys (those shown are in m_values); a key the user
    // had no value for is kept as not held.
    struct UserValue {
        bool held = false;
        QVariant value;
    };
    QMap<QString, UserValue> m_userValues;

    // Serialises file access; held only around reading or writing the file.
    mutable std::mutex m_fileMutex;
    QString m_filePath;
    int m_savesHeld = 0;
    bool m_savePending = false;
};

} // namespace velmora::ecs::settings
