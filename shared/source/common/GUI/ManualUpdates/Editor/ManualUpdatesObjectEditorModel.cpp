/*
 * Keeps one manual-update object in m_masterObject and carries it between its class template, the
 * attribute and slave models, the chart's geometry-edit layer and the manual update manager.
 * Loading fills the object and its template, passes the attributes on and starts editing on the
 * chart. Changes from the point list alter the stored points and reach the layer through
 * updateGeometry, while points drawn on the chart come back through setGeometryPoints as long as
 * m_widgetActive is on. Saving collects the attributes, then creates or updates depending on
 * featureId. The chosen cell must be set before loading, because the cell display, the clamping
 * and the save path of a new object depend on it.
 */
#include "GUI/ManualUpdates/Editor/ManualUpdatesObjectEditorModel.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <new>
#include <set>
#include <tuple>

#include "Dev/Methods/SceneServices.h"
#include "GUI/GuiBase.h"
#include "GUI/ManualUpdates/Add/ManualUpdatesDictionaryModel.h"
#include "GUI/ManualUpdates/Editor/ManualUpdatesAttributesModel.h"
#include "GUI/ManualUpdates/Editor/ManualUpdatesSlavesEditorModel.h"
#include "GUI/SceneControls/VLMWindow.h"
#include "GUI/StateMachine/StateType.h"
#include "app/App.h"
#include "logger/Log.h"
#include "sdk/IChartCell.h"
#include "sdk/IManualUpdateManager.h"
#include "sdk/IScene.h"
#include "sdk/ISDKScene.h"
#include "sdk/ISdkManager.h"
#include "sdk/layers/ICellBoundaryLayer.h"
#include "sdk/layers/IGeometryEditLayer.h"
#include "utils/ecsUtils.h"

namespace velmora::ecs::gui {

// Compared with the dataset name of an object's cell in updateMasterObject, where a match sends
// the update to the user chart instead of to the manual updates. A changed value would send stored
// user chart objects down the other path.
const std::wstring ManualUpdatesObjectEditorModel::kUserChartDatasetName = L"mariner_objects";

namespace {

// The first five values are compared with the geometry type of an object or template; the last two
// are layer ids handed to getSceneLayer. They are separate number ranges and must not be mixed.
constexpr int kEditorGeometryPoint = 1;
constexpr int kEditorGeometryLine = 3;
constexpr int kEditorGeometryArea = 4;
constexpr int kEditorGeometryCircle = 18;
constexpr int kEditorGeometryPoint3D = 100;
constexpr int kEditorCellBoundaryLayer = 10;
constexpr int kEditorGeometryEditLayer = 11;

// Passes the manager's answer on, with `failedLine` logged when it refused.
bool answered(bool ok, const char* failedLine)
{
    if (!ok) {
        ECS_LOG(ERROR) << failedLine;
    }
    return ok;
}

// Fetched anew on each call and null while there is no App, so callers test the result. The shared
// pointer keeps the engine alive while the caller uses it.
std::shared_ptr<ISdkManager> editorChartEngine()
{
    App* app = App::GetInstance();
    return app != nullptr ? app->getSDKManager() : nullptr;
}

std::shared_ptr<IManualUpdateManager> editorManager()
{
    std::shared_ptr<ISdkManager> sdk = editorChartEngine();
    return sdk != nullptr ? sdk->getManualUpdateManager() : nullptr;
}

GuiBase* editorGuiRoot()
{
    return SceneServices::gui();
}

// Translates a geometry type into the edit layer's own mode number. Types without a case, both
// point types among them, share mode 0, so a new line-like or area-like type needs its own case
// here.
int editorModeFor(int geometryType)
{
    switch (geometryType) {
    case kEditorGeometryArea:
        return 3;
    case kEditorGeometryLine:
        return 1;
    case kEditorGeometryCircle:
        return 4;
    default:
        return 0;
    }
}

// An area is kept without its closing point; two equal points are a degenerate area, kept.
void dropAreaClosingPoint(std::vector<QGeoCoordinate>& points)
{
    // The points A, B, C, A become A, B, C. The size test comes first, so an empty list never
    // reaches front() or back().
    if (points.size() > 2 && points.back() == points.front()) {
        points.pop_back();
    }
}

// A point's place in the any-order comparison: its values read once, not at every comparison
// of the sort (the coordinate's getters are calls into the library), and no-number as the
// lowest value so that the order stays strict.
struct EditorPointKey {
    double latitude;
    double longitude;
    double altitude;
    // The point's position in the unsorted input, which leads from a sorted key back to the full
    // coordinate.
    size_t index;
};

// A point without an altitude therefore sorts before the same position at altitude 0. A raw NaN
// would compare false both ways and break the ordering that std::sort requires.
double editorOrderValue(double value)
{
    return std::isnan(value) ? -std::numeric_limits<double>::infinity() : value;
}

template <class Points>
std::vector<EditorPointKey> editorSortedKeys(const Points& points)
{
    std::vector<EditorPointKey> keys;
    keys.reserve(static_cast<size_t>(points.size()));
    size_t index = 0;
    for (const QGeoCoordinate& point : points) {
        keys.push_back({editorOrderValue(point.latitude()), editorOrderValue(point.longitude()),
                        editorOrderValue(point.altitude()), index++});
    }
    std::sort(keys.begin(), keys.end(), [](const EditorPointKey& a, const EditorPointKey& b) {
        return std::tie(a.latitude, a.longitude, a.altitude) < std::tie(b.latitude, b.longitude, b.altitude);
    });
    return keys;
}

// The comparison is exact, without a tolerance, and NaN counts as a change even against NaN, so an
// undefined radius is passed on every time rather than taken as already known.
bool radiusDiffers(double a, double b)
{
    return std::isnan(a) || std::isnan(b) || a != b;
}

} // namespace

ManualUpdatesObjectEditorModel::ManualUpdatesObjectEditorModel(QObject* parent)
    : QObject(parent)
{
    // Each model is a child of this object and is deleted with it. A pointer stays null when
    // creation is not allowed or the allocation fails, so every use tests it: loading fails
    // without the attributes model, whereas a missing slaves model only disables the slave
    // buttons.
    if (GuiBase::modelCreationAllowed("ManualUpdatesDictionaryModel")) {
        m_dictionaryModel = new (std::nothrow) ManualUpdatesDictionaryModel(this);
    }
    if (GuiBase::modelCreationAllowed("ManualUpdatesObjectAttributesModel")) {
        m_objectAttributesModel = new (std::nothrow) ManualUpdatesAttributesModel(this);
    }
    if (GuiBase::modelCreationAllowed("ManualUpdatesSlavesEditorModel")) {
        m_slavesEditorModel = new (std::nothrow) ManualUpdatesSlavesEditorModel(this);
    }
}

// Resets data only; the chart and m_widgetActive are left as they are. Call cancelGeometryEditing
// before this, since it needs m_selectedDataset to know which cell to hide.
void ManualUpdatesObjectEditorModel::clear()
{
    m_selectedDataset.reset();
    m_template = MU::MasterTemplateObject();
    m_masterObject = MU::MasterObject();
}

void ManualUpdatesObjectEditorModel::setSelectedDataset(IChartCellSP ds)
{
    m_selectedDataset = std::move(ds);
}

// Shared exit for loads that fail after the manager was found: with the flag off,
// setGeometryPoints ignores what the chart sends for the half-loaded object, and the page learns
// of the failure from the signal.
void ManualUpdatesObjectEditorModel::failLoad(const char* reason)
{
    ECS_LOG(ERROR) << reason;
    m_widgetActive = false;
    emit objectLoaded(false);
}

// Starts a new object from its class template. Default attributes are copied onto the object with
// their default values, while additional ones are only offered by the attributes model until they
// are added there. The first geometry type of the template becomes the starting type, so a
// template without any cannot be edited.
void ManualUpdatesObjectEditorModel::loadObjectTemplate(const QString& themeName, const QString& objectName)
{
    m_masterObject = MU::MasterObject();
    m_masterObject.themeName = themeName.toStdWString();
    m_masterObject.className = objectName.toStdWString();
    std::shared_ptr<IManualUpdateManager> manager = editorManager();
    if (manager == nullptr) {
        return;
    }
    MU::MasterTemplateObject fetched;
    if (!manager->getObjectTemplate(m_masterObject.themeName, m_masterObject.className, fetched)) {
        failLoad("failed to get object template");
        return;
    }
    // The template is replaced only after a successful lookup, so a refused request leaves the
    // previous one in place even though m_masterObject has already been reset.
    m_template = fetched;
    for (const MU::AttributeDescription& description : m_template.defaultAttributes) {
        MU::AttributeObject attribute;
        attribute.code = description.code;
        attribute.name = description.name;
        attribute.valueKind = description.valueKind;
        attribute.listed = description.listed;
        attribute.value = description.defaultValue;
        m_masterObject.attributes.push_back(attribute);
    }
    if (m_objectAttributesModel == nullptr) {
        failLoad("m_objectAttributesModel is nullptr");
        return;
    }
    std::vector<MU::AttributeDescription> descriptions = m_template.defaultAttributes;
    descriptions.insert(descriptions.end(), m_template.additionalAttributes.begin(), m_template.additionalAttributes.end());
    m_objectAttributesModel->setAttributesInfo(descriptions, m_masterObject.attributes);
    m_masterObject.geometry = MU::GeometryObject();
    if (m_template.geometryTypes.empty()) {
        failLoad("no options for geometry types");
        return;
    }
    m_masterObject.geometry.type = m_template.geometryTypes.front();
    if (!startGeometryEditing()) {
        failLoad("failed to start geometry editing");
        return;
    }
    // The setter is used rather than the field so that visibilityChanged reaches the page. The
    // widget becomes active only after the layer has been filled and the editing state started.
    setVisibility(true);
    m_widgetActive = true;
    emit objectLoaded(true);
}

// Opens a stored object. Its template is looked up by the object's code and only describes what
// may be edited; attributes, geometry and visibility come from the object itself.
void ManualUpdatesObjectEditorModel::setEditingObject(MU::MasterObject master)
{
    m_masterObject = std::move(master);
    std::shared_ptr<IManualUpdateManager> manager = editorManager();
    if (manager == nullptr) {
        return;
    }
    MU::MasterTemplateObject fetched;
    if (!manager->getObjectTemplateFor(static_cast<int64_t>(m_masterObject.code), fetched)) {
        failLoad("failed to get object template");
        return;
    }
    m_template = fetched;
    if (m_objectAttributesModel == nullptr) {
        failLoad("m_objectAttributesModel is nullptr");
        return;
    }
    std::vector<MU::AttributeDescription> descriptions = m_template.defaultAttributes;
    descriptions.insert(descriptions.end(), m_template.additionalAttributes.begin(), m_template.additionalAttributes.end());
    m_objectAttributesModel->setAttributesInfo(descriptions, m_masterObject.attributes);
    // Has to happen before startGeometryEditing, which hands these points to the layer; otherwise
    // the point list and the layer would both show the first corner twice.
    if (m_masterObject.geometry.type == kEditorGeometryArea) {
        dropAreaClosingPoint(m_masterObject.geometry.points);
    }
    if (!startGeometryEditing()) {
        failLoad("failed to start geometry editing");
        return;
    }
    // Writes the value the object already has, purely to send visibilityChanged for the newly
    // loaded object.
    setVisibility(m_masterObject.visible);
    m_widgetActive = true;
    emit objectLoaded(true);
}

bool ManualUpdatesObjectEditorModel::findEditTargets(EditTargets& targets) const
{
    GuiBase* gui = editorGuiRoot();
    if (gui == nullptr) {
        ECS_LOG(ERROR) << "gui nullptr";
        return false;
    }
    IScene* scene = gui->getScene(QStringLiteral("main"), 0);
    if (scene == nullptr) {
        ECS_LOG(ERROR) << "scene nullptr";
        return false;
    }
    targets.sdkScene = scene->getSDKScene();
    if (targets.sdkScene == nullptr) {
        ECS_LOG(ERROR) << "sdkScene nullptr";
        return false;
    }
    targets.editLayer = dynamic_cast<IGeometryEditLayer*>(targets.sdkScene->getSceneLayer(kEditorGeometryEditLayer));
    if (targets.editLayer == nullptr) {
        ECS_LOG(ERROR) << "editLayer nullptr";
        return false;
    }
    // This layer is optional: the pointer may be null although the method returns true, so callers
    // test it before use. The edit layer, in contrast, is guaranteed on success.
    targets.boundaryLayer = dynamic_cast<ICellBoundaryLayer*>(targets.sdkScene->getSceneLayer(kEditorCellBoundaryLayer));
    return true;
}

// Works on a copy, so the extra rim point never enters the stored geometry. A circle with no
// points yet, or with two, passes through unchanged, as does every other type. setGeometryPoints
// does the reverse and turns centre and rim back into a radius.
bool ManualUpdatesObjectEditorModel::layerPoints(const MU::GeometryObject& geometry,
                                                 std::vector<QGeoCoordinate>& points) const
{
    points = geometry.points;
    if (geometry.type != kEditorGeometryCircle || points.size() != 1) {
        return true;
    }
    std::shared_ptr<ISdkManager> sdk = editorChartEngine();
    double lat = 0.0;
    double lon = 0.0;
    if (sdk == nullptr ||
        !sdk->directGeodesicA(points.front().latitude(), points.front().longitude(), 0.0, geometry.radius, lat, lon)) {
        ECS_LOG(ERROR) << "failed to draw circle";
        return false;
    }
    points.emplace_back(lat, lon);
    return true;
}

// Puts m_masterObject's current geometry on the layer and enters the editing state. It reads only
// stored data, so setWidgetActive can call it again to resume after cancelGeometryEditing. The
// state is activated last, once the layer has its mode and points.
bool ManualUpdatesObjectEditorModel::startGeometryEditing()
{
    if (App::GetInstance() == nullptr || editorChartEngine() == nullptr) {
        return false;
    }
    GuiBase* gui = editorGuiRoot();
    if (gui == nullptr) {
        ECS_LOG(ERROR) << "gui nullptr";
        return false;
    }
    VLMWindow* window = gui->getWindow(0);
    if (window == nullptr) {
        ECS_LOG(ERROR) << "window is nullptr";
        return false;
    }
    EditTargets targets;
    if (!findEditTargets(targets)) {
        return false;
    }
    if (m_selectedDataset != nullptr && targets.boundaryLayer != nullptr) {
        targets.boundaryLayer->showCells({m_selectedDataset});
    }
    std::vector<QGeoCoordinate> points;
    if (!layerPoints(m_masterObject.geometry, points)) {
        return false;
    }
    targets.editLayer->setEditMode(editorModeFor(m_masterObject.geometry.type));
    targets.editLayer->setGeometryObject(points);
    window->activateState(static_cast<int>(EditGeometryStateType));
    return true;
}

// Sends a geometry to the layer without storing it. Clamping is done on a copy, so m_masterObject
// keeps the values that were entered even where the chart shows them moved to the cell's edge. The
// result of the clamping is ignored on purpose of having no cell: the points then go out
// unlimited.
bool ManualUpdatesObjectEditorModel::updateGeometry(const MU::GeometryObject& geometry)
{
    EditTargets targets;
    if (!findEditTargets(targets)) {
        return false;
    }
    if (App::GetInstance() == nullptr || editorChartEngine() == nullptr) {
        return false;
    }
    MU::GeometryObject fitted = geometry;
    fitPointsIntoBoundary(fitted);
    std::vector<QGeoCoordinate> points;
    if (!layerPoints(fitted, points)) {
        return false;
    }
    targets.editLayer->setEditMode(editorModeFor(fitted.type));
    targets.editLayer->setGeometryObject(points);
    return true;
}

// Moves each point that lies outside the chosen cell onto its nearest limit, latitude and
// longitude separately. Returns false with the geometry untouched when there is no cell or one of
// its four limits cannot be read.
bool ManualUpdatesObjectEditorModel::fitPointsIntoBoundary(MU::GeometryObject& geometry) const
{
    if (m_selectedDataset == nullptr) {
        return false;
    }
    QVariant south, west, north, east;
    if (!m_selectedDataset->getAttribute(41, south) || !m_selectedDataset->getAttribute(42, west) ||
        !m_selectedDataset->getAttribute(43, north) || !m_selectedDataset->getAttribute(44, east)) {
        return false;
    }
    const double s = south.toDouble();
    const double w = west.toDouble();
    const double n = north.toDouble();
    const double e = east.toDouble();
    // With limits 50 to 51 in latitude, 52 becomes 51 and 49 becomes 50, while 50.5 stays. A NaN
    // coordinate fails all four comparisons and is left as it is.
    for (QGeoCoordinate& point : geometry.points) {
        if (point.latitude() >= n) {
            point.setLatitude(n);
        }
        if (s >= point.latitude()) {
            point.setLatitude(s);
        }
        if (point.longitude() >= e) {
            point.setLongitude(e);
        }
        if (w >= point.longitude()) {
            point.setLongitude(w);
        }
    }
    return true;
}

// Takes the geometry off the chart but leaves m_masterObject alone, so the same object can be
// shown again later.
bool ManualUpdatesObjectEditorModel::cancelGeometryEditing()
{
    EditTargets targets;
    if (!findEditTargets(targets)) {
        return false;
    }
    targets.editLayer->clearGeometry();
    GuiBase* gui = editorGuiRoot();
    VLMWindow* window = gui != nullptr ? gui->getWindow(0) : nullptr;
    if (window == nullptr) {
        ECS_LOG(ERROR) << "stateMachine nullptr";
        return false;
    }
    if (targets.boundaryLayer != nullptr) {
        targets.boundaryLayer->hideCells({m_selectedDataset});
    }
    // Another state may have become current in the meantime; without this test that one would be
    // closed instead.
    if (window->getCurrentStateType() == EditGeometryStateType) {
        window->deactivateState();
    }
    return true;
}

// Takes over what was drawn on the chart. Input is dropped while no object is active, so late
// reports cannot alter an object that was saved or cancelled.
void ManualUpdatesObjectEditorModel::setGeometryPoints(const QList<QGeoCoordinate>& points)
{
    if (!m_widgetActive) {
        return;
    }
    const std::vector<QGeoCoordinate>& own = m_masterObject.geometry.points;
    // Both lists are sorted and compared pairwise, so stored A, B and given B, A count as the same
    // set. The stored order is then kept, and the page is only told the points again. The keys
    // merely pair the points up; equality is decided by the coordinate's own operator.
    if (static_cast<size_t>(points.size()) == own.size()) {
        const std::vector<EditorPointKey> given = editorSortedKeys(points);
        const std::vector<EditorPointKey> stored = editorSortedKeys(own);
        bool same = true;
        for (size_t i = 0; same && i < given.size(); ++i) {
            same = points.at(static_cast<int>(given[i].index)) == own[stored[i].index];
        }
        if (same) {
            emit pointsChanged(getGeoPoints());
            return;
        }
    }
    MU::GeometryObject geometry = m_masterObject.geometry;
    geometry.points.assign(points.begin(), points.end());
    // The layer draws a circle as centre and rim, but the object stores centre and radius. Two
    // points give the geodesic distance between them as radius, and a single point gives 0.
    // Without the engine the method returns early and the stored circle stays unchanged.
    if (geometry.type == kEditorGeometryCircle && !points.isEmpty()) {
        double distance = 0.0;
        if (points.size() >= 2) {
            std::shared_ptr<ISdkManager> sdk = editorChartEngine();
            if (sdk == nullptr) {
                return;
            }
            double azimuth = 0.0;
            sdk->inverseGeodesicA(points[0].latitude(), points[0].longitude(), points[1].latitude(),
                                  points[1].longitude(), distance, azimuth, azimuth);
        }
        geometry.points = {points.front()};
        geometry.radius = distance;
    }
    if (geometry.type == kEditorGeometryArea) {
        dropAreaClosingPoint(geometry.points);
    }
    setGeometryObject(geometry);
}

// Stores a geometry and tells the page, without touching the layer; updateGeometry is the
// counterpart that feeds the layer. The old radius is read before it is overwritten, because
// radiusChanged is sent only when the value differs.
void ManualUpdatesObjectEditorModel::setGeometryObject(const MU::GeometryObject& geometry)
{
    const double previousRadius = m_masterObject.geometry.radius;
    m_masterObject.geometry.type = geometry.type;
    m_masterObject.geometry.points = geometry.points;
    m_masterObject.geometry.radius = geometry.radius;
    m_masterObject.geometry.parameter = geometry.parameter;
    m_masterObject.geometry.depthPointIndex = geometry.depthPointIndex;
    if (m_masterObject.geometry.type == kEditorGeometryArea) {
        dropAreaClosingPoint(m_masterObject.geometry.points);
    }
    if (radiusDiffers(geometry.radius, previousRadius)) {
        emit radiusChanged(geometry.radius);
    }
    emit pointsChanged(getGeoPoints());
}

QList<int> ManualUpdatesObjectEditorModel::availableGeometryTypes() const
{
    QList<int> types;
    for (int32_t type : m_template.geometryTypes) {
        types << type;
    }
    return types;
}

QStringList ManualUpdatesObjectEditorModel::getGeoPoints() const
{
    // A chart edit event moves one point of many: the texts of the others are kept, since
    // formatting thousands of positions on every mouse move would stall the page.
    const std::vector<QGeoCoordinate>& points = m_masterObject.geometry.points;
    std::vector<PointText> texts;
    texts.reserve(points.size());
    QStringList list;
    list.reserve(static_cast<int>(points.size()));
    for (size_t i = 0; i < points.size(); ++i) {
        const double lat = points[i].latitude();
        const double lon = points[i].longitude();
        // Texts are matched by index and exact coordinates. Moving the second of three points
        // formats one text, but deleting the first shifts the others, so they are formatted again.
        // A NaN coordinate never equals itself and is formatted on every call.
        if (i < m_pointTexts.size() && m_pointTexts[i].latitude == lat && m_pointTexts[i].longitude == lon) {
            texts.push_back(m_pointTexts[i]);
        } else {
            texts.push_back({lat, lon, ecsUtils::latToStr(lat) + QLatin1Char(' ') + ecsUtils::lonToStr(lon)});
        }
        list << texts.back().text;
    }
    m_pointTexts = std::move(texts);
    return list;
}

// Reads the altitude of the point named by depthPointIndex and falls back to the first point when
// that index is negative or past the end. Without points the depth is 0; a point that has no
// altitude yields NaN.
double ManualUpdatesObjectEditorModel::getDepth() const
{
    const std::vector<QGeoCoordinate>& points = m_masterObject.geometry.points;
    if (points.empty()) {
        return 0.0;
    }
    const int index = m_masterObject.geometry.depthPointIndex;
    const QGeoCoordinate& point =
        (index < 0 || static_cast<size_t>(index) >= points.size()) ? points.front() : points[static_cast<size_t>(index)];
    return point.altitude();
}

void ManualUpdatesObjectEditorModel::checkoutGeometryType(int ind)
{
    m_masterObject.geometry.type = ind;
    // The layer gets a geometry of the new type without points, so its mode changes and drawing
    // starts from nothing.
    MU::GeometryObject empty;
    empty.type = ind;
    if (!updateGeometry(empty)) {
        ECS_LOG(ERROR) << "failed to set editable geometry type";
    }
}

void ManualUpdatesObjectEditorModel::updatePointCoords(int ind, double lat, double lon)
{
    std::vector<QGeoCoordinate>& points = m_masterObject.geometry.points;
    if (ind < 0 || static_cast<size_t>(ind) >= points.size()) {
        return;
    }
    points[static_cast<size_t>(ind)] = QGeoCoordinate(lat, lon);
    if (!updateGeometry(m_masterObject.geometry)) {
        ECS_LOG(ERROR) << "failed to set update geo point";
    }
}

void ManualUpdatesObjectEditorModel::updateRadius(double rad)
{
    // A page that answers radiusChanged by writing the same radius back stops here, which avoids a
    // needless redraw of the layer.
    if (!radiusDiffers(rad, m_masterObject.geometry.radius)) {
        return;
    }
    m_masterObject.geometry.radius = rad;
    if (!updateGeometry(m_masterObject.geometry)) {
        ECS_LOG(ERROR) << "failed to updateGeometry";
    }
}

void ManualUpdatesObjectEditorModel::updateDepth(double depth)
{
    std::vector<QGeoCoordinate>& points = m_masterObject.geometry.points;
    if (points.empty()) {
        return;
    }
    points.front().setAltitude(depth);
    if (!updateGeometry(m_masterObject.geometry)) {
        ECS_LOG(ERROR) << "failed to updateGeometry";
    }
}

void ManualUpdatesObjectEditorModel::deletePoint(int ind)
{
    std::vector<QGeoCoordinate>& points = m_masterObject.geometry.points;
    if (ind < 0 || static_cast<size_t>(ind) >= points.size()) {
        return;
    }
    // Later points move down by one: deleting index 1 of A, B, C leaves C at index 1. Indices
    // taken before pointsChanged are therefore out of date.
    points.erase(points.begin() + ind);
    emit pointsChanged(getGeoPoints());
    if (!updateGeometry(m_masterObject.geometry)) {
        ECS_LOG(ERROR) << "failed to set editable geometry type";
    }
}

void ManualUpdatesObjectEditorModel::moveCoords(int index, int targetIndex)
{
    std::vector<QGeoCoordinate>& points = m_masterObject.geometry.points;
    const int count = static_cast<int>(points.size());
    if (index < 0 || index >= count || targetIndex < 0 || targetIndex >= count) {
        return;
    }
    // The copy is needed because erase destroys the element. targetIndex is the final position:
    // moving index 0 to 2 in A, B, C, D gives B, C, D after the erase and B, C, A, D after the
    // insert. The last valid target equals the shortened size, which insert accepts as the end.
    const QGeoCoordinate moved = points[static_cast<size_t>(index)];
    points.erase(points.begin() + index);
    points.insert(points.begin() + targetIndex, moved);
    emit pointsChanged(getGeoPoints());
    if (!updateGeometry(m_masterObject.geometry)) {
        ECS_LOG(ERROR) << "failed to set update geo point";
    }
}

// Adds points according to the geometry type. Type 0 accepts nothing, and the single-position
// types take only the first given point, and only while they have none.
void ManualUpdatesObjectEditorModel::addCoords(const std::vector<QGeoCoordinate>& points)
{
    std::vector<QGeoCoordinate>& own = m_masterObject.geometry.points;
    switch (m_masterObject.geometry.type) {
    case 0:
        return;
    case kEditorGeometryPoint:
    case kEditorGeometryCircle:
    case kEditorGeometryPoint3D:
        if (!own.empty()) {
            return;
        }
        if (!points.empty()) {
            own.push_back(points.front());
        }
        break;
    case kEditorGeometryLine:
    case kEditorGeometryArea:
        // New points go in front of the stored ones in their given order: X, Y added to A, B gives
        // X, Y, A, B.
        own.insert(own.begin(), points.begin(), points.end());
        break;
    default:
        break;
    }
    emit pointsChanged(getGeoPoints());
    if (!updateGeometry(m_masterObject.geometry)) {
        ECS_LOG(ERROR) << "failed to set update geo point";
    }
}

// Follows the rules of addCoords, so it does nothing for a point or circle that already has its
// position. The chart shows the new point clamped: in a cell from 50 to 51 north and 10 to 11 east
// it is drawn at 50, 10 while 0, 0 is stored.
void ManualUpdatesObjectEditorModel::addEmptyCoord()
{
    addCoords({QGeoCoordinate(0.0, 0.0)});
}

void ManualUpdatesObjectEditorModel::centerOnPoint(int ind)
{
    const std::vector<QGeoCoordinate>& points = m_masterObject.geometry.points;
    if (ind < 0 || static_cast<size_t>(ind) >= points.size()) {
        return;
    }
    GuiBase* gui = editorGuiRoot();
    if (gui == nullptr) {
        ECS_LOG(ERROR) << "gui is nullptr";
        return;
    }
    IScene* scene = gui->getScene(QStringLiteral("main"), 0);
    if (scene == nullptr) {
        ECS_LOG(ERROR) << "main scene is nullptr";
        return;
    }
    ISDKScene* sdkScene = scene->getSDKScene();
    if (sdkScene == nullptr) {
        ECS_LOG(ERROR) << "sdk scene is nullptr";
        return;
    }
    const QGeoCoordinate& point = points[static_cast<size_t>(ind)];
    sdkScene->setSceneCenter(QGeoCoordinate(point.latitude(), point.longitude()));
}

// Must run before the object is handed to the manager, since edits live in the attributes model
// until then. Without that model the stored attributes stay as they are.
void ManualUpdatesObjectEditorModel::takeAttributes()
{
    if (m_objectAttributesModel == nullptr) {
        return;
    }
    std::set<int32_t> described;
    for (const auto* list : {&m_template.defaultAttributes, &m_template.additionalAttributes}) {
        for (const MU::AttributeDescription& description : *list) {
            described.insert(description.code);
        }
    }
    std::vector<MU::AttributeObject> attributes = m_objectAttributesModel->getAttributeValues();
    // With described codes 1 and 2, stored codes 1, 2 and 9, and an editor that returns only 1,
    // the result is 1 and 9. Code 2 was removed by the user and stays removed; 9 could not be seen
    // there and is kept.
    for (const MU::AttributeObject& stored : m_masterObject.attributes) {
        if (described.count(stored.code) == 0) {
            attributes.push_back(stored);
        }
    }
    m_masterObject.attributes = std::move(attributes);
}

// Creates a new object. The chosen cell, not the object's own, decides the kind: with one, it is
// written into the object and a manual update is made; without one, the object goes to the user
// chart.
bool ManualUpdatesObjectEditorModel::saveMasterObject()
{
    takeAttributes();
    std::shared_ptr<IManualUpdateManager> manager = App::GetInstance() != nullptr ? editorManager() : nullptr;
    if (manager == nullptr) {
        return false;
    }
    if (m_selectedDataset != nullptr) {
        m_masterObject.cell = m_selectedDataset;
        return answered(manager->createManualUpdate(m_masterObject), "failed to create manual update feature in sdk");
    }
    return answered(manager->createUserChartObject(m_masterObject), "failed to create user chart feature in sdk");
}

// Updates a stored object. Here the object's own cell decides the path through its dataset name,
// and m_selectedDataset plays no part. An object without a cell, or with a cell that gives no
// name, is refused.
bool ManualUpdatesObjectEditorModel::updateMasterObject()
{
    takeAttributes();
    std::shared_ptr<IManualUpdateManager> manager = App::GetInstance() != nullptr ? editorManager() : nullptr;
    if (manager == nullptr) {
        return false;
    }
    QString datasetName;
    if (m_masterObject.cell == nullptr || !m_masterObject.cell->getDatasetName(datasetName)) {
        return false;
    }
    if (datasetName.toStdWString() == kUserChartDatasetName) {
        return answered(manager->updateUserChartObject(m_masterObject), "failed to update user chart feature in sdk");
    }
    return answered(manager->updateManualUpdate(m_masterObject), "failed to update manual update feature in sdk");
}

bool ManualUpdatesObjectEditorModel::btnSaveClicked()
{
    bool saved = false;
    // A featureId of 0 marks an object that has not been stored yet.
    if (m_masterObject.featureId != 0) {
        saved = updateMasterObject();
        if (!saved) {
            ECS_LOG(ERROR) << "failed to update object";
        }
    } else {
        saved = saveMasterObject();
        if (!saved) {
            ECS_LOG(ERROR) << "failed to save object";
        }
    }
    // A refused object stays on the page, so its points from the chart still count.
    if (saved) {
        m_widgetActive = false;
    }
    return saved;
}

void ManualUpdatesObjectEditorModel::btnCancelClicked()
{
    cancelGeometryEditing();
    m_widgetActive = false;
}

// Merges both template lists into one for the slaves model and marks those from the single list,
// so the model can tell them apart. The mark is set on the template itself, and repeating it
// changes nothing.
void ManualUpdatesObjectEditorModel::btnSlavesClicked()
{
    if (m_slavesEditorModel == nullptr) {
        ECS_LOG(ERROR) << "slaves model is nullptr";
        return;
    }
    std::vector<MU::SlaveTemplateObject> templates = m_template.slaveTemplates;
    for (MU::SlaveTemplateObject& single : m_template.singleSlaveTemplates) {
        single.singleInstance = true;
        templates.push_back(single);
    }
    m_slavesEditorModel->setSlavesInfo(templates, m_masterObject.slaves);
}

// Takes the slaves back into m_masterObject only; they reach the manager with the next
// btnSaveClicked.
void ManualUpdatesObjectEditorModel::btnSaveSlavesClicked()
{
    if (m_slavesEditorModel == nullptr) {
        ECS_LOG(ERROR) << "slaves model is nullptr";
        return;
    }
    // Slaves of a class the template does not offer were never shown; they stay on the object.
    std::set<std::wstring> offered;
    for (const auto* list : {&m_template.slaveTemplates, &m_template.singleSlaveTemplates}) {
        for (const MU::SlaveTemplateObject& slaveTemplate : *list) {
            offered.insert(slaveTemplate.className);
        }
    }
    std::vector<MU::SlaveObject> slaves = m_slavesEditorModel->getSlavesInfo();
    // A stored slave of an offered class that is missing from the model's answer was removed
    // there, so it is not added back.
    for (const MU::SlaveObject& stored : m_masterObject.slaves) {
        if (offered.count(stored.className) == 0) {
            slaves.push_back(stored);
        }
    }
    m_masterObject.slaves = std::move(slaves);
}

// Suspends or resumes editing of the same object: the stored geometry outlives the cancel and is
// drawn again on resuming. The flag follows the request even when resuming fails, which is only
// logged.
void ManualUpdatesObjectEditorModel::setWidgetActive(bool act)
{
    if (!act) {
        cancelGeometryEditing();
    } else if (!startGeometryEditing()) {
        ECS_LOG(ERROR) << "failed to resume editing geometry";
    }
    m_widgetActive = act;
}

void ManualUpdatesObjectEditorModel::setVisibility(bool visibility)
{
    m_masterObject.visible = visibility;
    emit visibilityChanged(visibility);
}

} // namespace velmora::ecs::gui
