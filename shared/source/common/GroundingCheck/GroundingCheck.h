#pragma once

#include <QGeoCoordinate>
#include <QHash>
#include <QVariant>

#include <atomic>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

#include "GroundingCheck/GroundingCheckBase.h"
#include "Settings/GroundingCheckSettings.h"
#include "routes/RouteRecords.h"
#include "utils/PoolTasks.h"

class IChartObject;
class IGroundingCheckGeometryLayer;

namespace velmora::bam {
class IAlertKey;
class IAlertsManager;
} // namespace velmora::bam

namespace velmora::ecs {

class ChartObjectPaths;

// The look-ahead grounding check. On every position fix a job on the global thread pool builds
// the check area ahead of the ship, asks the chart engine for the hazards in it for the UKC
// manager's safety values, raises or rectifies "Navigational hazard", "Cross fasety contour"
// and "Special area" for the objects in the alert area in front of the hull, draws its geometry
// on the main scene and keeps the result for the panel and the alert hazard list.
//
// At most one job runs and one waits: fixes that come while a job runs are folded into the one
// waiting, which reads the newest own-ship state when it starts. A job works on a copy of the
// settings taken when it starts; the settings slots and the list getters run on the GUI thread
// and only take short locks.
class GroundingCheck : public GroundingCheckBase {
    Q_OBJECT
public:
    using ObjectList = std::vector<std::shared_ptr<IChartObject>>;
    // Feature class -> attribute -> accepted values; an empty attribute map accepts the class.
    using HazardTable = std::map<int, std::map<int, std::vector<unsigned>>>;

    static constexpr int kNavigationalHazardWarningId = 3035;
    static constexpr int kNavigationalHazardCautionId = 3036;
    static constexpr int kSafetyContourId = 3031;
    static constexpr int kSpecialAreaId = 3035;

    // The settings a job works with.
    struct Settings {
        bool drawAlertBeams = false;
        bool drawSector = false;
        bool drawCheckZone = true;
        double guardZoneAngle = 0.0;     // degrees, full opening
        bool distanceByLength = true;
        double distanceLength = 0.0;     // NM
        double distanceTime = 0.0;       // minutes
        bool useCatzoc = false;
        bool catzocManualInput = false;
        double catzocManualValue = 1000.0; // metres
        bool warningPriority = false;    // ALERT_PRIORITY 0
        int velocityVectorLength = 0;    // seconds
        QHash<GroundCheckFilters, bool> filters;
    };

    static const HazardTable& hazardTable();
    static const std::vector<int>& specialConditionClasses();
    // Accuracy in metres of a zone-of-confidence index.
    static int catzocAccuracy(int index);
    // Whole metres of chart inaccuracy the alert area allows for: none unless CATZOC is used,
    // the manual value above category A2 when it is entered, else the category's accuracy.
    static int alertAccuracy(const Settings& settings, int catzocIndex);

    explicit GroundingCheck(QObject* parent = nullptr);
    ~GroundingCheck() override;

    bool initialize() override;
    void shutdown() override;

    int catzoc() const { return m_catzoc.load(); }
    // Copies, consistent with the last completed check.
    ObjectList alertObjects() const;
    ObjectList maneurZoneObjects() const;
    // The converted vertices of the objects of the last completed check (null before one).
    std::shared_ptr<const ChartObjectPaths> objectPaths() const;
    Settings settings() const;
    // Blocks until no job runs or waits; the owner calls it before it goes.
    void waitForJobs();

    // The steps of a job, with the current settings.
    bool createCheckGeometry(const std::shared_ptr<GroundingCheckParameters>& parameters,
                             std::vector<QGeoCoordinate>& polygon) const;
    bool createAlertsGeometry(const std::shared_ptr<GroundingCheckParameters>& parameters,
                              std::vector<QGeoCoordinate>& polygon, QGeoCoordinate& portStart,
                              QGeoCoordinate& stbdStart);
    double calculateCCRPoffset(double course, double heading) const;
    bool processAlertHazards(const std::vector<QGeoCoordinate>& alertPolygon,
                             const std::shared_ptr<IGroundingCheckResults>& results);
    static bool filterAlertObject(const std::shared_ptr<IChartObject>& object);
    void processCrosingSafetyContour(ObjectList& objects);
    void processSpecialConditionArea(ObjectList& objects);
    void createAlertKey();
    bool drawAlertBeams(IGroundingCheckGeometryLayer* layer, double course, const QGeoCoordinate& portStart,
                        const QGeoCoordinate& stbdStart) const;
    bool drawSector(IGroundingCheckGeometryLayer* layer,
                    const std::shared_ptr<GroundingCheckParameters>& parameters) const;

public slots:
    void onOwnshipPositionChanged(double lat, double lon) override;
    void onGroundingCheckSettingChanged(int key, QVariant value);
    void onChartSettingChanged(int key, QVariant value);

private:
    void runJobs();
    void runCheckJob();
    void runCheckJobLocked();
    bool createCheckGeometry(const std::shared_ptr<GroundingCheckParameters>& parameters,
                             std::vector<QGeoCoordinate>& polygon, const Settings& settings) const;
    bool createAlertsGeometry(const std::shared_ptr<GroundingCheckParameters>& parameters,
                              std::vector<QGeoCoordinate>& polygon, QGeoCoordinate& portStart,
                              QGeoCoordinate& stbdStart, const Settings& settings);
    bool processAlertHazards(const std::vector<QGeoCoordinate>& alertPolygon,
                             const std::shared_ptr<IGroundingCheckResults>& results, const Settings& settings);
    bool drawAlertBeams(IGroundingCheckGeometryLayer* layer, double course, const QGeoCoordinate& portStart,
                        const QGeoCoordinate& stbdStart, const Settings& settings) const;
    bool drawSector(IGroundingCheckGeometryLayer* layer, const std::shared_ptr<GroundingCheckParameters>& parameters,
                    const Settings& settings) const;
    void applySettingLocked(settings::GroundingCheckSettings::E_GroundingCheckSettings key, const QVariant& value);
    void raiseOrRectify(const std::shared_ptr<bam::IAlertKey>& key, bool raise, int priority, int category,
                        const std::wstring& shortText, const std::wstring& title, const QString& description);
    // False only without the GUI root.
    bool lookUpMainScene();

    mutable std::mutex m_settingsMutex;
    Settings m_settings;
    std::atomic<int> m_catzoc{6};

    mutable std::mutex m_keysMutex;
    std::shared_ptr<bam::IAlertKey> m_navigationalHazardKey;
    std::shared_ptr<bam::IAlertKey> m_safetyContourKey;
    std::shared_ptr<bam::IAlertKey> m_specialAreaKey;
    std::weak_ptr<bam::IAlertsManager> m_alertsManager;

    mutable std::mutex m_listsMutex;
    ObjectList m_alertObjects;
    ObjectList m_maneurZoneObjects;
    std::shared_ptr<const ChartObjectPaths> m_objectPaths;

    QHash<settings::GroundingCheckSettings::E_GroundingCheckSettings, GroundCheckFilters> m_settingToFilter;

    std::mutex m_jobMutex;
    bool m_jobRunning = false;
    bool m_jobPending = false;
    // The one running check and its reruns; waited for, before the members it uses go.
    utils::PoolTasks m_jobs;
    QMetaObject::Connection m_settingsConnection;
    QMetaObject::Connection m_chartSettingsConnection;
};

} // namespace velmora::ecs
