#pragma once

#include <QGeoCoordinate>
#include <QObject>

#include <limits>
#include <memory>
#include <vector>

#include <polyclipping/clipper.hpp>

#include "sdk/IVoyageParameters.h"

class IChartObject;
class ISdkManager;
struct GroundingCheckParameters;
struct Route;

namespace velmora::ecs {
namespace vessel {
class OwnShip;
}
namespace gui {

// The grounding-check strip: the heading scale round the course of the last check, the guard
// zone, the hazards found in it (start and sweep relative to the check course, and whether they
// lie in the manoeuvre zone), the course to steer of the active voyage and the coming turn.
// GUI thread: the finished signal of the check job arrives queued.
class GroundCheckWidgetModel : public QObject {
    Q_OBJECT
    Q_PROPERTY(double scanZoneAngle READ scanZoneAngle WRITE setScanZoneAngle NOTIFY scanZoneAngleChanged)
    Q_PROPERTY(double cts READ cts WRITE setCts NOTIFY ctsChanged)
    Q_PROPERTY(bool isVoyaging READ isVoyaging WRITE setIsVoyaging NOTIFY isVoyagingChanged)
    Q_PROPERTY(double ctsRelativeHdg READ ctsRelativeHdg WRITE setCtsRelativeHdg NOTIFY ctsRelativeHdgChanged)
    Q_PROPERTY(bool isTurning READ isTurning WRITE setIsTurning NOTIFY isTurningChanged)
    Q_PROPERTY(double widgetScanAngle READ widgetScanAngle WRITE setWidgetScanAngle NOTIFY widgetScanAngleChanged)
    Q_PROPERTY(double currentCourse READ currentCourse WRITE setCurrentCourse NOTIFY currentCourseChanged)
public:
    struct Hazard {
        double startAngle = 0.0; // degrees from the check course, negative to port
        double sweep = 0.0;      // degrees; 0 for a point
        bool inManeurZone = false;
    };

    explicit GroundCheckWidgetModel(QObject* parent = nullptr);
    ~GroundCheckWidgetModel() override;

    void initialize();

    double scanZoneAngle() const { return m_scanZoneAngle; }
    double cts() const { return m_cts; }
    bool isVoyaging() const { return m_isVoyaging; }
    double ctsRelativeHdg() const { return m_ctsRelativeHdg; }
    bool isTurning() const { return m_isTurning; }
    double widgetScanAngle() const { return m_widgetScanAngle; }
    double currentCourse() const { return m_currentCourse; }
    // For the painter; changed only on the GUI thread.
    std::vector<Hazard>& hazards() { return m_hazards; }

    Q_INVOKABLE int catzoc() const;

    // The guard-zone fan from the own ship at the check's reach, as an integer path.
    bool createSectorPaths(const QGeoCoordinate& position, const std::shared_ptr<GroundingCheckParameters>& parameters,
                           double angle, ClipperLib::Paths& paths) const;
    bool createHazardsFromObjects(const QGeoCoordinate& position,
                                  const std::shared_ptr<GroundingCheckParameters>& parameters,
                                  const std::vector<std::shared_ptr<IChartObject>>& objects,
                                  const std::vector<std::shared_ptr<IChartObject>>& zoneObjects,
                                  std::vector<Hazard>& hazards) const;

public slots:
    void setScanZoneAngle(double value);
    void setCts(double value);
    void setIsVoyaging(bool value);
    void setCtsRelativeHdg(double value);
    void setIsTurning(bool value);
    void setWidgetScanAngle(double value);
    void setCurrentCourse(double value);
    void onVoyageActivatedChanged(bool active);
    void onVoyageParametersChanged(IVoyageParametersSP parameters);
    void onGroundingCheckFinished();

signals:
    void scanZoneAngleChanged(double value);
    void ctsChanged(double value);
    void isVoyagingChanged(bool value);
    void ctsRelativeHdgChanged(double value);
    void isTurningChanged(bool value);
    void widgetScanAngleChanged(double value);
    void currentCourseChanged(double value);
    void prepareToTurn();
    void newHazards();

private:
    void setWidgetAngleFrom(double angle);

    double m_scanZoneAngle = 0.0;
    double m_cts = std::numeric_limits<double>::quiet_NaN();
    bool m_isVoyaging = false;
    double m_ctsRelativeHdg = 0.0;
    bool m_isTurning = false;
    double m_widgetScanAngle = 180.0;
    std::shared_ptr<::Route> m_voyage;
    double m_currentCourse = std::numeric_limits<double>::quiet_NaN();
    std::vector<Hazard> m_hazards;
    vessel::OwnShip* m_ownShip = nullptr;
    std::weak_ptr<ISdkManager> m_sdk;
};

} // namespace gui
} // namespace velmora::ecs
