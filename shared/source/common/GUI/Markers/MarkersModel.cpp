/*
 * Holds the markers in memory as table rows and keeps them in step with the database and the
 * chart. The constructor loads the stored markers; initialize computes distances and bearings from
 * own ship, hands the markers to the scenes and subscribes to position changes. Creating, deleting
 * and typing a coordinate write to the database first, change the rows only on success, and then
 * call sendMarkersToSdk. A row is a place in the list, while a marker's index is its lasting
 * number, so the two must not be mixed up between methods.
 */
#include "GUI/Markers/MarkersModel.h"

#include <QtMath>

#include <algorithm>
#include <cmath>

#include "GUI/GuiBase.h"
#include "GUI/SceneControls/MainScene.h"
#include "Vessel/OwnShip.h"
#include "app/App.h"
#include "logger/Log.h"
#include "sdk/IScene.h"
#include "sdk/ISDKScene.h"
#include "sdk/ISdkManager.h"
#include "sdk/layers/IMarkersLayer.h"
#include "utils/ecsUtils.h"

namespace velmora::ecs::gui {

namespace {

constexpr int kMarkersLayerId = 1;

std::shared_ptr<IMarkersDatabase> markersDatabase()
{
    App* app = App::GetInstance();
    auto database = app != nullptr ? app->getMarkersDatabase() : nullptr;
    if (database == nullptr) {
        ECS_LOG(ERROR) << "markersDB is nullptr";
    }
    return database;
}

vessel::OwnShip* ownShip()
{
    App* app = App::GetInstance();
    return app != nullptr ? app->GetOwnShip() : nullptr;
}

// The main scene's engine scene, each missing link logged.
ISDKScene* mainSdkScene()
{
    return MainScene::sdkScene();
}

// Degrees and minutes as the page's cell editors send them: "DD°MM.MMM" + "'" + hemisphere.
bool parseCoordinate(const QString& text, double limit, QChar negativeHemisphere, double& value)
{
    // The last two characters are taken to be the minute mark and the hemisphere. 59°30.500'S
    // splits into 59 and 30.500, gives 59 + 30.5 / 60 = 59.508333 and ends up negative; a last
    // character other than the negative hemisphere leaves the sign alone.
    if (text.size() < 2) {
        return false;
    }
    const QChar hemisphere = text.at(text.size() - 1);
    const QStringList parts = text.left(text.size() - 2).split(QChar(0x00B0));
    if (parts.size() < 2) {
        return false;
    }
    bool degreesRead = false;
    bool minutesRead = false;
    const double degrees = parts.at(0).toDouble(&degreesRead);
    const double minutes = parts.at(1).toDouble(&minutesRead);
    if (!degreesRead || !minutesRead || !std::isfinite(degrees) || !std::isfinite(minutes)) {
        return false;
    }
    value = degrees + minutes / 60.0;
    // Clamped before the sign is applied, so 95°00.000'S becomes -90 and not an impossible
    // latitude.
    if (value >= limit) {
        value = limit;
    }
    if (hemisphere == negativeHemisphere) {
        value = -value;
    }
    return true;
}

} // namespace

MarkersModel::MarkersModel(QObject* parent) : QAbstractTableModel(parent)
{
    auto database = markersDatabase();
    if (database == nullptr) {
        return;
    }
    if (!database->getAllMarkers(m_markers)) {
        ECS_LOG(ERROR) << "Getting all markers error";
    }
}

void MarkersModel::initialize()
{
    sendMarkersToSdk();
    vessel::OwnShip* ship = ownShip();
    // The check on the connection lets initialize run again without subscribing twice, and a call
    // made before the own ship exists can be followed by one that connects.
    if (ship != nullptr && !m_positionConnection) {
        // Positions come on the dispatcher's thread; the table is the GUI thread's.
        m_positionConnection = connect(
            ship, &vessel::OwnShip::positionChanged, this, [this](double, double) { m_positionBurst.request(); },
            Qt::DirectConnection);
    }
}

int MarkersModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(m_markers.size());
}

int MarkersModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : kColumns;
}

QString MarkersModel::bearingText(double degrees)
{
    // Rounding first and comparing the text catches 359.996, which prints as 360.00 and becomes
    // 0.00, while 359.994 stays 359.99.
    QString text = QString::number(degrees, 'f', 2);
    // A bearing just short of north rounds to 360.00, which the rest of the console writes 0.
    if (text == QLatin1String("360.00")) {
        text = QStringLiteral("0.00");
    }
    return text + QChar(0x00B0);
}

QVariant MarkersModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() < 0 || index.row() >= rowCount()) {
        return {};
    }
    const Marker& marker = m_markers.at(static_cast<size_t>(index.row()));
    switch (role) {
    case IndexRole:
        return marker.index;
    case LatRole:
        return ecsUtils::latToStr(marker.position.latitude());
    case LonRole:
        return ecsUtils::lonToStr(marker.position.longitude());
    case DistanceRole:
        // Six significant digits: 12.345678 shows as 12.3457, and from a million up the text turns
        // to exponent form.
        return QString::number(marker.distance, 'g', 6);
    case PelengRole:
        return bearingText(marker.bearing);
    case ReversePelengRole:
        return bearingText(marker.reverseBearing);
    default:
        return {};
    }
}

QHash<int, QByteArray> MarkersModel::roleNames() const
{
    return {{IndexRole, "IndexRole"},       {LatRole, "LatRole"},       {LonRole, "LonRole"},
            {DistanceRole, "DistanceRole"}, {PelengRole, "PelengRole"}, {ReversePelengRole, "ReversePelengRole"}};
}

// The geodesy runs first so the layers receive fresh distances and bearings. With no own ship
// neither step happens, and a scene lacking its layer is skipped without holding back the other.
void MarkersModel::sendMarkersToSdk()
{
    vessel::OwnShip* ship = ownShip();
    if (ship == nullptr) {
        ECS_LOG(ERROR) << "ownship is nullptr";
        return;
    }
    const QGeoCoordinate shipPosition = ship->position();
    calculateMarkers(shipPosition);
    App* app = App::GetInstance();
    GuiBase* gui = app != nullptr ? app->GetGui() : nullptr;
    if (gui == nullptr) {
        ECS_LOG(ERROR) << "gui is nullptr";
        return;
    }
    for (const char* name : {"main", "overview"}) {
        IScene* scene = gui->getScene(QString::fromLatin1(name), 0);
        if (scene == nullptr) {
            continue;
        }
        ISDKScene* sdkScene = scene->getSDKScene();
        if (sdkScene == nullptr) {
            ECS_LOG(ERROR) << "sdk scene is nullptr";
            continue;
        }
        auto* layer = dynamic_cast<IMarkersLayer*>(sdkScene->getSceneLayer(kMarkersLayerId));
        if (layer == nullptr) {
            ECS_LOG(ERROR) << "markers layer is nullptr";
            continue;
        }
        layer->setMarkers(shipPosition, m_markers);
    }
}

void MarkersModel::calculateMarkers(const QGeoCoordinate& ownShip)
{
    App* app = App::GetInstance();
    auto sdk = app != nullptr ? app->getSDKManager() : nullptr;
    if (sdk == nullptr) {
        ECS_LOG(ERROR) << "sdk is nullptr";
        return;
    }
    for (Marker& marker : m_markers) {
        double distance = 0.0;
        double bearing = 0.0;
        double reverse = 0.0;
        // Results go into locals and are copied only on success, so a marker whose computation
        // fails keeps its former values.
        if (sdk->inverseGeodesicA(ownShip.latitude(), ownShip.longitude(), marker.position.latitude(),
                                  marker.position.longitude(), distance, bearing, reverse)) {
            marker.distance = distance;
            marker.bearing = bearing;
            marker.reverseBearing = reverse;
        }
    }
    // With no markers the last row would be -1 and the announced range invalid.
    if (!m_markers.empty()) {
        emit dataChanged(index(0, 0), index(rowCount() - 1, kColumns - 1));
    }
}

void MarkersModel::createMarker(QGeoCoordinate position)
{
    if (m_markers.size() >= static_cast<size_t>(kMaxMarkers)) {
        return;
    }
    Marker marker;
    marker.index = 1;
    // Takes the lowest free number: with 1, 2 and 4 in use the new marker gets 3, so a deleted
    // marker's number is used again. The search ends at one past the list's size at the latest.
    while (std::any_of(m_markers.begin(), m_markers.end(), [&marker](const Marker& m) { return m.index == marker.index; })) {
        ++marker.index;
    }
    marker.position = position;
    auto database = markersDatabase();
    if (database == nullptr) {
        return;
    }
    if (!database->insertMarker(marker)) {
        ECS_LOG(ERROR) << "Inserting marker error";
        return;
    }
    // Sorting can put the new row anywhere, not just at the end, so the whole model is reset:
    // number 3 lands between 2 and 4.
    beginResetModel();
    m_markers.push_back(marker);
    std::sort(m_markers.begin(), m_markers.end(), [](const Marker& a, const Marker& b) { return a.index < b.index; });
    endResetModel();
    // Pushed after the reset: the recomputation announces changed rows, which must not fall
    // inside a reset.
    sendMarkersToSdk();
}

// Takes a row as the page shows it, whereas deleteMarker looks up the marker's own index; both end
// in deleteRow.
void MarkersModel::btnMarkerDeleteClicked(int row)
{
    if (row < 0 || row >= rowCount()) {
        ECS_LOG(ERROR) << "row is larger than markers size";
        return;
    }
    deleteRow(row);
}

void MarkersModel::deleteMarker(int index)
{
    const auto found =
        std::find_if(m_markers.begin(), m_markers.end(), [index](const Marker& m) { return m.index == index; });
    if (found == m_markers.end()) {
        return;
    }
    deleteRow(static_cast<int>(found - m_markers.begin()));
}

void MarkersModel::deleteRow(int row)
{
    // The row must already be checked against the list. The index is read before the erase because
    // the database knows the marker by that number, not by its row.
    const int markerIndex = m_markers.at(static_cast<size_t>(row)).index;
    auto database = markersDatabase();
    if (database == nullptr) {
        return;
    }
    if (!database->deleteMarker(markerIndex)) {
        ECS_LOG(ERROR) << "Deleting marker " << markerIndex << " error";
        return;
    }
    beginResetModel();
    m_markers.erase(m_markers.begin() + row);
    endResetModel();
    sendMarkersToSdk();
}

void MarkersModel::updateMarkerPosition(int index, QGeoCoordinate position)
{
    const auto found =
        std::find_if(m_markers.begin(), m_markers.end(), [index](const Marker& m) { return m.index == index; });
    if (found == m_markers.end()) {
        return;
    }
    // The list is changed before the database here, and a failed write is only logged, so the new
    // position stays in memory. Rows are recomputed, but nothing is sent to the scene layers.
    found->position = position;
    if (auto database = markersDatabase()) {
        if (!database->updateMarker(*found)) {
            ECS_LOG(ERROR) << "Updating marker " << index << " error";
        }
    }
    if (vessel::OwnShip* ship = ownShip()) {
        calculateMarkers(ship->position());
    } else {
        ECS_LOG(ERROR) << "ownship is nullptr";
    }
}

void MarkersModel::setMarkerLatitude(int row, QString latitude)
{
    setMarkerCoordinate(row, latitude, true);
}

void MarkersModel::setMarkerLongitude(int row, QString longitude)
{
    setMarkerCoordinate(row, longitude, false);
}

void MarkersModel::setMarkerCoordinate(int row, const QString& text, bool latitude)
{
    double value = 0.0;
    // Latitude is capped at 90 and negative for S, longitude at 180 and negative for W. Unreadable
    // text changes nothing.
    if (!parseCoordinate(text, latitude ? 90.0 : 180.0, latitude ? QChar('S') : QChar('W'), value)) {
        return;
    }
    if (row < 0 || row >= rowCount()) {
        return;
    }
    const Marker& current = m_markers.at(static_cast<size_t>(row));
    const double old = latitude ? current.position.latitude() : current.position.longitude();
    // The tolerance is relative, about one part in 10^12, so retyping the same value writes
    // nothing, while a change of a thousandth of a minute goes through.
    if (qFuzzyCompare(value, old)) {
        return;
    }
    // Edited on a copy, so a refused write leaves the row untouched. The other coordinate is
    // carried over.
    Marker changed = current;
    if (latitude) {
        changed.position.setLatitude(value);
    } else {
        changed.position.setLongitude(value);
    }
    auto database = markersDatabase();
    if (database == nullptr) {
        return;
    }
    if (!database->updateMarker(changed)) {
        ECS_LOG(ERROR) << "Updating marker " << changed.index << " error";
        return;
    }
    m_markers[static_cast<size_t>(row)] = changed;
    sendMarkersToSdk();
    // Without an own ship nothing is recomputed, yet the typed position shows.
    emit dataChanged(index(row, 0), index(row, kColumns - 1));
}

void MarkersModel::markerCenterMap(int row)
{
    if (row < 0 || row >= rowCount()) {
        ECS_LOG(ERROR) << "row is larger than markers size";
        return;
    }
    ISDKScene* sdkScene = mainSdkScene();
    if (sdkScene == nullptr) {
        return;
    }
    if (!sdkScene->setSceneCenter(m_markers.at(static_cast<size_t>(row)).position)) {
        ECS_LOG(ERROR) << "setGeoCentr error";
    }
}

void MarkersModel::placeMarkerInCenter()
{
    ISDKScene* sdkScene = mainSdkScene();
    if (sdkScene == nullptr) {
        return;
    }
    QGeoCoordinate centre;
    if (!sdkScene->getSceneCenter(centre)) {
        ECS_LOG(ERROR) << "failed to get coordinates";
        return;
    }
    // Goes through createMarker, so the marker limit and the numbering hold here too.
    createMarker(centre);
}

void MarkersModel::setBtnPlacePressed(bool pressed)
{
    // A repeated value emits nothing, so a page bound both ways does not loop.
    if (m_btnPlacePressed == pressed) {
        return;
    }
    m_btnPlacePressed = pressed;
    emit btnPlacePressedChanged(pressed);
}

void MarkersModel::setBtnReplacePressed(bool pressed)
{
    if (m_btnReplacePressed == pressed) {
        return;
    }
    m_btnReplacePressed = pressed;
    emit btnReplacePressedChanged(pressed);
}

} // namespace velmora::ecs::gui
