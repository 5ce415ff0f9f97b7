/*
 * Turns chart-engine data into string-keyed maps and texts for the AIS pages. For a target page,
 * getSelectedTargetData reads the selected target's kind and hands the target to the matching fill
 * method; an attribute the target does not supply leaves its key out, so a missing value differs
 * from zero. Coded values become text through enumText and the engine's vessel dictionary.
 * Rendezvous data runs the other way: setRendezvousInfo moves the record to the model's thread,
 * applyRendezvousInfo stores it, passes it to the scene layer and signals, and the getter and
 * centring then read the stored copy.
 */
#include "GUI/Ais/AisModel.h"

#include <QDateTime>
#include <QThread>

#include <cmath>

#include "DataServer/DataServer.h"
#include "GUI/GuiBase.h"
#include "GUI/SceneControls/MainScene.h"
#include "GUI/Settings/TargetsTableModel.h"
#include "Vessel/Targets.h"
#include "app/App.h"
#include "logger/Log.h"
#include "sdk/Codes.h"
#include "sdk/IAisManager.h"
#include "sdk/IDictionaries.h"
#include "sdk/ISDKScene.h"
#include "sdk/IScene.h"
#include "sdk/ISdkManager.h"
#include "sdk/ITarget.h"
#include "sdk/layers/IRendezvousLayer.h"

namespace velmora::ecs::gui {

namespace {

namespace codes = ::sdk_codes;

constexpr int kRendezvousLayerId = 15;

// Copies one attribute into the map if the target supplies it as a T. A failed read adds no key,
// so the default held in value never reaches the page.
template <class T>
void put(const ITarget& target, int code, const char* key, QVariantMap& map)
{
    T value{};
    if (target.GetAttributeValueT<T>(code, value)) {
        map.insert(QLatin1String(key), QVariant::fromValue(value));
    }
}

void putCommon(const ITarget& target, QVariantMap& map)
{
    put<QString>(target, codes::TargetName, "name", map);
    put<double>(target, codes::TargetTrueBearing, "brg", map);
    put<double>(target, codes::TargetDistance, "dist", map);
    put<int>(target, codes::TargetMmsi, "mmsi", map);
    put<bool>(target, codes::TargetPositionAccuracy, "acc", map);
    put<bool>(target, codes::TargetRaim, "raim", map);
    QGeoCoordinate position;
    // The position has its own getter and goes in as a single coordinate, whereas
    // getAisOwnshipData splits it into two numbers.
    if (target.getPosition(position)) {
        map.insert(QStringLiteral("coords"), QVariant::fromValue(position));
    }
}

void putMotion(const ITarget& target, QVariantMap& map)
{
    put<double>(target, codes::TargetCog, "cog", map);
    put<double>(target, codes::TargetSog, "sog", map);
    put<double>(target, codes::TargetHeading, "hdg", map);
    put<double>(target, codes::TargetRot, "rot", map);
}

// Pads to two digits: 7 gives "07" and 12 stays "12". Expects a non-negative value, since every
// number below 10 gets the zero in front.
QString twoDigits(int value)
{
    return value < 10 ? QStringLiteral("0") + QString::number(value) : QString::number(value);
}

// An arrival as the AIS reports it: day, month, hour and minute.
QString arrivalText(int month, int day, int hour, int minute)
{
    // The day leads the text although the month is the first parameter: month 3, day 5, hour 7,
    // minute 9 give "05.03 07:09".
    return twoDigits(day) + QLatin1Char('.') + twoDigits(month) + QLatin1Char(' ') + twoDigits(hour)
        + QLatin1Char(':') + twoDigits(minute);
}

// The main scene's engine scene, with the lookup's lines.
ISDKScene* mainSdkScene()
{
    return MainScene::sdkScene();
}

} // namespace

AisModel::AisModel(QObject* parent) : QObject(parent) {}

void AisModel::initialize()
{
    // Missing settings are only logged; nothing is set up here.
    if (App::GetInstance()->GetSettings() == nullptr) {
        ECS_LOG(ERROR) << "settings is nullptr";
    }
}

// Looks up the dictionary text of one coded attribute value. The manager, the dictionaries and the
// vessel dictionary may each be null, which counts as not found. The text argument is written only
// on success, so callers choose their own fallback.
bool AisModel::enumText(int attributeCode, int value, QString& text) const
{
    const std::shared_ptr<ISdkManager> sdk = App::GetInstance()->getSDKManager();
    const std::shared_ptr<IDictionaries> dictionaries = sdk != nullptr ? sdk->getDictionaries() : nullptr;
    const std::shared_ptr<IVesselDictionary> dictionary =
        dictionaries != nullptr ? dictionaries->getVesselDictionary() : nullptr;
    std::wstring wide;
    if (dictionary == nullptr || !dictionary->getEnumValueText(attributeCode, value, wide)) {
        return false;
    }
    text = QString::fromStdWString(wide);
    return true;
}

// A failed lookup gives an empty string here, while getAtoNStatusString gives "N/D" for the same
// case.
QString AisModel::getNavigationalStatusString(uint code) const
{
    QString text;
    return enumText(codes::TargetNavStatus, static_cast<int>(code), text) ? text : QString();
}

QString AisModel::getAtoNTypeString(uint value) const
{
    return getAtoNStatusString(codes::TargetAtonType, value);
}

// Works for any attribute code the vessel dictionary can resolve, not just those of aids to
// navigation: fillVesselMap uses it for the navigational status. A failed lookup yields the
// translated "N/D".
QString AisModel::getAtoNStatusString(uint attributeCode, uint value) const
{
    QString text;
    return enumText(static_cast<int>(attributeCode), static_cast<int>(value), text) ? text : tr("N/D");
}

QVariantMap AisModel::getVisibleShipTypes() const
{
    QVariantMap types;
    // Tries the codes 0 to 99 and keeps those the dictionary can name. The keys are decimal
    // strings, which the map orders as text, so "10" comes before "2".
    for (int value = 0; value <= 99; ++value) {
        QString text;
        if (enumText(codes::TargetShipType, value, text)) {
            types.insert(QString::number(value), text);
        }
    }
    return types;
}

// Splits the absolute value into whole minutes and rounded seconds, then puts the sign on the
// minutes: -2.5 gives "-2min 30sec".
QString AisModel::tcpaText(double minutes)
{
    const double a = std::abs(minutes);
    double whole = 0.0;
    const double rest = std::modf(a, &whole);
    auto m = static_cast<long long>(whole);
    auto s = static_cast<long long>(std::lround(rest * 60.0));
    // Rounding can reach a full 60 seconds, which has to carry into the minutes: 4.995 leaves 59.7
    // seconds, rounds to 60 and becomes "5min 0sec".
    if (s > 59) {
        s = 0;
        ++m;
    }
    if (minutes < 0) {
        m = -m;
    }
    return QString::number(m) + tr("min") + QLatin1Char(' ') + QString::number(s) + tr("sec");
}

QString AisModel::rendezvousTcpaText(uint64_t seconds)
{
    // Both limits are inclusive, so the larger unit starts one step later: 60 gives "60s", 61
    // gives "1m 1sec", 3600 gives "60m 0sec" and 3660 gives "1h 1m". From there on the seconds are
    // dropped.
    if (seconds <= 60) {
        return QString::number(seconds) + tr("s");
    }
    const uint64_t minutes = seconds / 60;
    if (minutes <= 60) {
        return QString::number(minutes) + tr("m") + QLatin1Char(' ') + QString::number(seconds % 60) + tr("sec");
    }
    return QString::number(minutes / 60) + tr("h") + QLatin1Char(' ') + QString::number(minutes % 60) + tr("m");
}

// Fills the page of a vessel or an AIS device. The kind affects only the status label and text. A
// null target leaves the map untouched and still returns true, as in the other fill methods.
bool AisModel::fillVesselMap(const std::shared_ptr<ITarget>& target, QVariantMap& map, int kind) const
{
    if (target == nullptr) {
        return true;
    }
    putCommon(*target, map);
    putMotion(*target, map);
    put<double>(*target, codes::TargetAisCpa, "cpa", map);
    double tcpa = 0.0;
    // The TCPA is stored as finished text while the CPA stays a number, so it cannot go through
    // put.
    if (target->GetAttributeValueT<double>(codes::TargetAisTcpa, tcpa)) {
        map.insert(QStringLiteral("tcpa"), tcpaText(tcpa));
    }
    put<QString>(*target, codes::TargetCallSign, "callsign", map);
    put<bool>(*target, codes::TargetUnreadMessage, "msg", map);

    const bool device = kind == 6;
    map.insert(QStringLiteral("stsnam"), device ? tr("Type of device") : tr("Nav.status"));
    QString status;
    uint mmsi = 0;
    // For kind 6 the first three digits of the MMSI name the device: 970123456 gives "AIS-SART". A
    // zero MMSI or another prefix leaves the status empty, and the navigational status below takes
    // its place.
    if (device && target->GetAttributeValueT<uint>(codes::TargetMmsi, mmsi) && mmsi != 0) {
        const QString prefix = QString::number(mmsi).left(3);
        if (prefix == QLatin1String("970")) {
            status = QStringLiteral("AIS-SART");
        } else if (prefix == QLatin1String("972")) {
            status = QStringLiteral("AIS MOB");
        } else if (prefix == QLatin1String("974")) {
            status = QStringLiteral("EPIRB-AIS");
        }
    }
    int navStatus = 0;
    // A code the dictionary cannot resolve shows as "N/D"; if the code itself cannot be read,
    // "sts" is left out.
    if (status.isEmpty() && target->GetAttributeValueT<int>(codes::TargetNavStatus, navStatus)) {
        status = getAtoNStatusString(codes::TargetNavStatus, static_cast<uint>(navStatus));
    }
    if (!status.isEmpty()) {
        map.insert(QStringLiteral("sts"), status);
    }
    return true;
}

// Unlike the other fill methods, this one reads no course, speed, heading or turn rate.
bool AisModel::fillBaseStationMap(const std::shared_ptr<ITarget>& target, QVariantMap& map) const
{
    if (target != nullptr) {
        putCommon(*target, map);
        put<QString>(*target, codes::TargetCallSign, "callsign", map);
    }
    return true;
}

bool AisModel::fillSARMap(const std::shared_ptr<ITarget>& target, QVariantMap& map) const
{
    if (target != nullptr) {
        putCommon(*target, map);
        putMotion(*target, map);
        put<bool>(*target, codes::TargetUnreadMessage, "msg", map);
        put<double>(*target, codes::TargetAltitude, "alt", map);
        // The altitude source stays a raw number; no dictionary text is looked up for it.
        put<int>(*target, codes::TargetAltitudeSource, "altSrc", map);
    }
    return true;
}

bool AisModel::fillAtoNMap(const std::shared_ptr<ITarget>& target, QVariantMap& map) const
{
    if (target == nullptr) {
        return true;
    }
    putCommon(*target, map);
    putMotion(*target, map);
    put<QString>(*target, codes::TargetCallSign, "callsign", map);
    put<bool>(*target, codes::TargetUnreadMessage, "msg", map);
    put<bool>(*target, codes::TargetAtonVirtual, "virt", map);
    int value = 0;
    if (target->GetAttributeValueT<int>(codes::TargetAtonType, value)) {
        map.insert(QStringLiteral("type"), getAtoNStatusString(codes::TargetAtonType, static_cast<uint>(value)));
    }
    int page = 0;
    // The status page decides which detail keys follow: 5 adds "dir" and "mon", 7 adds "racon",
    // "light" and "hlth", and other values add none. Without it the map ends with what was
    // gathered above.
    if (!target->GetAttributeValueT<int>(codes::TargetAtonStatusPage, page)) {
        return true;
    }
    map.insert(QStringLiteral("page"), page);
    map.insert(QStringLiteral("pageStr"), getAtoNStatusString(codes::TargetAtonStatusPage, static_cast<uint>(page)));
    // Unlike put, this stores the dictionary text instead of the number, using the same attribute
    // code for the read and for the lookup.
    auto text = [&](int code, const char* key) {
        int v = 0;
        if (target->GetAttributeValueT<int>(code, v)) {
            map.insert(QLatin1String(key), getAtoNStatusString(static_cast<uint>(code), static_cast<uint>(v)));
        }
    };
    if (page == 5) {
        text(codes::TargetAtonDirection, "dir");
        bool monitored = false;
        // The text is chosen only after a successful read; otherwise an unknown state would show
        // as "Unmonitored".
        if (target->GetAttributeValueT<bool>(codes::TargetAtonMonitored, monitored)) {
            map.insert(QStringLiteral("mon"), monitored ? tr("Monitored") : tr("Unmonitored"));
        }
    } else if (page == 7) {
        text(codes::TargetAtonRacon, "racon");
        text(codes::TargetAtonLight, "light");
        text(codes::TargetAtonHealth, "hlth");
    }
    return true;
}

// Hands out shared ownership, so the target stays alive while the caller reads its attributes,
// even if the selection changes meanwhile.
std::shared_ptr<ITarget> AisModel::selectedTarget() const
{
    vessel::Targets* targets = App::GetInstance()->GetTargets();
    if (targets == nullptr) {
        ECS_LOG(ERROR) << "targets is nullptr";
        return nullptr;
    }
    return targets->getSelectedTarget();
}

// Returns -1 both when nothing is selected and when the target has no readable kind.
int AisModel::getSelectedTargetType() const
{
    const std::shared_ptr<ITarget> target = selectedTarget();
    int kind = -1;
    if (target == nullptr || !target->GetAttributeValueT<int>(codes::TargetAisKind, kind)) {
        return -1;
    }
    return kind;
}

QVariantMap AisModel::getSelectedTargetData() const
{
    const std::shared_ptr<ITarget> target = selectedTarget();
    int kind = 0;
    QVariantMap map;
    if (target == nullptr || !target->GetAttributeValueT<int>(codes::TargetAisKind, kind)) {
        return map;
    }
    // Kinds that share a page share a fill method. The vessel branch passes the kind on because 6
    // changes its status line. An unlisted kind gives an empty map, the same result as no
    // selection.
    switch (kind) {
    case 2:
    case 3:
    case 6:
    case 9:
    case 10:
    case 11:
        fillVesselMap(target, map, kind);
        break;
    case 4:
        fillBaseStationMap(target, map);
        break;
    case 5:
        fillSARMap(target, map);
        break;
    case 7:
    case 8:
        fillAtoNMap(target, map);
        break;
    default:
        break;
    }
    return map;
}

QVariantMap AisModel::getAisOwnshipData() const
{
    QVariantMap map;
    const std::shared_ptr<ISdkManager> sdk = App::GetInstance()->getSDKManager();
    if (sdk == nullptr) {
        ECS_LOG(ERROR) << "sdk is nullptr";
        return map;
    }
    const std::shared_ptr<IAisManager> ais = sdk->getAisManager();
    if (ais == nullptr) {
        ECS_LOG(ERROR) << "ais manager is nullptr";
        return map;
    }
    std::shared_ptr<ITarget> own;
    // Both tests are needed before own is dereferenced: the call's success alone is not taken as
    // proof that the pointer was set.
    if (!ais->getOwnShipTarget(own) || own == nullptr) {
        ECS_LOG(ERROR) << "failed to get ownship";
        return map;
    }
    int source = 0;
    if (own->GetAttributeValueT<int>(codes::TargetFixingDevice, source)) {
        static const char* const kSources[] = {nullptr,
                                               nullptr,
                                               QT_TR_NOOP("GPS"),
                                               QT_TR_NOOP("GLONASS"),
                                               QT_TR_NOOP("GPS/GLONASS"),
                                               QT_TR_NOOP("Loran-C"),
                                               QT_TR_NOOP("Chayka"),
                                               QT_TR_NOOP("INS"),
                                               QT_TR_NOOP("Surveyed"),
                                               QT_TR_NOOP("Galileo"),
                                               QT_TR_NOOP("Internal GNSS")};
        // The range test must come before the indexing, as the table has entries 0 to 10. Codes 0
        // and 1 hold null and share "N/D" with anything outside the range. The names are only
        // marked for translation in the table; tr translates them here, at call time.
        const char* text = source >= 0 && source <= 10 ? kSources[source] : nullptr;
        map.insert(QStringLiteral("src"), text != nullptr ? tr(text) : tr("N/D"));
    }
    put<uint>(*own, codes::TargetMmsi, "mmsi", map);
    put<uint>(*own, codes::TargetImo, "imo", map);
    put<QString>(*own, codes::TargetCallSign, "callsign", map);
    put<QString>(*own, codes::TargetName, "name", map);
    QGeoCoordinate position;
    if (own->getPosition(position)) {
        map.insert(QStringLiteral("lat"), position.latitude());
        map.insert(QStringLiteral("lon"), position.longitude());
    }
    put<double>(*own, codes::TargetCog, "cog", map);
    put<double>(*own, codes::TargetSog, "sog", map);
    put<double>(*own, codes::TargetHeading, "hdg", map);
    put<double>(*own, codes::TargetRot, "rot", map);
    put<QString>(*own, codes::TargetDestination, "dest", map);
    // Navigational status and ship type go out as raw codes, whose texts come from
    // getNavigationalStatusString and getVisibleShipTypes.
    put<uint>(*own, codes::TargetNavStatus, "navStatus", map);
    put<uint>(*own, codes::TargetShipType, "shipType", map);
    put<double>(*own, codes::TargetDraught, "draught", map);
    put<int>(*own, codes::TargetCcrpA, "ccrpA", map);
    put<int>(*own, codes::TargetCcrpB, "ccrpB", map);
    put<int>(*own, codes::TargetCcrpC, "ccrpC", map);
    put<int>(*own, codes::TargetCcrpD, "ccrpD", map);
    int month = 0;
    int day = 0;
    int hour = 0;
    int minute = 0;
    // The arrival needs all four parts; if one cannot be read, the key is left out instead of
    // showing a zero in its place.
    if (own->GetAttributeValueT<int>(codes::TargetEtaMonth, month) && own->GetAttributeValueT<int>(codes::TargetEtaDay, day)
        && own->GetAttributeValueT<int>(codes::TargetEtaHour, hour)
        && own->GetAttributeValueT<int>(codes::TargetEtaMinute, minute)) {
        map.insert(QStringLiteral("timeArrival"), arrivalText(month, day, hour, minute));
    }
    return map;
}

void AisModel::setRendezvousInfo(const RendezvousInfo& info)
{
    // A call from another thread is queued to the model's own thread, so m_rendezvous is written
    // there. The lambda copies info because the caller's reference may be gone by the time it
    // runs, and passing this as context drops the call if the model is destroyed first.
    if (QThread::currentThread() != thread()) {
        QMetaObject::invokeMethod(this, [this, info] { applyRendezvousInfo(info); }, Qt::QueuedConnection);
        return;
    }
    applyRendezvousInfo(info);
}

void AisModel::applyRendezvousInfo(const RendezvousInfo& info)
{
    // Stored before the scene is looked up, so getRendezvousInfo has the new record even when
    // there is no scene or layer. In those cases the signal is not emitted.
    m_rendezvous = info;
    ISDKScene* sdkScene = mainSdkScene();
    if (sdkScene == nullptr) {
        return;
    }
    auto* layer = dynamic_cast<vlm_sdk::IRendezvousLayer*>(sdkScene->getSceneLayer(kRendezvousLayerId));
    // The cast gives null both for an absent layer and for one of another type.
    if (layer == nullptr) {
        return;
    }
    layer->setRendezvousInfo(info);
    emit rendezvousInfoReceived(info.found);
}

QVariantMap AisModel::getRendezvousInfo() const
{
    // Without a found point the page gets an empty map, not zero coordinates.
    if (!m_rendezvous.found) {
        return {};
    }
    // The TCPA is formatted from seconds, and the date is built from epoch seconds in the
    // machine's local time zone, not in UTC.
    return QVariantMap{
        {QStringLiteral("CPA"), m_rendezvous.cpaNm},
        {QStringLiteral("TCPA"), rendezvousTcpaText(m_rendezvous.timeToCpa)},
        {QStringLiteral("DateTime"),
         QDateTime::fromSecsSinceEpoch(m_rendezvous.time).toString(QStringLiteral("hh:mm dd/MM/yyyy"))},
        {QStringLiteral("LAT"), m_rendezvous.point.latitude()},
        {QStringLiteral("LON"), m_rendezvous.point.longitude()},
        {QStringLiteral("HAS_WARNING"), m_rendezvous.warning1 != 0 && m_rendezvous.warning2 != 0},
    };
}

bool AisModel::centerToRendezvous()
{
    if (!m_rendezvous.found && m_rendezvous.allowCentre == 0) {
        return false;
    }
    ISDKScene* sdkScene = mainSdkScene();
    // A missing scene counts as failure; otherwise the result is the scene's own answer.
    return sdkScene != nullptr && sdkScene->setSceneCenter(m_rendezvous.point);
}

void AisModel::sendDataToAisDevices()
{
    DataServer* dataServer = App::GetInstance()->GetDataServer();
    if (dataServer == nullptr) {
        ECS_LOG(ERROR) << "data server is nullptr";
        return;
    }
    // The slot returns nothing, so a failed sending shows up only in the log.
    if (!dataServer->sendDataToAis()) {
        ECS_LOG(ERROR) << "failed to send data to AIS";
    }
}

void AisModel::openTargetDetailedInfoPage()
{
    GuiBase* gui = App::GetInstance()->GetGui();
    if (gui == nullptr) {
        ECS_LOG(ERROR) << "gui is nullptr";
        return;
    }
    // The table model opens the page for its selected target; this slot only makes sure that the
    // GUI and the table exist.
    if (gui->m_targetsTableModel == nullptr) {
        ECS_LOG(ERROR) << "targets table is nullptr";
        return;
    }
    gui->m_targetsTableModel->openSelectedTargetDetailedInfo();
}

void AisModel::deactivateAllAisTargets()
{
    const std::shared_ptr<ISdkManager> sdk = App::GetInstance()->getSDKManager();
    if (sdk == nullptr) {
        ECS_LOG(ERROR) << "sdk manager is nullptr";
        return;
    }
    const std::shared_ptr<IAisManager> ais = sdk->getAisManager();
    if (ais == nullptr) {
        ECS_LOG(ERROR) << "ais manager is nullptr";
        return;
    }
    // As with sending, the caller is not told of a failure.
    if (!ais->deactivateAllTargets()) {
        ECS_LOG(ERROR) << "deactivate all ais targets failed";
    }
}

bool AisModel::isAisAtonByMmsi(uint mmsi)
{
    const std::shared_ptr<ISdkManager> sdk = App::GetInstance()->getSDKManager();
    const std::shared_ptr<IAisManager> ais = sdk != nullptr ? sdk->getAisManager() : nullptr;
    bool aton = false;
    // The order matters: aton is meaningful only after the lookup has succeeded. A missing
    // manager, a failed lookup and an MMSI of another kind all give false, so false does not prove
    // that the MMSI is known.
    return ais != nullptr && ais->isAtonMmsi(mmsi, aton) && aton;
}

} // namespace velmora::ecs::gui
