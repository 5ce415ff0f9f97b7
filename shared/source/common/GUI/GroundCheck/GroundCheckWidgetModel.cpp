/*
 * Turns the results of each finished grounding check into hazards, held as angular spans relative
 * to the ship's course, and keeps the angles and voyage state that go with them. Once initialize
 * has made the connections, a finished check stores its course, builds a sector ahead of the own
 * ship and cuts the found chart objects to it. Each remaining piece becomes a start angle, a width
 * and a flag for the manoeuvre zone. Voyage updates supply the course to steer, which is compared
 * with the course stored by the latest check, so the two signal paths meet in m_currentCourse. The
 * setters emit only on a real change.
 */
#include "GUI/GroundCheck/GroundCheckWidgetModel.h"

#include <algorithm>
#include <cmath>

#include "Clients/IVoyageProcessorClient.h"
#include "GroundingCheck/ChartObjectPaths.h"
#include "GroundingCheck/GroundingCheck.h"
#include "Settings/GroundingCheckSettings.h"
#include "Settings/Settings.h"
#include "Vessel/OwnShip.h"
#include "app/App.h"
#include "logger/Log.h"
#include "routes/RouteRecords.h"
#include "sdk/IChartObject.h"
#include "sdk/IGroundCheckManager.h"
#include "sdk/ISdkManager.h"
#include "utils/GeoPolygonClipper.h"
#include "utils/PolygonCoverIndex.h"
#include "utils/ecsUtils.h"

namespace velmora::ecs::gui {

using utils::GeoPolygonClipper;
using GCS = settings::GroundingCheckSettings;

namespace {

// This and the next two constants are the parameter ids that onVoyageParametersChanged asks for;
// the incoming values are matched by these numbers alone.
constexpr int kTimeToWaypoint = 13;
constexpr int kTurning = 17;
constexpr int kNextLegCourse = 29;
// One minute: prepareToTurn is emitted while the time read under kTimeToWaypoint is below this.
constexpr int kTurnAnnouncementMs = 60000;
// Objects with this class code yield no hazards, except when their path is a single vertex,
// because that case is handled before the class is looked at.
constexpr int kDepthContourClass = 43;
// Vertices this close to the own ship have no meaningful bearing from it.
constexpr double kApexMetres = 1.0;

// Relative comparison: values count as equal when their difference is at most a 1e-12 part of the
// smaller magnitude. Two zeros are equal, but zero differs from any non-zero value. The test is a
// negated "<=" so that NaN on either side counts as different; a setter given NaN twice therefore
// emits twice.
bool differs(double stored, double value)
{
    return !(std::abs(stored - value) * 1000000000000.0 <= std::min(std::abs(stored), std::abs(value)));
}

} // namespace

GroundCheckWidgetModel::GroundCheckWidgetModel(QObject* parent) : QObject(parent) {}

GroundCheckWidgetModel::~GroundCheckWidgetModel() = default;

// Call this once: the connections are not unique, so a second call would make every finished check
// run the slot twice. A missing grounding check or missing settings end the set-up early, whereas
// a missing ship or SDK is only logged, since onGroundingCheckFinished tests for both before using
// them.
void GroundCheckWidgetModel::initialize()
{
    App* app = App::GetInstance();
    GroundingCheckBase* check = app->groundingCheck();
    if (check == nullptr) {
        ECS_LOG(ERROR) << "grounding check is nullptr";
        return;
    }
    connect(check, &GroundingCheckBase::groundingCheckFinished, this, &GroundCheckWidgetModel::onGroundingCheckFinished);
    settings::Settings* root = app->GetSettings();
    if (root == nullptr) {
        ECS_LOG(ERROR) << "settings is nullptr";
        return;
    }
    GCS* gcSettings = root->groundingCheckSettings();
    if (gcSettings == nullptr) {
        ECS_LOG(ERROR) << "alerts settings is nullptr";
        return;
    }
    // The voyage processor's two signals are connected to the voyage slots by its owner.
    setScanZoneAngle(gcSettings->getSetting(GCS::GUARD_ZONE_ANGLE).toDouble());
    // The signal reports later changes only, which is why the current angle is read just before.
    // Passing this as the context object ends the connection when the model is destroyed.
    connect(gcSettings, &GCS::settingChanged, this, [this](GCS::E_GroundingCheckSettings key, QVariant value) {
        if (key == GCS::GUARD_ZONE_ANGLE) {
            setScanZoneAngle(value.toDouble());
        }
    });
    m_ownShip = app->GetOwnShip();
    if (m_ownShip == nullptr) {
        ECS_LOG(ERROR) << "ownship is nullptr";
    }
    auto sdk = app->getSDKManager();
    if (!sdk) {
        ECS_LOG(ERROR) << "sdk is nullptr";
    }
    // Kept as a weak reference, so the model does not prolong the SDK manager's life; users must
    // lock it or test whether it has expired.
    m_sdk = sdk;
}

// Adds a quarter to the angle as a border and keeps the result between 120 and 180 degrees. For
// example 100 gives 125, 60 gives 75 and is raised to 120, and 150 gives 187.5 and is cut to 180.
void GroundCheckWidgetModel::setWidgetAngleFrom(double angle)
{
    setWidgetScanAngle(std::clamp(1.25 * angle, 120.0, 180.0));
}

void GroundCheckWidgetModel::setScanZoneAngle(double value)
{
    if (!differs(m_scanZoneAngle, value)) {
        return;
    }
    m_scanZoneAngle = value;
    emit scanZoneAngleChanged(value);
    setWidgetAngleFrom(2.0 * value);
}

void GroundCheckWidgetModel::setCts(double value)
{
    if (!differs(m_cts, value)) {
        return;
    }
    m_cts = value;
    emit ctsChanged(value);
}

void GroundCheckWidgetModel::setIsVoyaging(bool value)
{
    if (m_isVoyaging == value) {
        return;
    }
    m_isVoyaging = value;
    emit isVoyagingChanged(value);
}

void GroundCheckWidgetModel::setCtsRelativeHdg(double value)
{
    if (!differs(m_ctsRelativeHdg, value)) {
        return;
    }
    m_ctsRelativeHdg = value;
    emit ctsRelativeHdgChanged(value);
    setWidgetAngleFrom(m_scanZoneAngle);
}

void GroundCheckWidgetModel::setIsTurning(bool value)
{
    if (m_isTurning == value) {
        return;
    }
    m_isTurning = value;
    emit isTurningChanged(value);
}

void GroundCheckWidgetModel::setWidgetScanAngle(double value)
{
    if (!differs(m_widgetScanAngle, value)) {
        return;
    }
    m_widgetScanAngle = value;
    emit widgetScanAngleChanged(value);
}

void GroundCheckWidgetModel::setCurrentCourse(double value)
{
    if (!differs(m_currentCourse, value)) {
        return;
    }
    m_currentCourse = value;
    emit currentCourseChanged(value);
}

// m_voyage acts as the gate for onVoyageParametersChanged: after deactivation it is empty, so late
// parameters cannot overwrite the NaN that marks both course values as unknown. If no client
// exists on activation, the voyage counts as active but its parameters are ignored.
void GroundCheckWidgetModel::onVoyageActivatedChanged(bool active)
{
    setIsVoyaging(active);
    if (active) {
        IVoyageProcessorClient* client = App::GetInstance()->voyageProcessorClient();
        m_voyage = client != nullptr ? client->getVoyage() : nullptr;
    } else {
        setCtsRelativeHdg(std::numeric_limits<double>::quiet_NaN());
        setCts(std::numeric_limits<double>::quiet_NaN());
        m_voyage.reset();
    }
}

// Each parameter is optional and handled on its own, so an update that carries only some of them
// leaves the other properties as they were.
void GroundCheckWidgetModel::onVoyageParametersChanged(IVoyageParametersSP parameters)
{
    if (!parameters || !m_voyage) {
        return;
    }
    QVariant value;
    if (parameters->getParameter(kTimeToWaypoint, value) && value.canConvert<int>()) {
        bool ok = false;
        int ms = value.toInt(&ok);
        if (!ok) {
            ms = 0;
        }
        // There is no memory of an earlier announcement, so the signal repeats with every update
        // below the limit.
        if (ms < kTurnAnnouncementMs) {
            emit prepareToTurn();
        }
    }
    if (parameters->getParameter(kTurning, value) && value.canConvert<bool>()) {
        setIsTurning(value.toBool());
    }
    if (parameters->getParameter(kNextLegCourse, value) && value.canConvert<double>()) {
        bool ok = false;
        double course = value.toDouble(&ok);
        if (!ok) {
            course = 0.0;
        }
        // Brings a negative course into the compass range, for example -10 becomes 350.
        if (course < 0.0) {
            course = 360.0 - std::abs(course);
        }
        setCts(course);
        // The difference is taken from the course of the latest grounding check and wrapped to the
        // shorter way round: a next course of 10 with a current course of 350 gives 20, not -340.
        // It is computed here only, so a new current course shows up in it with the next voyage
        // update.
        setCtsRelativeHdg(ecsUtils::normalizeAngle180(course - m_currentCourse));
    }
}

// Without parameters the course becomes unknown and the hazards of the previous check stay. The
// course is stored before the objects are asked for, so it is updated even when the check has no
// results.
void GroundCheckWidgetModel::onGroundingCheckFinished()
{
    GroundingCheckBase* base = App::GetInstance()->groundingCheck();
    if (base == nullptr || m_sdk.expired() || m_ownShip == nullptr) {
        return;
    }
    std::shared_ptr<GroundingCheckParameters> parameters;
    std::shared_ptr<IGroundingCheckResults> results;
    base->getLastGroundingCheckResults(parameters, results);
    auto* check = dynamic_cast<GroundingCheck*>(base);
    if (check == nullptr) {
        ECS_LOG(ERROR) << "grounding check is nullptr";
        return;
    }
    if (!parameters) {
        setCurrentCourse(std::numeric_limits<double>::quiet_NaN());
        return;
    }
    setCurrentCourse(parameters->course);
    std::vector<std::shared_ptr<IChartObject>> objects;
    if (!results || !results->getObjects(objects)) {
        return;
    }
    m_hazards.clear();
    // Only a starting size: an object may be skipped, or be cut into several pieces that each
    // become a hazard.
    m_hazards.reserve(objects.size());
    // Success includes an empty list, so newHazards also announces that nothing is left in the
    // sector.
    if (createHazardsFromObjects(m_ownShip->position(), parameters, objects, check->maneurZoneObjects(), m_hazards)) {
        emit newHazards();
    }
}

// Falls back to 6 both when there is no grounding check and when it is not a GroundingCheck, so
// callers always get a number.
int GroundCheckWidgetModel::catzoc() const
{
    GroundingCheckBase* base = App::GetInstance()->groundingCheck();
    if (base == nullptr) {
        return 6;
    }
    auto* check = dynamic_cast<GroundingCheck*>(base);
    if (check == nullptr) {
        ECS_LOG(ERROR) << "grounding check is nullptr";
        return 6;
    }
    return check->catzoc();
}

// Appends one closed fan: the ship, an arc at the check's distance, and the ship again. The apex
// is the own ship's position; the coordinate argument is unnamed and unused. Returns false with
// paths untouched when the angle or distance is zero, or when the ship, the SDK or a valid
// position is missing.
bool GroundCheckWidgetModel::createSectorPaths(const QGeoCoordinate&,
                                               const std::shared_ptr<GroundingCheckParameters>& parameters,
                                               double angle, ClipperLib::Paths& paths) const
{
    if (!parameters || angle == 0.0 || parameters->distance == 0.0 || m_ownShip == nullptr) {
        return false;
    }
    auto sdk = m_sdk.lock();
    const QGeoCoordinate p = m_ownShip->position();
    if (!sdk || !p.isValid()) {
        return false;
    }
    // The angle is the full opening, half on each side of the course: course 10 and angle 60 give
    // edges at 340 and 40 degrees.
    const double from = ecsUtils::normalizeAngle(parameters->course - angle / 2.0);
    const double to = ecsUtils::normalizeAngle(angle / 2.0 + parameters->course);
    std::vector<QGeoCoordinate> outline{p};
    const auto add = [&](double azimuth) {
        double lat = 0.0, lon = 0.0;
        if (sdk->directGeodesicA(p.latitude(), p.longitude(), azimuth, parameters->distance, lat, lon)) {
            outline.emplace_back(lat, lon);
        }
    };
    // Arc points are one degree apart from the left edge, and the right edge is added separately
    // so that it is exact. With an angle of 2.5 the limit is 25, so k runs over 0, 1 and 2, and
    // the last point follows at 2.5 degrees.
    const double limit = std::trunc(10.0 * angle);
    for (int k = 0; 10.0 * k < limit; ++k) {
        add(ecsUtils::normalizeAngle(from + k));
    }
    add(to);
    outline.push_back(p);
    paths.push_back(GeoPolygonClipper::toPath(outline, p.longitude()));
    return true;
}

// Appends to hazards without clearing it, which is left to the caller. The position argument is
// only checked for validity; all bearings are measured from the own ship's position. Returns false
// when no sector can be built, and true otherwise, even if no object produced a hazard.
bool GroundCheckWidgetModel::createHazardsFromObjects(const QGeoCoordinate& position,
                                                      const std::shared_ptr<GroundingCheckParameters>& parameters,
                                                      const std::vector<std::shared_ptr<IChartObject>>& objects,
                                                      const std::vector<std::shared_ptr<IChartObject>>& zoneObjects,
                                                      std::vector<Hazard>& hazards) const
{
    if (!parameters || !position.isValid()) {
        ECS_LOG(ERROR) << "query parameters is nullptr";
        return false;
    }
    ClipperLib::Paths sector;
    if (!createSectorPaths(position, parameters, m_scanZoneAngle, sector) || sector.empty()) {
        return false;
    }
    // The pointer can be used here because createSectorPaths has already failed for a null ship.
    const QGeoCoordinate apex = m_ownShip->position();
    const double reference = apex.longitude();
    const double course = parameters->course;
    const double s = m_scanZoneAngle;
    const bool sectorConvex = std::abs(m_scanZoneAngle) <= 180.0;
    // Bearings on the local plane round the own ship: within the strip's reach of a few miles
    // they differ from the great-circle azimuth by far less than a pixel, at a fraction of the cost.
    const double metresPerDegree = 1852.0 * 60.0;
    // Degrees of longitude shrink with latitude: at 60 degrees one spans about 55560 m instead of
    // 111120 m.
    const double lonScale = std::cos(apex.latitude() * M_PI / 180.0);
    const auto offset = [&](double lat, double lon, double& east, double& north) {
        // The wrap keeps the offset short across the 180 degree meridian: from 179.9 to -179.9 the
        // raw difference is -359.8, which becomes 0.2.
        east = ecsUtils::normalizeAngle180(lon - apex.longitude()) * lonScale * metresPerDegree;
        north = (lat - apex.latitude()) * metresPerDegree;
    };
    const auto relativeTo = [&](double east, double north) {
        double azimuth = std::atan2(east, north) * 180.0 / M_PI;
        if (azimuth < 0.0) {
            azimuth += 360.0;
        }
        return ecsUtils::normalizeAngle180(azimuth - course);
    };
    // The bearing from the course, clockwise, as a "diamond" angle: from -2 astern to port,
    // through 0 ahead, to 2 astern to starboard. It grows with the bearing and needs no atan2.
    const double sinCourse = std::sin(course * M_PI / 180.0);
    const double cosCourse = std::cos(course * M_PI / 180.0);
    const auto cheapRelativeAngle = [&](double east, double north) {
        // Rotates the offset into the ship's frame, with one axis along the course and the other
        // to starboard.
        const double ahead = east * sinCourse + north * cosCourse;
        const double starboard = east * cosCourse - north * sinCourse;
        const double sum = std::abs(ahead) + std::abs(starboard);
        if (sum == 0.0) {
            return 0.0;
        }
        // Lies between -1 and 1 and covers the half ahead; the half astern is folded on beyond it.
        // Equal parts ahead and to starboard give 0.5, equal parts astern and to starboard give 2
        // - 0.5 = 1.5, and the mirror case to port gives -1.5.
        const double along = starboard / sum;
        if (ahead >= 0.0) {
            return along;
        }
        return starboard >= 0.0 ? 2.0 - along : -2.0 - along;
    };
    const auto relative = [&](const QGeoCoordinate& point) {
        double east = 0.0, north = 0.0;
        offset(point.latitude(), point.longitude(), east, north);
        return relativeTo(east, north);
    };
    // The check job's converted vertices of the same objects, where it has them.
    std::shared_ptr<const ChartObjectPaths> converted;
    // The shared pointer keeps the table alive for the whole loop, even if the check replaces its
    // own meanwhile.
    if (auto* check = dynamic_cast<GroundingCheck*>(App::GetInstance()->groundingCheck())) {
        converted = check->objectPaths();
    }
    static const ChartObjectPaths none;
    const ChartObjectPaths& table = converted ? *converted : none;
    GeoPolygonClipper::Path scratch;
    // Built once from the sector and reused for every object, both for the point tests and for the
    // intersection tests.
    const utils::PolygonCoverIndex fan(sector.front());
    for (const auto& object : objects) {
        if (!object) {
            continue;
        }
        // Matched with isSameObject rather than by pointer, so separate instances of one chart
        // object are still recognised.
        const bool inZone = std::any_of(zoneObjects.begin(), zoneObjects.end(), [&object](const auto& zone) {
            return zone && zone->isSameObject(object);
        });
        const GeoPolygonClipper::Path* found = table.pathOf(object, reference, scratch);
        if (found == nullptr) {
            continue;
        }
        const GeoPolygonClipper::Path& path = *found;
        // A single vertex has no extent, so it becomes a hazard of width 0, with its bearing taken
        // from the object's own coordinates instead of the integer path.
        if (path.size() == 1) {
            if (fan.covers(path.front())) {
                std::vector<QGeoCoordinate> points;
                if (object->getPoints(points) && !points.empty()) {
                    hazards.push_back({relative(points.front()), 0.0, inZone});
                }
            }
            continue;
        }
        int classCode = -1;
        if (object->getClassCode(classCode) && classCode == kDepthContourClass) {
            continue;
        }
        const bool open = object->getGeometryKind() == 2;
        // Rejects objects outside the sector before the clipping below, which has to build new
        // paths.
        if (!GeoPolygonClipper::intersects(path, open, sector.front(), fan)) {
            continue;
        }
        // The fan is convex up to a half circle: an object with every vertex in it lies wholly
        // inside and is its own piece.
        const bool inside = sectorConvex
            && std::all_of(path.begin(), path.end(), [&fan](const auto& vertex) { return fan.covers(vertex); });
        const auto addPiece = [&](const GeoPolygonClipper::Path& piece) {
            // The piece spans from its leftmost to its rightmost vertex. Bearings cost an atan2
            // each, so a vertex is ordered first by a cheap angle that grows with the bearing;
            // only a vertex that may be beyond the extremes found so far gets its bearing, and the
            // margin keeps the result the exact bearings' minimum and maximum. The clamp to the
            // sector keeps their order, so it is applied to the two alone.
            constexpr double kMargin = 1e-9;
            bool first = true;
            double minimum = 0.0, maximum = 0.0;
            double cheapMinimum = 0.0, cheapMaximum = 0.0;
            for (const auto& vertex : piece) {
                double east = 0.0, north = 0.0;
                // Path vertices hold integer coordinates with latitude in Y and longitude in X, so
                // they are turned back into degrees first.
                offset(ecsUtils::geoIntToDegrees(static_cast<int>(vertex.Y)),
                       ecsUtils::geoIntToDegrees(static_cast<int>(vertex.X)), east, north);
                // The exact distance only where it may be short: far vertices are most of them.
                if (east * east + north * north < 4.0 * kApexMetres * kApexMetres
                    && std::hypot(east, north) < kApexMetres) {
                    continue; // the sector's apex inside an object that covers the ship
                }
                const double cheap = cheapRelativeAngle(east, north);
                // Strictly between the two extremes, a vertex can change neither. With extremes at
                // -0.2 and 0.3, one at 0.1 is skipped, while one at 0.4 goes on to the exact
                // bearing.
                if (!first && cheap > cheapMinimum + kMargin && cheap < cheapMaximum - kMargin) {
                    continue;
                }
                const double r = relativeTo(east, north);
                if (first) {
                    minimum = maximum = r;
                    cheapMinimum = cheapMaximum = cheap;
                    first = false;
                    continue;
                }
                // Each cheap extreme moves only together with its exact one, so both describe the
                // same vertex and the skip test above stays valid.
                if (r < minimum) {
                    minimum = r;
                    cheapMinimum = cheap;
                }
                if (r > maximum) {
                    maximum = r;
                    cheapMaximum = cheap;
                }
            }
            // Still true when the piece was empty or all its vertices lay within a metre of the
            // ship; such a piece has no usable bearing and adds nothing.
            if (!first) {
                minimum = std::clamp(minimum, -s, s);
                maximum = std::clamp(maximum, -s, s);
                // Stored as start and width, not as two ends: -20 to 35 becomes -20 and 55.
                hazards.push_back({minimum, maximum - minimum, inZone});
            }
        };
        if (inside) {
            addPiece(path);
        } else {
            // Clipping may split one object into several pieces; each gets its own span, so the
            // gaps between them stay free.
            for (const auto& piece : GeoPolygonClipper::intersection(path, open, sector.front())) {
                addPiece(piece);
            }
        }
    }
    return true;
}

} // namespace velmora::ecs::gui
