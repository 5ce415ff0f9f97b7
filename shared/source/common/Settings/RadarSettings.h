#pragma once

#include <QList>
#include <QMap>
#include <QMutex>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantMap>

#include <any>
#include <cstdint>

#include "Settings/RadarSettingKeys.h"
#include "event_dispatch/EventIdentity.h"

namespace velmora::ecs::settings {

// A local copy of the radar module's settings, one set of values per radar (-1 stands for
// the radar set as a whole), kept in step through the dispatcher: event 47 brings the whole
// map, event 48 one value either way. Values changed here are announced to the radar
// module; values that arrive from it are announced to listeners. Nothing is stored in a
// file. The cache is read from QML on the GUI thread and written from the dispatcher's
// thread, so it is guarded by a mutex.
class RadarSettings : public QObject, public RadarSettingKeys {
    Q_OBJECT
public:

    // Radar id to key string to value, as the radar module sends it with event 47.
    using SettingsMap = QMap<int, QMap<QString, QVariant>>;
    // Event 48: the radar id, then the key number and the value.
    using SettingMessage = std::pair<int, std::pair<int, QVariant>>;

    // The sender name of this class's announcements; events carrying it are not applied.
    static inline const std::string kSenderName = "RadarSettings";

    explicit RadarSettings(QObject* parent = nullptr);

    Q_INVOKABLE QVariant getSetting(int radarId, E_RadarSettings key) const;
    // Changes a value and tells the radar module, once its whole map has arrived.
    Q_INVOKABLE void setSetting(int radarId, E_RadarSettings key, QVariant value);
    Q_INVOKABLE QList<uint8_t> getOscillogram(int radarId) const;
    Q_INVOKABLE QList<uint8_t> getOscillogramRPU(int radarId) const;

    // Every dispatcher event; acts on 47 and 48.
    void onEvent(int eventId, const event_dispatch::EventIdentity& sender, const std::any& payload);

    // Writes one value into the cache; false when the radar or the key is unknown.
    bool setSettingImpl(int radarId, E_RadarSettings key, const QVariant& value);
    void postEvent_setSetting(int radarId, E_RadarSettings key, const QVariant& value);
    // Announces the whole cache, the set as a whole first, then each radar.
    void notifyAll();
    void notifyAll(int radarId, const QList<E_RadarSettings>& leaveOut);

signals:
    void settingChanged(int radarId, E_RadarSettings key, QVariant value);

private:
    QList<uint8_t> oscillogram(int radarId, E_RadarSettings key) const;
    void applyAll(const SettingsMap& settings);
    void applyOne(int radarId, int key, const QVariant& value);

    mutable QMutex m_mutex;
    SettingsMap m_cache;
    bool m_received = false;
};

// The key string of a key: its enumerator's name; empty for a number that names none.
QString keyStr(RadarSettings::E_RadarSettings key);
// The key of a key string; false (and `key` untouched) when the text names no key.
bool keyId(const QString& text, RadarSettings::E_RadarSettings& key);
// A diagnostic report as one HTML text: each line in <br>..</br>, lines with a colon in bold.
QString toString(const QStringList& lines);

} // namespace velmora::ecs::settings
