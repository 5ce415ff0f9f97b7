/*
 * Turns sightings of charted objects into a position fix and hands it to the chart, the sensor
 * manager and the logbook. A map click fills the candidate list, chooseObjectUnderCursor makes one
 * candidate a line, and setData adds its device, measurement and time. calculate then stores the
 * fix and a snapshot of the ship's data in members that getCorrection, apply and saveToLogbook
 * read, so it comes before them. Lines and fixes hold seconds since the epoch, while the clock and
 * the logbook use milliseconds. reset empties the observation again.
 */
#include "GUI/Settings/ObservationModel.h"

#include <QDateTime>
#include <QTimeZone>
#include <QTimer>

#include <algorithm>
#include <climits>
#include <cmath>
#include <limits>

#include "Clients/ISensorsListClient.h"
#include "GUI/GuiBase.h"
#include "GUI/Radar/RadarSensorSettingsModel.h"
#include "GUI/SceneControls/MainScene.h"
#include "GUI/SceneControls/VLMWindow.h"
#include "Settings/ChartSettings.h"
#include "Settings/Settings.h"
#include "Vessel/OwnShip.h"
#include "app/App.h"
#include "logbook/ILogBook.h"
#include "logbook/LogRecords.h"
#include "logger/Log.h"
#include "sdk/IChartCell.h"
#include "sdk/IChartObject.h"
#include "sdk/IObservationManager.h"
#include "sdk/ISDKScene.h"
#include "sdk/IScene.h"
#include "sdk/ISdkManager.h"
#include "sdk/layers/IObservationLayer.h"
#include "sensors/ISensorManager.h"
#include "utils/ecsUtils.h"

namespace velmora::ecs::gui {

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr float kNaNf = std::numeric_limits<float>::quiet_NaN();
constexpr int kObservationLayerId = 13;
// Views see seven columns, but data picks its value by role alone, so each cell of a row answers
// all the roles alike.
constexpr int kColumns = 7;
constexpr int kObjectNameAttribute = 116;
constexpr int kCellUpdateNumber = 7;
constexpr int kCellUpdateDate = 8;
constexpr int kCellIssueDate = 9;
// The ship's data uses this value for a missing mode indicator; calculate stores the character '0'
// in its place.
constexpr int32_t kNoModeIndicator = INT_MAX;
// A track record this long before the fix time still gives the ship's position at the fix.
constexpr int64_t kTrackWindowMs = 5000;

// Compares with the 99999 marker by relative tolerance, since the value may have been through
// arithmetic: near the marker a difference up to about 1e-7 still counts as equal. NaN gives false
// here, so the caller tests for it separately.
bool isNoHdop(double hdop)
{
    return std::fabs(hdop - 99999.0) * 1e12 <= std::min(std::fabs(hdop), 99999.0);
}

// Turns the NaN convention of the ship's data into an empty optional, so an unknown reading is
// never stored as a number.
std::optional<double> present(double value)
{
    return std::isnan(value) ? std::nullopt : std::optional<double>(value);
}

// Infinity is replaced along with NaN: the logbook gets either a finite number or its own marker
// for no value.
double valueOrNoValue(double value)
{
    return std::isfinite(value) ? value : kLogRecordNoValue;
}

} // namespace

// A NaN observed position means that there is no fix yet; getCorrection and saveToLogbook test for
// it. Zero would not do, being a real latitude and longitude.
ObservationModel::ObservationModel(QObject* parent)
    : QAbstractTableModel(parent),
      m_observedLat(kNaN),
      m_observedLon(kNaN),
      m_clock([] { return QDateTime::currentMSecsSinceEpoch(); })
{
}

ObservationModel::~ObservationModel() = default;

// May be called again: the unique connection is not doubled and the timer is created once, while
// the device list is rebuilt on each call. Without a GUI root the radar connection is skipped, and
// the timer and the list are still set up.
bool ObservationModel::initialize()
{
    // A new current radar offers other devices; so does a new sensor list, which the root that
    // owns this model connects.
    GuiBase* gui = App::GetInstance() != nullptr ? App::GetInstance()->GetGui() : nullptr;
    if (gui != nullptr && gui->m_radarSensorSettingsModel != nullptr) {
        connect(gui->m_radarSensorSettingsModel, &RadarSensorSettingsModel::currentRadarIndexChanged, this,
                &ObservationModel::rereadAvaliableDevices, Qt::UniqueConnection);
    }
    if (m_purgeTimer == nullptr) {
        // The model is the timer's parent, so the timer is deleted with it. The first purge comes
        // one interval after the start, not at once.
        m_purgeTimer = new QTimer(this);
        connect(m_purgeTimer, &QTimer::timeout, this, &ObservationModel::purgeOldFixes);
        m_purgeTimer->setInterval(kPurgeIntervalMs);
        m_purgeTimer->start();
    }
    rereadAvaliableDevices();
    return true;
}

// An empty function is ignored, so m_clock can be called without a check. The clock drives the
// dead reckoning in apply, the zone offset in the logbook record and the age limit of the purge.
void ObservationModel::setClock(Clock clock)
{
    if (clock) {
        m_clock = std::move(clock);
    }
}

int ObservationModel::rowCount(const QModelIndex& parent) const
{
    // The table is flat: a valid parent is a cell, and cells have no children.
    return parent.isValid() ? 0 : static_cast<int>(m_lines.size());
}

int ObservationModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : kColumns;
}

QHash<int, QByteArray> ObservationModel::roleNames() const
{
    return {{NameRole, "NameRole"},       {LatRole, "LatRole"},   {LonRole, "LonRole"}, {SensorRole, "SensorRole"},
            {BearingRole, "BearingRole"}, {DistRole, "DistRole"}, {TimeRole, "TimeRole"}};
}

QVariant ObservationModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.parent().isValid() || !validRow(index.row())) {
        return {};
    }
    const LopPoint& line = m_lines[static_cast<size_t>(index.row())];
    switch (role) {
    case NameRole: return line.name;
    case LatRole: return ecsUtils::latToStr(line.lat);
    case LonRole: return ecsUtils::lonToStr(line.lon);
    // The device is returned as its position in the device list, found by id because that list may
    // have been rebuilt. The search starts at 1, since entry 0 is the blank choice; 0 is also the
    // answer when the line has no device or its id is gone.
    case SensorRole:
        if (!line.sensorId.isEmpty()) {
            for (size_t i = 1; i < m_devices.size(); ++i) {
                if (m_devices[i].id == line.sensorId) {
                    return static_cast<int>(i);
                }
            }
        }
        return 0;
    case BearingRole: return line.bearing;
    case DistRole: return line.distance;
    // Seconds since the epoch, in the same unit that setData takes.
    case TimeRole: return static_cast<qlonglong>(line.time);
    default: return {};
    }
}

// Changes one property of a line, chosen by role, and then sends the lines to the chart so that
// the drawing follows the edit. An unknown role or row returns false before anything is changed or
// sent.
bool ObservationModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    if (!index.isValid() || !validRow(index.row())) {
        return false;
    }
    const int row = index.row();
    LopPoint& line = m_lines[static_cast<size_t>(row)];
    switch (role) {
    case NameRole: line.name = value.toString(); break;
    // Latitude and longitude arrive as text and are parsed here; data formats them back with the
    // matching functions.
    case LatRole: line.lat = ecsUtils::strToLat(value.toString()); break;
    case LonRole: line.lon = ecsUtils::strToLon(value.toString()); break;
    case SensorRole: chooseDevice(row, value.toInt()); break;
    case BearingRole: line.bearing = static_cast<float>(value.toDouble()); break;
    case DistRole: line.distance = static_cast<float>(value.toDouble()); break;
    case TimeRole:
        // Seconds since the epoch in 64 bits: dates after 2038 stay whole.
        line.time = static_cast<int64_t>(value.toLongLong());
        // The whole row is announced, as the role is readable through any of its columns. The
        // explicit this-> is needed because the parameter hides the inherited index method.
        emit dataChanged(this->index(row, 0), this->index(row, kColumns - 1), {TimeRole});
        break;
    default: return false;
    }
    sendLopsToSdk();
    return true;
}

// Copies the device's name, id and antenna offsets into the line, so the line does not depend on
// the entry staying in the list. The index is that of getAvalDevices; one outside the list leaves
// the line untouched.
void ObservationModel::chooseDevice(int row, int deviceIndex)
{
    if (deviceIndex < 0 || static_cast<size_t>(deviceIndex) >= m_devices.size()) {
        return;
    }
    const LopSensorData& device = m_devices[static_cast<size_t>(deviceIndex)];
    beginResetModel();
    LopPoint& line = m_lines[static_cast<size_t>(row)];
    line.sensorName = device.name;
    line.sensorId = device.id;
    line.posX = device.posX;
    line.posY = device.posY;
    // 0 stands for a radar and 1 for another device; -1, set elsewhere, means none chosen.
    // calculate derives the kind of the fix from these values.
    line.sensorKind = device.isRadar ? 0 : 1;
    endResetModel();
    // An offset of exactly zero on either axis is taken as not configured, and the user is told,
    // but the choice stands. The blank entry has NaN offsets, which never equal zero, so choosing
    // it raises no message.
    if (device.posX == 0.0 || device.posY == 0.0) {
        emit showInfo(tr("Check that the sensor is configured correctly") + device.name);
    }
}

// Decides which measurements saveToLogbook records: 0 bearings, 1 distances, 2 both. It is -1 at
// the start and after reset.
void ObservationModel::setCalculationType(int calculationType)
{
    if (calculationType != m_calculationType) {
        m_calculationType = calculationType;
        emit calculationTypeChanged(calculationType);
    }
}

// Switches the chart window into or out of the state in which a click picks objects. The early
// return keeps the window from being activated or deactivated twice for the same value. A missing
// window is logged, and the property still changes.
void ObservationModel::setIsObjectSelectingMode(bool isObjectSelectingMode)
{
    if (isObjectSelectingMode == m_isObjectSelectingMode) {
        return;
    }
    GuiBase* gui = App::GetInstance() != nullptr ? App::GetInstance()->GetGui() : nullptr;
    if (gui == nullptr) {
        ECS_LOG(ERROR) << "gui is nullptr";
    } else if (VLMWindow* window = gui->getWindow(0)) {
        if (isObjectSelectingMode) {
            window->activateState(kLopChartState);
        } else {
            window->deactivateState();
        }
    } else {
        ECS_LOG(ERROR) << "window is nullptr";
    }
    m_isObjectSelectingMode = isObjectSelectingMode;
    emit isObjectSelectingModeChanged(isObjectSelectingMode);
}

void ObservationModel::setIsCalculated(bool isCalculated)
{
    if (isCalculated != m_isCalculated) {
        m_isCalculated = isCalculated;
        emit isCalculatedChanged(isCalculated);
    }
}

// Rebuilds the list in a fixed order: the blank entry, the current radar if there is one, then the
// enabled peloruses. Since the lines lose their device ids here, calculate returns -1 until a
// device is chosen again for each of them.
void ObservationModel::rereadAvaliableDevices()
{
    m_devices.clear();
    // Entry 0 means no device. Its empty id is what calculate rejects, and the real devices
    // therefore start at index 1, which data relies on.
    m_devices.push_back({kNaN, kNaN, false, QString(), QString()});
    GuiBase* gui = App::GetInstance() != nullptr ? App::GetInstance()->GetGui() : nullptr;
    const RadarSensorSettingsModel* radars = gui != nullptr ? gui->m_radarSensorSettingsModel : nullptr;
    if (radars != nullptr && radars->currentRadarIndex() != -1) {
        const int index = radars->currentRadarIndex();
        LopSensorData radar;
        radar.posX = radars->getSetting(index, RadarSensorSettingsModel::RadarAntennaPos_X).toDouble();
        radar.posY = radars->getSetting(index, RadarSensorSettingsModel::RadarAntennaPos_Y).toDouble();
        radar.isRadar = true;
        radar.name = radars->getSetting(index, RadarSensorSettingsModel::DisplayedName).toString();
        // A radar is identified by its index written as text, so radar 2 gets the id "2".
        radar.id = QString::number(index);
        m_devices.push_back(radar);
    }
    if (ISensorsListClient* sensors = gui != nullptr ? gui->sensorsListClient() : nullptr) {
        for (const sensors::SensorConfig& sensor : sensors->getSpecificSensors(sensors::SensorType::Pelorus)) {
            // An empty id would be indistinguishable from no device chosen, so such a sensor is
            // not offered.
            if (sensor.enabled && !sensor.id.empty()) {
                m_devices.push_back({static_cast<double>(sensor.posX), static_cast<double>(sensor.posY), false,
                                     QString::fromStdString(sensor.name), QString::fromStdString(sensor.id)});
            }
        }
    }
    emit devicesListChanged();
    // Each line's device is chosen again from the new list.
    for (LopPoint& line : m_lines) {
        line.sensorId.clear();
        line.sensorKind = -1;
    }
}

// The names keep the order of m_devices, blank entry included, so a position in this list can be
// passed to setData as the SensorRole value.
QStringList ObservationModel::getAvalDevices() const
{
    QStringList names;
    for (const LopSensorData& device : m_devices) {
        names << device.name;
    }
    return names;
}

// Receives the click on the chart and builds the candidates for the next line. One click ends the
// selecting mode, whatever it hit.
void ObservationModel::setObjectInfo(const QGeoCoordinate& coords,
                                     const std::vector<std::shared_ptr<IChartObject>>& objects)
{
    setIsObjectSelectingMode(false);
    m_candidates.clear();
    // The clicked point itself comes first, so there is a choice even where no object lies. It has
    // no chart cell, and chooseObjectUnderCursor leaves the chart details empty for it.
    m_candidates.push_back({tr("Cursor"), coords, nullptr});
    for (const auto& object : objects) {
        if (!object) {
            continue;
        }
        std::vector<QGeoCoordinate> points;
        QVariant name;
        std::shared_ptr<IChartCell> cell;
        // An object is offered only if it has a point, a name attribute and a chart cell. Skipped
        // objects take no place: with three objects, one of them unnamed, the candidates are the
        // cursor at 0 and the others at 1 and 2.
        if (!object->getPoints(points) || points.empty() || !object->getAttribute(kObjectNameAttribute, name) ||
            !object->getCell(cell) || !cell) {
            continue;
        }
        // An object of several points is represented by its first one.
        m_candidates.push_back({name.canConvert<QString>() ? name.toString() : QString(), points.front(), cell});
    }
    emit objectsUnderCursorChanged();
}

// Each entry reads name;latitude;longitude, in the order of m_candidates, so an entry's position
// is the index that chooseObjectUnderCursor expects.
QStringList ObservationModel::getObjectsUnderCursor() const
{
    QStringList entries;
    for (const MapObject& candidate : m_candidates) {
        entries << candidate.name + ";" + ecsUtils::latToStr(candidate.coordinate.latitude()) + ";" +
                       ecsUtils::lonToStr(candidate.coordinate.longitude());
    }
    return entries;
}

// Builds the chart details kept with a line and written to the logbook as the object's
// information. The cell must not be null; the caller checks that.
QString ObservationModel::chartInfo(const std::shared_ptr<IChartCell>& cell)
{
    QString name;
    cell->getName(name);
    // ok stays false when the attribute is absent and turns false when it is not a number; both
    // cases give 0, so each field of the text is present.
    auto number = [&cell](int id) -> qulonglong {
        QVariant value;
        bool ok = false;
        const qulonglong n = cell->getAttribute(id, value) ? value.toULongLong(&ok) : 0;
        return ok ? n : 0;
    };
    return QStringLiteral("name:%1;issue_date:%2;last_update_number:%3;last_update_date:%4")
        .arg(name)
        .arg(number(kCellIssueDate))
        .arg(number(kCellUpdateNumber))
        .arg(number(kCellUpdateDate));
}

// Appends a line for the chosen candidate and sends it to the chart at once, before anything has
// been measured. The index refers to the list of the latest click.
void ObservationModel::chooseObjectUnderCursor(int index)
{
    if (index < 0 || static_cast<size_t>(index) >= m_candidates.size()) {
        return;
    }
    const MapObject& candidate = m_candidates[static_cast<size_t>(index)];
    LopPoint line;
    line.lat = candidate.coordinate.latitude();
    line.lon = candidate.coordinate.longitude();
    line.posX = 0.0;
    line.posY = 0.0;
    line.name = candidate.name;
    line.objectInfo = candidate.cell ? chartInfo(candidate.cell) : QString();
    // NaN marks a distance or bearing that has not been entered, as zero is a possible
    // measurement.
    line.distance = kNaNf;
    line.bearing = kNaNf;
    // Zero means that no time has been entered; calculate answers -2 while a line is in this
    // state.
    line.time = 0;
    line.sensorKind = -1;
    beginResetModel();
    m_lines.push_back(line);
    endResetModel();
    sendLopsToSdk();
}

// Returns null without a scene, and also when the layer under this id is not an observations
// layer, because the cast then fails.
IObservationLayer* ObservationModel::observationLayer()
{
    ISDKScene* sdkScene = MainScene::sdkScene();
    if (sdkScene == nullptr) {
        return nullptr;
    }
    return dynamic_cast<IObservationLayer*>(sdkScene->getSceneLayer(kObservationLayerId));
}

// Sends the complete list each time, not a change, so the layer needs no history of edits. The
// callers ignore the result: the table goes on working when there is no chart to draw on.
bool ObservationModel::sendLopsToSdk()
{
    IObservationLayer* layer = observationLayer();
    return layer != nullptr && layer->setLops(m_lines);
}

void ObservationModel::removeLop(int row)
{
    if (!validRow(row)) {
        return;
    }
    // Announcing just this row, instead of a full reset, lets views keep their state for the other
    // rows.
    beginRemoveRows(QModelIndex(), row, row);
    m_lines.erase(m_lines.begin() + row);
    endRemoveRows();
    sendLopsToSdk();
}

void ObservationModel::centerMapOnLop(int row)
{
    if (!validRow(row)) {
        return;
    }
    ISDKScene* sdkScene = MainScene::sdkScene();
    if (sdkScene == nullptr) {
        return;
    }
    const LopPoint& line = m_lines[static_cast<size_t>(row)];
    if (!sdkScene->setSceneCenter(QGeoCoordinate(line.lat, line.lon))) {
        ECS_LOG(ERROR) << "setGeoCentr error";
    }
}

int ObservationModel::calculate()
{
    for (const LopPoint& line : m_lines) {
        if (line.sensorId.isEmpty()) {
            return -1;
        }
        if (line.time == 0) {
            return -2;
        }
    }
    App* app = App::GetInstance();
    std::shared_ptr<ISdkManager> sdk = app != nullptr ? app->getSDKManager() : nullptr;
    std::shared_ptr<IObservationManager> manager = sdk != nullptr ? sdk->getObservationManager() : nullptr;
    if (manager == nullptr) {
        return -3;
    }
    QGeoCoordinate fix;
    int64_t fixTime = 0;
    const int code = manager->calculatePosition(m_calculationType, m_lines, fix, fixTime);
    if (code != 0) {
        return code;
    }
    // The members are written only after the manager has reported success.
    m_fixTime = fixTime;
    m_observedLat = fix.latitude();
    m_observedLon = fix.longitude();

    // The own ship's logged position at the fix time.
    m_positionAtFixKnown = false;
    std::shared_ptr<ILogBook> logbook = app->getLogBook();
    if (logbook != nullptr && logbook->isOpen()) {
        std::vector<LogRecordTrack> track;
        uint64_t count = 0;
        // The logbook is searched in milliseconds: a fix at 1000 s looks at 995000 to 1000000.
        // Both ends are held at zero or above, as a negative value would turn into a huge unsigned
        // one.
        const int64_t fixMs = fixTime * 1000;
        if (logbook->selectTrack(static_cast<uint64_t>(std::max<int64_t>(0, fixMs - kTrackWindowMs)),
                                 static_cast<uint64_t>(std::max<int64_t>(0, fixMs)), 0, 1, track, count) &&
            !track.empty() && track.front().lat && track.front().lon) {
            m_lat = *track.front().lat;
            m_lon = *track.front().lon;
            m_positionAtFixKnown = true;
        }
    }
    // The ship's data is captured now, so the logbook record later describes the moment of
    // calculation, not that of saving.
    if (vessel::OwnShip* ownShip = app->GetOwnShip()) {
        const int32_t mode = ownShip->gnssModeIndicator();
        m_modeIndicator = mode == kNoModeIndicator ? '0' : mode;
        m_modePresent = true;
        const double hdop = ownShip->hdop();
        if (!isNoHdop(hdop) && !std::isnan(hdop)) {
            m_hdop = hdop;
        }
        // Pairs each member's address with its reading, so that one loop stores the four values
        // and skips the unknown ones.
        for (const auto& [member, value] : {std::pair{&m_cog, ownShip->cog()}, std::pair{&m_hdg, ownShip->hdg()},
                                            std::pair{&m_sog, ownShip->sog()}, std::pair{&m_stw, ownShip->stw()}}) {
            if (auto known = present(value)) {
                *member = known;
            }
        }
    }

    if (IObservationLayer* layer = observationLayer()) {
        ObservationPoint point;
        point.ownShipPosition = QGeoCoordinate(m_lat, m_lon);
        point.fixPosition = fix;
        point.time = fixTime;
        if (std::shared_ptr<sensors::ISensorManager> sensorManager = app->getSensorManager()) {
            const std::string name = sensorManager->getSensorName(sensorManager->getSensorData(0, 0));
            // Dead reckoned, estimated and manual positions are all labelled DR; any other sensor
            // name gives GNSS.
            point.source = name == "DR" || name == "EP" || name == "MAN" ? "DR" : "GNSS";
        }
        const bool radar = std::any_of(m_lines.begin(), m_lines.end(), [](const LopPoint& l) { return l.sensorKind == 0; });
        const bool other = std::any_of(m_lines.begin(), m_lines.end(), [](const LopPoint& l) { return l.sensorKind == 1; });
        // Each line has a device by now, so its kind is 0 or 1. One radar line with two pelorus
        // lines gives 50, radar lines alone 5, and the rest 3.
        point.fixKind = radar && other ? 50 : (radar ? 5 : 3);
        layer->removeFix(m_fixIndex);
        layer->addFix(point);
    }
    // Comes last, so whoever reacts to the signal finds the fix and the ship's data already in
    // place.
    setIsCalculated(true);
    return 0;
}

QString ObservationModel::getCalculatedCoords() const
{
    return ecsUtils::latToStr(m_observedLat) + ";" + ecsUtils::lonToStr(m_observedLon);
}

// Gives the azimuth first and then the distance, from the ship's present position to the fix. This
// differs from the discrepancy in the logbook, which starts from the ship's position at the fix
// time. The result is empty without a fix or a valid ship position, and two zeros if the geodesic
// calculation fails.
QVector<double> ObservationModel::getCorrection() const
{
    if (std::isnan(m_observedLat) || std::isnan(m_observedLon)) {
        return {};
    }
    App* app = App::GetInstance();
    vessel::OwnShip* ownShip = app != nullptr ? app->GetOwnShip() : nullptr;
    std::shared_ptr<ISdkManager> sdk = app != nullptr ? app->getSDKManager() : nullptr;
    if (ownShip == nullptr || sdk == nullptr) {
        return {};
    }
    const QGeoCoordinate position = ownShip->position();
    if (!position.isValid()) {
        return {};
    }
    double distance = 0.0, azimuth = 0.0, reverse = 0.0;
    if (!sdk->inverseGeodesicA(position.latitude(), position.longitude(), m_observedLat, m_observedLon, distance,
                               azimuth, reverse)) {
        return {0.0, 0.0};
    }
    return {azimuth, distance};
}

// Hands the fix, moved to the present moment, to the sensor manager as a manual position. Nothing
// is handed over if a service, the course or the speed is missing, or if the geodesic calculation
// fails.
bool ObservationModel::apply()
{
    App* app = App::GetInstance();
    vessel::OwnShip* ownShip = app != nullptr ? app->GetOwnShip() : nullptr;
    std::shared_ptr<ISdkManager> sdk = app != nullptr ? app->getSDKManager() : nullptr;
    std::shared_ptr<sensors::ISensorManager> sensorManager = app != nullptr ? app->getSensorManager() : nullptr;
    if (ownShip == nullptr || sdk == nullptr || sensorManager == nullptr) {
        return false;
    }
    // The fix is carried forward to now along the course at the speed; without either there
    // is no position to hand on.
    const double cog = ownShip->cog();
    const double sog = ownShip->sog();
    // The clock is cut to whole seconds to match the fix time. A fix 1800 s old gives 0.5 hours,
    // so a speed of 12 per hour moves it by 6.
    const double hours = static_cast<double>(m_clock() / 1000 - m_fixTime) / 3600.0;
    const double distance = hours * sog;
    // The check on the distance also catches an infinite speed, which the NaN tests let through.
    if (std::isnan(cog) || std::isnan(sog) || !std::isfinite(distance)) {
        return false;
    }
    double lat = 0.0, lon = 0.0;
    if (!sdk->directGeodesicA(m_observedLat, m_observedLon, cog, distance, lat, lon)) {
        return false;
    }
    sensorManager->setManualPosition({lat, lon, true});
    return true;
}

// Writes the fix, the captured ship's data and all the lines as one record. isApplied is stored as
// the caller gives it; whether apply succeeded is not checked here. True means that the logbook
// accepted the record.
bool ObservationModel::saveToLogbook(bool isApplied)
{
    App* app = App::GetInstance();
    std::shared_ptr<ILogBook> logbook = app != nullptr ? app->getLogBook() : nullptr;
    if (logbook == nullptr) {
        ECS_LOG(ERROR) << "logbook is nullptr";
        return false;
    }
    std::shared_ptr<ISdkManager> sdk = app->getSDKManager();
    if (sdk == nullptr) {
        ECS_LOG(ERROR) << "sdk is nullptr";
        return false;
    }
    if (m_lines.empty()) {
        // The record's time is the last line's: without a line there is nothing to write.
        ECS_LOG(ERROR) << "failed to write LogRecordManualObservation";
        return false;
    }
    LogRecordManualObservation record;
    record.time = static_cast<uint64_t>(m_lines.back().time * 1000);
    const QDateTime now = QDateTime::fromMSecsSinceEpoch(m_clock());
    // The offset comes in seconds and is stored in minutes, without daylight saving time: a zone
    // three hours ahead of UTC gives 10800 / 60 = 180.
    record.timeZoneOffset = QTimeZone::systemTimeZone().standardTimeOffset(now) / 60;
    record.id = 0;
    record.lat = m_lat;
    record.lon = m_lon;
    if (m_modePresent) {
        record.modeIndicator = m_modeIndicator;
    }
    record.hdop = m_hdop;
    record.cog = m_cog;
    record.sog = m_sog;
    record.hdg = m_hdg;
    record.stw = m_stw;
    // Before a successful calculation these are NaN, and the record then carries the marker for no
    // value.
    record.observedLat = valueOrNoValue(m_observedLat);
    record.observedLon = valueOrNoValue(m_observedLon);
    double distance = 0.0, azimuth = 0.0, reverse = 0.0;
    // Without the ship's logged position at the fix time the misclosure is unknown, not a
    // distance from 0°N 0°E.
    if (m_positionAtFixKnown && std::isfinite(m_observedLat) && std::isfinite(m_observedLon) &&
        sdk->inverseGeodesicA(m_lat, m_lon, m_observedLat, m_observedLon, distance, azimuth, reverse)) {
        record.discrepancyDistance = distance;
        record.discrepancyBearing = azimuth;
    }
    record.applyStatus = isApplied;
    for (const LopPoint& line : m_lines) {
        PositionLine position;
        position.sensor = line.sensorName.toStdString();
        position.time = line.time * 1000;
        position.objectName = line.name.toStdString();
        position.objectInfo = line.objectInfo.toStdString();
        position.lat = line.lat;
        position.lon = line.lon;
        // Only the quantities measured under the current calculation type are copied, next to a
        // letter that tells a reader which ones to expect. With no type chosen, the line is stored
        // with '0' and neither of them.
        switch (m_calculationType) {
        case 0:
            position.mode = 'B';
            position.bearing = line.bearing;
            break;
        case 1:
            position.mode = 'D';
            position.distance = line.distance;
            break;
        case 2:
            position.mode = 'A';
            position.bearing = line.bearing;
            position.distance = line.distance;
            break;
        default: position.mode = '0'; break;
        }
        record.lines.push_back(position);
    }
    uint64_t id = 0;
    const bool written = logbook->insertManualObservation(record, id);
    if (!written) {
        ECS_LOG(ERROR) << "failed to write LogRecordManualObservation";
    }
    return written;
}

// Forgets the lines, the fix, the captured ship's data and the candidates. The device list and the
// purge timer are kept, so a new observation can start without another call of initialize.
bool ObservationModel::reset()
{
    beginResetModel();
    m_fixTime = 0;
    m_lines.clear();
    m_lat = 0.0;
    m_lon = 0.0;
    m_positionAtFixKnown = false;
    m_modeIndicator = '0';
    m_modePresent = true;
    m_hdop.reset();
    m_cog.reset();
    m_sog.reset();
    m_hdg.reset();
    m_stw.reset();
    // Back to NaN, so getCorrection returns nothing until the next successful calculation.
    m_observedLat = kNaN;
    m_observedLon = kNaN;
    m_candidates.clear();
    m_fixIndex = -1;
    emit objectsUnderCursorChanged();
    setIsCalculated(false);
    endResetModel();
    // The list is empty by now, so sending it clears the lines from the chart as well.
    sendLopsToSdk();
    setCalculationType(-1);
    return true;
}

// Removes fixes older than the past track length from the chart; the logbook is not touched. Runs
// on the timer and can also be called directly. Without chart settings there is no limit to apply,
// so nothing is removed.
void ObservationModel::purgeOldFixes()
{
    App* app = App::GetInstance();
    settings::Settings* settings = app != nullptr ? app->GetSettings() : nullptr;
    settings::ChartSettings* chartSettings = settings != nullptr ? settings->chartSettings() : nullptr;
    if (chartSettings == nullptr) {
        return;
    }
    GuiBase* gui = app->GetGui();
    if (gui == nullptr) {
        ECS_LOG(ERROR) << "gui is nullptr";
        return;
    }
    IScene* scene = gui->getScene(QStringLiteral("main"), 0);
    ISDKScene* sdkScene = scene != nullptr ? scene->getSDKScene() : nullptr;
    if (sdkScene == nullptr) {
        emit showInfo(tr("Could not center to target"));
        ECS_LOG(ERROR) << (scene == nullptr ? "main scene is nullptr" : "sdk scene is nullptr");
        return;
    }
    auto* layer = dynamic_cast<IObservationLayer*>(sdkScene->getSceneLayer(kObservationLayerId));
    if (layer == nullptr) {
        return;
    }
    // Compared with an age in seconds. The limit itself is still kept: at 3600, a fix 3600 s old
    // stays and one 3601 s old goes.
    const int64_t limit = chartSettings->getSetting(settings::ChartSettings::OWNSHIP_PAST_TRACK_LENGTH).toInt();
    const int64_t now = m_clock() / 1000;
    // Indices are collected first and removed afterwards, so the loop over the layer runs on an
    // unchanging list. A fix that cannot be read is left in place.
    std::vector<int64_t> old;
    for (int64_t i = 0; i < layer->fixCount(); ++i) {
        ObservationPoint point;
        if (layer->getFix(i, point) && now - point.time > limit) {
            old.push_back(i);
        }
    }
    // From the last to the first: a removal shifts the indices after it.
    for (auto it = old.rbegin(); it != old.rend(); ++it) {
        layer->removeFix(*it);
    }
}

} // namespace velmora::ecs::gui
