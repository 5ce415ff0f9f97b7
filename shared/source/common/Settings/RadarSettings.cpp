/*
 * Caches the values received for each radar and carries local changes back through the dispatcher.
 * An incoming whole map replaces the cache and then lets setSetting work; single values, local or
 * received, are written by setSettingImpl. A local change is stored first and then posted under
 * this class's sender name, by which onEvent recognises and drops it. The mutex is held only
 * around access to the cache and m_received, so signals and events go out with it released and a
 * directly connected slot can read the cache.
 */
#include "Settings/RadarSettings.h"

#include <QDebug>
#include <QMetaEnum>
#include <QMutexLocker>
#include <QQmlEngine>
#include <QVector>

#include <cmath>

#include "app/App.h"
#include "event_dispatch/AnyCast.h"
#include "event_dispatch/EventIds.h"
#include "event_dispatch/IEventDispatcher.h"
#include "event_dispatch/payloads/RadarSettingMsg.h"
#include "logger/Log.h"

namespace velmora::ecs::settings {

namespace {

QMetaEnum radarKeys()
{
    return QMetaEnum::fromType<RadarSettings::E_RadarSettings>();
}

} // namespace

QString keyStr(RadarSettings::E_RadarSettings key)
{
    // valueToKey returns null for a number without an enumerator; the empty string that results is
    // what setSettingImpl tests to refuse an unknown key.
    const char* name = radarKeys().valueToKey(key);
    return name != nullptr ? QString::fromLatin1(name) : QString();
}

bool keyId(const QString& text, RadarSettings::E_RadarSettings& key)
{
    bool ok = false;
    // keyToValue answers -1 for unknown text, so success is judged by the ok flag and not by the
    // number.
    const int value = radarKeys().keyToValue(text.toLocal8Bit().constData(), &ok);
    if (!ok) {
        return false;
    }
    key = static_cast<RadarSettings::E_RadarSettings>(value);
    return true;
}

// The lines "Tuner:" and "ready" become "<br><b>Tuner:</b></br><br>ready</br>". An empty list
// gives an empty text.
QString toString(const QStringList& lines)
{
    QString text;
    for (const QString& line : lines) {
        const QString item = line.contains(QLatin1Char(':')) ? QStringLiteral("<b>%1</b>").arg(line) : line;
        text += QStringLiteral("<br>%1</br>").arg(item);
    }
    return text;
}

RadarSettings::RadarSettings(QObject* parent) : QObject(parent)
{
    registerQmlType();
    // Registered by name so that the oscillogram lists can pass through the meta-object system.
    qRegisterMetaType<QList<uint8_t>>("QList<uint8_t>");
    // The signal names the enum unqualified; queued connections and spies look it up so.
    qRegisterMetaType<E_RadarSettings>("E_RadarSettings");
}

// Copies the value under the lock and shapes it for display after releasing it. Some keys are
// therefore returned in another form than the cache holds.
QVariant RadarSettings::getSetting(int radarId, E_RadarSettings key) const
{
    // Only logs; the lookup goes on with this key like any other.
    if (key == UNDEF_PARAM) {
        ECS_LOG(ERROR) << "get E_RadarSettings::UNDEF"
                       << "/check enumerator using in qml-file!";
    }
    const QString name = keyStr(key);
    QVariant value;
    bool known = false;
    {
        QMutexLocker lock(&m_mutex);
        const auto radar = m_cache.constFind(radarId);
        known = radar != m_cache.constEnd();
        if (known) {
            value = radar->value(name);
        }
    }
    // Handled before the test for an unknown radar, so this key gives a text in either case: 1.5
    // becomes "Range 1.50 nm", and a missing value becomes "Range 0.00 nm".
    if (key == RangeNm) {
        return QString::asprintf("Range %.2f nm", value.toDouble());
    }
    if (!known) {
        return {};
    }
    // A diagnostic report may be stored as one text, a string list or a variant list. One element
    // that is not a string empties the whole report, and so does any other type.
    switch (key) {
    case VideoChannelDiagnosticReport:
    case ControlChannelDiagnosticReport:
        if (value.type() == QVariant::String) {
            return value;
        }
        if (value.type() == QVariant::StringList) {
            return toString(value.toStringList());
        }
        if (value.type() == QVariant::List) {
            QStringList lines;
            for (const QVariant& line : value.toList()) {
                if (line.type() != QVariant::String) {
                    return QString();
                }
                lines << line.toString();
            }
            return toString(lines);
        }
        return QString();
    // A message that has not arrived yet reads as an empty text, not as an invalid variant.
    case NmeaMsg:
        return value.isValid() ? value : QVariant(QString());
    default:
        return value;
    }
}

// Writes to the cache without sending an event or emitting a signal; the callers do that. The
// radar must already be in the cache, since entries for new radars come in with the whole map
// only.
bool RadarSettings::setSettingImpl(int radarId, E_RadarSettings key, const QVariant& value)
{
    const QString name = keyStr(key);
    {
        QMutexLocker lock(&m_mutex);
        const auto radar = m_cache.find(radarId);
        if (radar == m_cache.end()) {
            // Unlocking early keeps the logging out of the locked section; the locker does not
            // unlock a second time when it goes out of scope.
            lock.unlock();
            ECS_LOG(ERROR) << "radarId out of range !";
            return false;
        }
        if (name.isEmpty()) {
            lock.unlock();
            ECS_LOG(ERROR) << "unknown radar setting key: " << static_cast<int>(key);
            return false;
        }
        if (key == RadarHandlerType_id) {
            // A new handler type makes the old diagnostic reports meaningless.
            radar->insert(keyStr(VideoChannelDiagnosticReport), QString());
            radar->insert(keyStr(ControlChannelDiagnosticReport), QString());
        }
        radar->insert(name, value);
    }
    if (key == UNDEF_PARAM) {
        ECS_LOG(ERROR) << "set E_RadarSettings::UNDEF"
                       << "/check enumerator using error in qml-file!";
    }
    return true;
}

void RadarSettings::setSetting(int radarId, E_RadarSettings key, QVariant value)
{
    // Invalid values and NaN are dropped before anything is compared. NaN equals nothing, itself
    // included, so it would pass the check for an unchanged value each time.
    if (!value.isValid()) {
        return;
    }
    bool isNumber = false;
    const double number = value.toDouble(&isNumber);
    if (isNumber && std::isnan(number)) {
        return;
    }
    bool received = false;
    {
        // The flag is read in a scope of its own because getSetting below locks the same mutex,
        // which is not recursive; holding it across that call would deadlock.
        QMutexLocker lock(&m_mutex);
        received = m_received;
    }
    // Before the first whole map has arrived, local changes are dropped. Later an unchanged value
    // ends here and causes no event.
    if (!received || getSetting(radarId, key) == value) {
        return;
    }
    if (radarId == 0 && key == RadarHandlerType_id) {
        qDebug() << "RadarSettings: radar" << radarId << "key" << static_cast<int>(key) << "value" << value;
    }
    // The event is sent only when the cache took the value, so a refused radar or key stays local.
    if (setSettingImpl(radarId, key, value)) {
        postEvent_setSetting(radarId, key, value);
    }
}

// The payload has the shape (radar id, (key number, value)), the first of the two forms that
// onEvent accepts for a single value.
void RadarSettings::postEvent_setSetting(int radarId, E_RadarSettings key, const QVariant& value)
{
    // The shared pointer keeps the dispatcher alive until the call has returned.
    const std::shared_ptr<event_dispatch::IEventDispatcher> dispatcher = App::GetInstance()->getEventDispatcher();
    if (!dispatcher) {
        return;
    }
    event_dispatch::EventIdentity sender;
    sender.name = kSenderName;
    dispatcher->sendEvent(event_dispatch::RadarSettingSet,
                          std::any(SettingMessage(radarId, std::make_pair(static_cast<int>(key), value))), sender);
}

QList<uint8_t> RadarSettings::oscillogram(int radarId, E_RadarSettings key) const
{
    QVariant value;
    {
        QMutexLocker lock(&m_mutex);
        const auto radar = m_cache.constFind(radarId);
        if (radar != m_cache.constEnd()) {
            value = radar->value(keyStr(key));
        }
    }
    // A missing radar or value leaves the variant invalid, which converts to an empty vector and
    // so to an empty list.
    const QVector<unsigned char> bytes = value.value<QVector<unsigned char>>();
    QList<uint8_t> result;
    result.reserve(bytes.size());
    for (unsigned char byte : bytes) {
        result.append(byte);
    }
    return result;
}

QList<uint8_t> RadarSettings::getOscillogram(int radarId) const
{
    return oscillogram(radarId, OscillogramData);
}

QList<uint8_t> RadarSettings::getOscillogramRPU(int radarId) const
{
    return oscillogram(radarId, OscillogramDataRPU);
}

// Works on a copy of the radar's entry, so slots can call back into this object and changes made
// meanwhile do not disturb the loop. A radar that is not cached gives an empty copy and no signal;
// texts that name no key are skipped.
void RadarSettings::notifyAll(int radarId, const QList<E_RadarSettings>& leaveOut)
{
    QMap<QString, QVariant> entry;
    {
        QMutexLocker lock(&m_mutex);
        entry = m_cache.value(radarId);
    }
    for (auto it = entry.constBegin(); it != entry.constEnd(); ++it) {
        E_RadarSettings key = UNDEF_PARAM;
        if (keyId(it.key(), key) && !leaveOut.contains(key)) {
            emit settingChanged(radarId, key, it.value());
        }
    }
}

void RadarSettings::notifyAll()
{
    QList<int> radars;
    {
        QMutexLocker lock(&m_mutex);
        radars = m_cache.keys();
    }
    notifyAll(-1, {});
    for (int radarId : radars) {
        // The set as a whole was announced just above, so it is left out here to avoid a second
        // round of signals.
        if (radarId != -1) {
            notifyAll(radarId, {});
        }
    }
}

// Replaces the cache as a whole, so radars and keys absent from the new map disappear.
void RadarSettings::applyAll(const SettingsMap& settings)
{
    {
        QMutexLocker lock(&m_mutex);
        m_cache = settings;
    }
    notifyAll();
    // Set only after the announcements: while the first map is being announced, a directly
    // connected slot that writes a value back through setSetting sends nothing to the radar
    // module.
    QMutexLocker lock(&m_mutex);
    m_received = true;
}

// Stores before emitting, so a listener that reads the value back gets the new one. Going through
// setSettingImpl instead of setSetting means a received value is not posted again.
void RadarSettings::applyOne(int radarId, int key, const QVariant& value)
{
    const auto typedKey = static_cast<E_RadarSettings>(key);
    setSettingImpl(radarId, typedKey, value);
    emit settingChanged(radarId, typedKey, value);
}

void RadarSettings::onEvent(int eventId, const event_dispatch::EventIdentity& sender, const std::any& payload)
{
    // Without this test the object would apply and announce its own changes as if they came from
    // the radar module.
    if (sender.name == kSenderName) {
        return;
    }
    if (eventId == event_dispatch::RadarSettingsAll) {
        SettingsMap settings;
        if (event_dispatch::can_any_cast(payload, settings)) {
            applyAll(settings);
        } else {
            ECS_LOG(ERROR) << "*****RadarSettings::onEvent from " << sender.name << eventId << "; cast failed";
        }
        bool received = false;
        {
            QMutexLocker lock(&m_mutex);
            received = m_received;
        }
        ECS_LOG(TRACE) << "*****RadarSettings::onEvent from " << sender.name << eventId << " " << (received ? 1 : 0);
        return;
    }
    if (eventId == event_dispatch::RadarSettingSet) {
        SettingMessage message;
        RadarSettingMsg record;
        // A single value may arrive as the nested pair or as a RadarSettingMsg record; both lead
        // to the same call.
        if (event_dispatch::can_any_cast(payload, message)) {
            applyOne(message.first, message.second.first, message.second.second);
        } else if (event_dispatch::can_any_cast(payload, record)) {
            applyOne(record.radarId, record.key, record.value);
        } else {
            ECS_LOG(ERROR) << "*****RadarSettings::onEvent from " << sender.name << eventId << "; cast failed";
        }
    }
}

} // namespace velmora::ecs::settings
