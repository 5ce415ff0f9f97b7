/*
 * Keeps a map of settings for each radar id, with -1 for the settings that belong to no single
 * radar, and serves it to the settings pages. Reports enter through setRadarSetting(), setInfo()
 * and setSettingsMap(); from other threads they wait in m_inbox until drainInbox() runs them on
 * the model's thread. The settings have no lock, so reading and changing them belongs to that
 * thread. Changes made by the user go through setSetting(), which sends the event, stores the
 * value and announces it. editRadar() chooses a page by handler type and fixes which radar the
 * diagnostic texts describe.
 */
#include "GUI/Radar/RadarSensorSettingsModel.h"

#include <QMetaEnum>
#include <QQmlEngine>
#include <QThread>

#include "GUI/GuiBase.h"
#include "app/App.h"
#include "event_dispatch/EventIdentity.h"
#include "event_dispatch/EventIds.h"
#include "event_dispatch/IEventDispatcher.h"
#include "logger/Log.h"
#include "radar/RadarRecords.h"
#include "sdk/IScene.h"
#include "sdk/ISDKScene.h"

namespace velmora::ecs::gui {

namespace {

const QString kPagesRoot = QStringLiteral("qrc:/common/qml/Settings/DeviceSettingsPage/RadarSettings/");
constexpr unsigned kRadarOverlayParameter = 61;

// A group of a monitoring report as "name = value" lines, leaving out the records named in
// `skipped`; nothing when the group is not a table.
QString tableLines(const QVariant& group, const QStringList& skipped = {})
{
    // A group that is absent from the report arrives as an invalid QVariant and is turned away by
    // the same test.
    if (group.userType() != qMetaTypeId<QVector<MonitoringRecord>>()) {
        return {};
    }
    QString lines;
    for (const MonitoringRecord& record : group.value<QVector<MonitoringRecord>>()) {
        if (!skipped.contains(record.name)) {
            lines += record.name + " = " + record.value + "\n";
        }
    }
    return lines;
}

// The pages receive these by position, so the order step, decimals, from, to must stay as it is.
QVariantList presentationList(const NumericParamPresentation& p)
{
    return {p.step, p.decimals, p.from, p.to};
}

} // namespace

// Built from kPagesRoot, which stands earlier in this file and is therefore initialised first.
const QString RadarSensorSettingsModel::kRadarListUrl = kPagesRoot + QStringLiteral("RadarList.qml");
// Settings whose values are lists of codes that rename_if_need() replaces with texts for the user.
const QVector<RadarSensorSettingsModel::E_RadarSettings> RadarSensorSettingsModel::keys_to_rename{
    TALVO_pulse_list, TALVO_interference_rejection_list};

RadarSensorSettingsModel::RadarSensorSettingsModel(QObject* parent) : QObject(parent)
{
    registerQmlType();
    radar_records::registerMetaTypes();
    // Several handler types share one page. A type without an entry here cannot be edited:
    // editRadar() logs it and returns to the list.
    m_handlerPages = {
        {HandlerDemo, kPagesRoot + "RadarSettingsDemo.qml"},
        {HandlerRTE, kPagesRoot + "RadarSettingsRTE.qml"},
        {HandlerRib6, kPagesRoot + "RadarExtRib6.qml"},
        {HandlerRPU1_3, kPagesRoot + "RadarRpuSettings.qml"},
        {HandlerTALVO_TKR_1006, kPagesRoot + "RadarOnwaSettings.qml"},
        {HandlerTALVO_TKR_1007, kPagesRoot + "RadarOnwaSettings.qml"},
        {HandlerTALVO_TKR_1009, kPagesRoot + "RadarOnwaSettings.qml"},
        {HandlerTALVO_TKR_4001, kPagesRoot + "RadarOnwaSettings.qml"},
        {HandlerTALVO_TKR_3002, kPagesRoot + "RadarOnwaSettings.qml"},
        {HandlerTALVO_TKR_5002, kPagesRoot + "RadarOnwaSettings.qml"},
        {HandlerAsterix240, kPagesRoot + "RadarSettingsAsterix240.qml"},
    };
    m_isArpaTrackerEnabled = true;
}

// The enumerator's name is the key in the settings maps, so renaming an enumerator changes where
// its value is looked up. A number outside the enum gives an empty string.
QString RadarSensorSettingsModel::key(E_RadarSettings key)
{
    const char* name = QMetaEnum::fromType<E_RadarSettings>().valueToKey(key);
    return name != nullptr ? QString::fromLatin1(name) : QString();
}

// Replaces known codes and leaves other entries as they are, keeping order and length: "IR_Off",
// "X" becomes the translation of "off", then "X". Values of other keys are not touched.
void RadarSensorSettingsModel::rename_if_need(E_RadarSettings key, QVariant& value) const
{
    if (!keys_to_rename.contains(key)) {
        return;
    }
    QStringList entries = value.toStringList();
    for (QString& entry : entries) {
        if (entry == QLatin1String("SP")) {
            entry = tr("SP");
        } else if (entry == QLatin1String("MP")) {
            entry = tr("MP");
        } else if (entry == QLatin1String("LP")) {
            entry = tr("LP");
        } else if (entry == QLatin1String("IR_Off")) {
            entry = tr("off");
        } else if (entry == QLatin1String("IR_1")) {
            entry = tr("1");
        } else if (entry == QLatin1String("IR_2")) {
            entry = tr("2");
        } else if (entry == QLatin1String("IR_3")) {
            entry = tr("3");
        }
    }
    value = entries;
}

// Returns true when the caller is on the model's thread and may go on. Otherwise it stores the
// call and returns false, and the caller must return at once; drainInbox() later runs the stored
// call, which enters the same method again and gets true.
bool RadarSensorSettingsModel::onOwnThread(InboxKind kind, int radarId, int key, std::function<void()> call)
{
    if (QThread::currentThread() == thread()) {
        return true;
    }
    bool first = false;
    {
        std::lock_guard<std::mutex> lock(m_inboxMutex);
        // A non-empty inbox means that a drain is already queued. Reading this under the lock lets
        // just one of several reporting threads see it empty.
        first = m_inbox.empty();
        if (kind == InboxKind::All) {
            // Replaces every setting, so nothing before it may take a newer value after it.
            if (!m_inbox.empty() && m_inbox.back().kind == InboxKind::All) {
                m_inbox.back().call = std::move(call);
            } else {
                m_inbox.push_back({kind, std::move(call)});
            }
            // Later reports must be queued behind the full map. Take key 7 of radar 2 reported,
            // then a full map, then key 7 again: with the old index the second value would land in
            // the first slot and the map would overwrite it.
            m_inboxIndex.clear();
        } else {
            const QPair<int, int> where(radarId, key);
            const auto waiting = m_inboxIndex.constFind(where);
            // A setting and an info for the same key are handled differently, so they are not
            // merged. Setting, info, setting for one key gives three entries, since the index
            // points at the newest one. A merged report keeps the place of the one it replaces.
            if (waiting != m_inboxIndex.constEnd() && m_inbox[static_cast<size_t>(*waiting)].kind == kind) {
                // Only the newest value of a key matters to the model and the pages.
                m_inbox[static_cast<size_t>(*waiting)].call = std::move(call);
            } else {
                m_inboxIndex.insert(where, static_cast<int>(m_inbox.size()));
                m_inbox.push_back({kind, std::move(call)});
            }
        }
    }
    // One drain for what waits: reports that arrive while a batch is handled start the next one,
    // so the event loop runs between batches however fast the reports come.
    if (first) {
        // Looked up by name, so drainInbox must remain a slot or be marked invokable.
        QMetaObject::invokeMethod(this, "drainInbox", Qt::QueuedConnection);
    }
    return false;
}

void RadarSensorSettingsModel::drainInbox()
{
    std::vector<InboxEntry> batch;
    {
        std::lock_guard<std::mutex> lock(m_inboxMutex);
        // Taking the whole batch lets the calls run without the lock, so reporting threads are not
        // held up by the signals they emit. The index is cleared with it, because its positions
        // refer to the vector just taken away.
        batch.swap(m_inbox);
        m_inboxIndex.clear();
    }
    for (InboxEntry& entry : batch) {
        entry.call();
    }
}

// Counts the entries left after merging, not the reports received; a batch already taken by
// drainInbox() is no longer included.
int RadarSensorSettingsModel::pendingReports() const
{
    std::lock_guard<std::mutex> lock(m_inboxMutex);
    return static_cast<int>(m_inbox.size());
}

void RadarSensorSettingsModel::send(int id, std::any payload) const
{
    App* app = App::GetInstance();
    if (auto dispatcher = app != nullptr ? app->getEventDispatcher() : nullptr) {
        dispatcher->sendEvent(id, std::move(payload), event_dispatch::EventIdentity::now(std::string()));
    }
}

// Looks up without creating entries, unlike operator[]. A missing radar or key gives an invalid
// QVariant, which callers read as false, 0 or an empty map.
QVariant RadarSensorSettingsModel::cached(int radarId, E_RadarSettings settingKey) const
{
    const auto radar = m_settings.constFind(radarId);
    return radar != m_settings.constEnd() ? radar->value(key(settingKey)) : QVariant();
}

void RadarSensorSettingsModel::setSetting(int id, int settingKey, QVariant value)
{
    App* app = App::GetInstance();
    auto dispatcher = app != nullptr ? app->getEventDispatcher() : nullptr;
    // Nothing is stored without a dispatcher, so the pages do not show a value that was never
    // sent.
    if (!dispatcher) {
        ECS_LOG(ERROR) << "evDisp is nullptr";
        return;
    }
    dispatcher->sendEvent(event_dispatch::RadarSettingSet, RadarSettingMsg{id, settingKey, value},
                          event_dispatch::EventIdentity::now(std::string()));
    // Creates the radar's entry if there is none. Such an entry has no DisplayedName, unless that
    // is the key being set, and so stays out of the radar lists.
    m_settings[id][key(static_cast<E_RadarSettings>(settingKey))] = value;
    emit settingSaved(id, settingKey, value);
    if (settingKey == HW_Master) {
        setIsEditableRadarMaster(value.toBool());
    } else if (settingKey == HW_ControlEstablished) {
        setIsMasterConnected(value.toBool());
    }
}

// Works on the current radar; while the current index is -1 the value goes to the shared entry.
void RadarSensorSettingsModel::setSetting(int settingKey, QVariant value)
{
    setSetting(m_currentRadarIndex, settingKey, std::move(value));
}

// Unlike cached(), this logs an unknown radar. A known radar without the key gives an invalid
// QVariant and no log entry.
QVariant RadarSensorSettingsModel::getSetting(int id, int settingKey) const
{
    const auto radar = m_settings.constFind(id);
    if (radar == m_settings.constEnd()) {
        ECS_LOG(ERROR) << "no radar with key = " << id;
        return {};
    }
    return radar->value(key(static_cast<E_RadarSettings>(settingKey)));
}

// Calls back when another radar becomes current and when the current radar's transmit setting is
// announced, but not at once and not on a change to -1. The receiver is the connection's context,
// so Qt drops both connections when it is destroyed; the returned list lets the caller drop them
// sooner.
QList<QMetaObject::Connection> RadarSensorSettingsModel::followTransmitSetting(QObject* receiver,
                                                                             std::function<void()> changed)
{
    QList<QMetaObject::Connection> connections;
    connections << connect(this, &RadarSensorSettingsModel::currentRadarIndexChanged, receiver, [changed](int index) {
        if (index != -1) {
            changed();
        }
    });
    connections << connect(this, &RadarSensorSettingsModel::settingSaved, receiver,
                           [this, changed](int radarId, int key, QVariant) {
                               if (radarId == currentRadarIndex() && key == TALVO_transmit) {
                                   changed();
                               }
                           });
    return connections;
}

QVariant RadarSensorSettingsModel::getSetting(int settingKey) const
{
    const QVariant value = getSetting(m_currentRadarIndex, settingKey);
    // The pages get this one as a list rather than a struct, built from a default presentation
    // when none is stored.
    if (settingKey == RadarAdjust_DistancePresentation) {
        return presentationList(value.userType() == qMetaTypeId<NumericParamPresentation>()
                                    ? value.value<NumericParamPresentation>()
                                    : NumericParamPresentation{});
    }
    return value;
}

QVariant RadarSensorSettingsModel::getConfigs(int settingKey) const
{
    return cached(-1, static_cast<E_RadarSettings>(settingKey));
}

void RadarSensorSettingsModel::setRadarSetting(RadarSettingMsg message)
{
    if (!onOwnThread(InboxKind::Setting, message.radarId, message.key,
                     [this, message] { setRadarSetting(message); })) {
        return;
    }
    const auto settingKey = static_cast<E_RadarSettings>(message.key);
    QVariant value = message.value;
    // Translated before the comparison below, because the stored lists are translated too; raw
    // codes would differ from them and each repeated report would look like a change.
    rename_if_need(settingKey, value);
    // The reference is used up before each signal is emitted, since a connected slot may change
    // the settings map.
    QVariantMap& radar = m_settings[message.radarId];
    const QString name = key(settingKey);
    // A report whose value is of another type keeps the stored presentation, or a default one if
    // there is none. This setting is announced even when unchanged, and as a list.
    if (settingKey == RadarAdjust_DistancePresentation) {
        NumericParamPresentation presentation;
        if (value.userType() == qMetaTypeId<NumericParamPresentation>()) {
            presentation = value.value<NumericParamPresentation>();
        } else if (radar.value(name).userType() == qMetaTypeId<NumericParamPresentation>()) {
            presentation = radar.value(name).value<NumericParamPresentation>();
        }
        radar[name] = QVariant::fromValue(presentation);
        emit settingSaved(message.radarId, message.key, presentationList(presentation));
        return;
    }
    // setSetting() has already stored and announced a value set by the user, so the same value
    // reported back ends here. This keeps the pages from being told twice.
    if (radar.value(name) == value) {
        return;
    }
    radar[name] = value;
    emit settingSaved(message.radarId, message.key, value);
}

void RadarSensorSettingsModel::setInfo(RadarSettingMsg message)
{
    if (!onOwnThread(InboxKind::Info, message.radarId, message.key, [this, message] { setInfo(message); })) {
        return;
    }
    // The shared entry under -1 cannot be changed by an info report.
    if (message.radarId < 0) {
        return;
    }
    m_settings[message.radarId][key(static_cast<E_RadarSettings>(message.key))] = message.value;
    if (message.key == HW_ControlEstablished) {
        setIsMasterConnected(message.value.toBool());
    }
    // There is no comparison with the stored value here: repeated equal infos are announced too,
    // through their own signal.
    emit infoChanged(message.radarId, message.key, message.value);
}

void RadarSensorSettingsModel::setSettingsMap(QMap<int, QVariantMap> all)
{
    if (!onOwnThread(InboxKind::All, -1, 0, [this, all] { setSettingsMap(all); })) {
        return;
    }
    // Must come before the setters below, which write into m_settings through setSetting(); those
    // writes would otherwise be lost.
    m_settings = all;

    const QVariantMap global = all.value(-1);
    const QVariant current = global.value(key(RadarCurrentId));
    // A missing id has to become -1 explicitly, because toInt() on an empty value gives 0, which
    // would pass for a radar's id.
    setCurrentRadarIndex(current.isNull() ? -1 : current.toInt());
    setIsRadarLayerOn(global.value(key(OverlayOn)).toBool());

    QVariantMap& globalEntry = m_settings[-1];
    const QString typesKey = key(RadarHandlerType_list);
    QStringList types = globalEntry.value(typesKey).toStringList();
    // The entry is replaced in place, because getRadarHandlerTypeName() uses the position in this
    // list as the type's index.
    const int talvo = types.indexOf(QStringLiteral("TALVO TKR-1007"));
    if (talvo >= 0) {
        types[talvo] = tr("VORNA");
        globalEntry[typesKey] = types;
    }

    for (QVariantMap& radar : m_settings) {
        for (const E_RadarSettings renamed : keys_to_rename) {
            // find() rather than operator[], so that radars without these settings do not gain
            // empty ones.
            const auto it = radar.find(key(renamed));
            if (it != radar.end()) {
                rename_if_need(renamed, it.value());
            }
        }
    }

    // Announced last, so that slots reading the model find the new current radar and the
    // translated lists.
    emit radarsListChanged();
    if (m_editingRadarIndex != -1) {
        emit currentRadarTypeChanged();
    }
}

// Uses the same walk and the same conditions as getRadarsIds(), so position i means the same radar
// in both lists; a change to one must be made in the other.
QStringList RadarSensorSettingsModel::getRadarsNames() const
{
    QStringList names;
    const QString nameKey = key(DisplayedName);
    for (auto it = m_settings.constBegin(); it != m_settings.constEnd(); ++it) {
        if (it.key() != -1 && it->contains(nameKey)) {
            names << it->value(nameKey).toString();
        }
    }
    return names;
}

QVariantList RadarSensorSettingsModel::getRadarsIds() const
{
    QVariantList ids;
    const QString nameKey = key(DisplayedName);
    for (auto it = m_settings.constBegin(); it != m_settings.constEnd(); ++it) {
        // With entries -1, 2, 5 and 7, where 5 has no displayed name, the result is 2, 7. The
        // order follows the ids.
        if (it.key() != -1 && it->contains(nameKey)) {
            ids << it.key();
        }
    }
    return ids;
}

void RadarSensorSettingsModel::editRadar(int index)
{
    // Set before the page changes, because the page's getters read the reports of this radar.
    m_editingRadarIndex = index;
    setIsEditableRadarMaster(cached(index, HW_Master).toBool());
    setIsMasterConnected(cached(index, HW_ControlEstablished).toBool());
    // A radar without a stored type is looked up as type 0.
    const auto page = m_handlerPages.constFind(cached(index, RadarHandlerType).toInt());
    if (page != m_handlerPages.constEnd()) {
        setRadarSource(*page);
        return;
    }
    ECS_LOG(ERROR) << "editRadar" << index;
    cancelEditing();
}

void RadarSensorSettingsModel::cancelEditing()
{
    m_editingRadarIndex = -1;
    setRadarSource(kRadarListUrl);
}

void RadarSensorSettingsModel::setRadarSource(QString radarSource)
{
    // Radars whose types share a page have the same address, so moving between them directly emits
    // nothing here.
    if (m_radarSource == radarSource) {
        return;
    }
    m_radarSource = radarSource;
    emit radarSourceChanged(m_radarSource);
}

void RadarSensorSettingsModel::setCurrentRadarIndex(int index)
{
    if (index == m_currentRadarIndex) {
        return;
    }
    // Switches tracking off on the radar being left, so it has to run while the index still names
    // that radar.
    setSetting(m_currentRadarIndex, ARPA_Tracking_ON, false);
    m_currentRadarIndex = index;
    emit currentRadarIndexChanged(m_currentRadarIndex);
    App* app = App::GetInstance();
    auto dispatcher = app != nullptr ? app->getEventDispatcher() : nullptr;
    // By this point the index has changed and been announced; without a dispatcher just the two
    // events are left out.
    if (!dispatcher) {
        ECS_LOG(ERROR) << "evDisp is nullptr";
        return;
    }
    // Index 3 sends overlay on and id 3; index -1 sends overlay off and id -1. These go straight
    // to the dispatcher, so the stored shared settings stay as they are and settingSaved is not
    // emitted.
    dispatcher->sendEvent(event_dispatch::RadarSettingSet, RadarSettingMsg{-1, OverlayOn, QVariant(index >= 0)},
                          event_dispatch::EventIdentity::now(std::string()));
    dispatcher->sendEvent(event_dispatch::RadarSettingSet, RadarSettingMsg{-1, RadarCurrentId, QVariant(index)},
                          event_dispatch::EventIdentity::now(std::string()));
}

// The stored settings are not changed here; the new radar appears when its settings are reported.
void RadarSensorSettingsModel::addNewRadar(int type)
{
    send(event_dispatch::RadarAdd, type);
}

void RadarSensorSettingsModel::deleteRadar(int id)
{
    send(event_dispatch::RadarDelete, id);
}

// With no radar being edited the index is -1, and the lookup falls on the shared entry.
QVariant RadarSensorSettingsModel::getOscillogramm() const
{
    return cached(m_editingRadarIndex, OscillogramData);
}

QVariant RadarSensorSettingsModel::getOscillogrammRPU() const
{
    return cached(m_editingRadarIndex, OscillogramDataRPU);
}

QString RadarSensorSettingsModel::getRadarHandlerTypeName(int id) const
{
    const auto radar = m_settings.constFind(id);
    if (radar == m_settings.constEnd()) {
        return QStringLiteral("???");
    }
    const QStringList types = cached(-1, RadarHandlerType_list).toStringList();
    const unsigned index = radar->value(key(RadarHandlerType_id)).toUInt();
    return index < static_cast<unsigned>(types.size()) ? types.at(static_cast<int>(index)) : QStringLiteral("???");
}

QString RadarSensorSettingsModel::getEditingRadarHandlerTypeName() const
{
    return getRadarHandlerTypeName(m_editingRadarIndex);
}

// A missing report becomes an empty map, so the texts built from it come out empty and need no
// check of their own.
QVariantMap RadarSensorSettingsModel::editedReport(E_RadarSettings report) const
{
    return cached(m_editingRadarIndex, report).toMap();
}

// Writes each group's name in bold, then its records, going down into nested maps. A group
// "Antenna" holding "Rotation speed" with the record rpm 24 gives both headings and then "rpm =
// 24". Groups come in key order; a value of another type leaves its heading alone.
QString RadarSensorSettingsModel::toString(const QMap<QString, QVariant>& report) const
{
    QString text;
    for (auto it = report.constBegin(); it != report.constEnd(); ++it) {
        text += QStringLiteral("<br>%1</br>").arg(QStringLiteral("<b>%1</b>").arg(it.key()));
        const QVariant& value = it.value();
        if (value.userType() == QMetaType::QVariantMap) {
            text += toString(value.toMap());
        } else if (value.userType() == qMetaTypeId<QVector<MonitoringRecord>>()) {
            for (const MonitoringRecord& record : value.value<QVector<MonitoringRecord>>()) {
                text += QStringLiteral("<br>%1</br>").arg(record.name + " = " + record.value);
            }
        }
    }
    return text;
}

QString RadarSensorSettingsModel::getFullVideoInfo() const
{
    return toString(editedReport(VideoChannelDiagnosticReport));
}

QString RadarSensorSettingsModel::getFullChannelDiagInfo() const
{
    return toString(editedReport(ControlChannelDiagnosticReport));
}

QString RadarSensorSettingsModel::getVideoInfo() const
{
    // The group's key is the translated text, so it is found when the report was built with the
    // same translation. QObject::tr uses the context "QObject", not this class's, and the two must
    // not be swapped.
    return tableLines(editedReport(VideoChannelDiagnosticReport).value(QObject::tr("Connection")));
}

QString RadarSensorSettingsModel::getChannelInfo_TALVO_Video() const
{
    return getVideoInfo();
}

QString RadarSensorSettingsModel::getOscInfo() const
{
    // The dot is part of one flat key; it does not lead into a nested group.
    return tableLines(editedReport(VideoChannelDiagnosticReport).value(QObject::tr("Connection.Oscillogram")));
}

QString RadarSensorSettingsModel::getChannelInfo() const
{
    return tableLines(editedReport(ControlChannelDiagnosticReport).value(QObject::tr("Connection")));
}

QString RadarSensorSettingsModel::getChannelInfo_TALVO_Control() const
{
    // Two levels deep: the outer name is translated, while the inner names are looked up as plain
    // literals in this getter and its two siblings.
    const QVariantMap connections =
        editedReport(ControlChannelDiagnosticReport).value(QObject::tr("Connections")).toMap();
    return tableLines(connections.value(QStringLiteral("Control")));
}

QString RadarSensorSettingsModel::getChannelInfo_TALVO_Status() const
{
    const QVariantMap connections =
        editedReport(ControlChannelDiagnosticReport).value(QObject::tr("Connections")).toMap();
    return tableLines(connections.value(QStringLiteral("Status")));
}

QString RadarSensorSettingsModel::getChannelInfo_TALVO_StatusBC() const
{
    const QVariantMap connections =
        editedReport(ControlChannelDiagnosticReport).value(QObject::tr("Connections")).toMap();
    return tableLines(connections.value(QStringLiteral("Status Broadcast")));
}

// Joins the groups in a fixed order; a group that is absent adds no lines. The antenna's groups
// lie one level deeper, and two records of the bearings sensor are left out by their translated
// names.
QString RadarSensorSettingsModel::getRlsInfo() const
{
    const QVariantMap video = editedReport(VideoChannelDiagnosticReport);
    const QVariantMap antenna = video.value(QObject::tr("Antenna")).toMap();
    return tableLines(video.value(QObject::tr("Trigger period estimation"))) +
           tableLines(video.value(QObject::tr("Signal fault monitoring"))) + tableLines(video.value(QObject::tr("Video"))) +
           tableLines(antenna.value(QObject::tr("Rotation speed"))) +
           tableLines(antenna.value(QObject::tr("Bearings sensor")),
                      {QObject::tr("radar"), QObject::tr("radar-processor")});
}

void RadarSensorSettingsModel::setIsEditableRadarMaster(bool master)
{
    if (m_isEditableRadarMaster == master) {
        return;
    }
    m_isEditableRadarMaster = master;
    emit isEditableRadarMasterChanged(master);
}

void RadarSensorSettingsModel::setIsMasterConnected(bool connected)
{
    if (m_isMasterConnected == connected) {
        return;
    }
    m_isMasterConnected = connected;
    emit isMasterConnectedChanged(connected);
}

void RadarSensorSettingsModel::setIsRadarLayerOn(bool on)
{
    if (m_isRadarLayerOn == on) {
        return;
    }
    // Runs before the flag is changed and stores the value under the shared entry, so
    // setSettingsMap() can call this setter once the new map is in place.
    setSetting(-1, OverlayOn, on);
    emit settingSaved(-1, OverlayOn, on);
    m_isRadarLayerOn = on;
    emit isRadarLayerOnChanged(on);
    App* app = App::GetInstance();
    GuiBase* gui = app != nullptr ? app->GetGui() : nullptr;
    IScene* scene = gui != nullptr ? gui->getScene(QStringLiteral("main"), 0) : nullptr;
    // A missing application, GUI or scene skips the drawing parameter alone; the flag and the
    // signals are already done.
    if (ISDKScene* sdk = scene != nullptr ? scene->getSDKScene() : nullptr) {
        sdk->setParameter(kRadarOverlayParameter, QVariant(on));
    }
}

} // namespace velmora::ecs::gui
