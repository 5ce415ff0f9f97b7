#pragma once

#include <QAbstractListModel>
#include <QFuture>
#include <QList>
#include <QString>
#include <QStringList>
#include <QTimeZone>

#include <cstdint>
#include <memory>
#include <vector>

#include "sdk/IVoyageParameters.h"

struct Route;

namespace velmora::ecs::utils {
class TimeSource;
}
namespace velmora::ecs::voyage {
class VoyageProcessor;
}

namespace velmora::ecs::gui {

// The model behind the voyage strip, the overview panel's "Route" page and the cross-track
// strip: one row per waypoint of the monitored route, and getters that turn the chart
// engine's last voyage state into values for the pages. GUI thread; the waypoint depths are
// computed on the pool and handed back.
class VoyageWidgetModel : public QAbstractListModel {
    Q_OBJECT
public:
    enum Roles {
        StartDistanceRole = Qt::UserRole + 1,
        DistanceRole,
        SpeedRole,
        DepthRole,
        CourseRole,
        NameRole,
        EtdRole,
        EtaRole,
        StayTimeRole,
        DiffCourseRole,
    };
    Q_ENUM(Roles)

    explicit VoyageWidgetModel(QObject* parent = nullptr);
    ~VoyageWidgetModel() override;

    void initialize();
    // Where "now" of the arrival times comes from (tests).
    void setTimeSource(utils::TimeSource& time) { m_time = &time; }

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    Q_INVOKABLE double distanceToEnd() const;
    Q_INVOKABLE int wpIndex() const;
    Q_INVOKABLE int nextWpIndex() const;
    Q_INVOKABLE double xtd() const;
    Q_INVOKABLE double xtdPort() const;
    Q_INVOKABLE double xtdStbd() const;
    Q_INVOKABLE double currentLagDirection() const;
    Q_INVOKABLE double nextLagDirection() const;
    Q_INVOKABLE double bearingToNextWp() const;
    Q_INVOKABLE double distanceToWOL() const;
    Q_INVOKABLE int secsToNextPoint() const;
    Q_INVOKABLE int secsToEnd() const;
    Q_INVOKABLE double nextLegDistance() const;
    Q_INVOKABLE QString etaTime() const;
    Q_INVOKABLE QString etaDate() const;
    Q_INVOKABLE double voyageDistance() const;
    Q_INVOKABLE double maxSpeed() const;
    Q_INVOKABLE double maxDepth() const;
    Q_INVOKABLE QStringList getWpList() const;
    Q_INVOKABLE QString voyageName() const;
    Q_INVOKABLE int voyageCheckStatus() const;
    Q_INVOKABLE QString destination() const;
    Q_INVOKABLE void newWaypointSelected(unsigned int index);

    const std::vector<double>& depths() const { return m_depths; }

public slots:
    void onVoyageParametersChanged(IVoyageParametersSP parameters);
    void onVoyageActivated(bool activated);

signals:
    void voyageParametersChanged();

private:
    std::shared_ptr<Route> voyage() const;
    bool readDouble(int id, double& out) const;
    bool readInt(int id, int& out) const;
    QVariant timeText(int row, bool departure) const;
    // The distance from the first waypoint to each waypoint along the route, worked out once
    // per route: every dot and leg column of the strip asks for its own.
    const std::vector<double>& startDistances(const std::shared_ptr<Route>& route) const;

    IVoyageParametersSP m_parameters;
    voyage::VoyageProcessor* m_processor = nullptr;
    std::vector<double> m_depths;
    int m_dateFormat = 0;
    utils::TimeSource* m_time;
    // The zone the arrival times are shown in, the system's as at the last poll.
    QTimeZone m_zone;
    // Counts activations, so that the depths of an earlier one are not taken for the current.
    uint64_t m_activation = 0;
    QList<QFuture<void>> m_tasks;
    mutable std::weak_ptr<Route> m_distancesRoute;
    mutable std::vector<double> m_startDistances;
};

} // namespace velmora::ecs::gui
