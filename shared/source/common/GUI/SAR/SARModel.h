#pragma once

#include <QGeoCoordinate>
#include <QList>
#include <QObject>
#include <QVariantList>

#include <memory>
#include <vector>

#include "Clients/ISarGeometryClient.h"

namespace velmora::bam {
class IAlertKey;
}

namespace velmora::ecs::gui {

// Person overboard and search and rescue. Person overboard puts the mark at a position on the
// chart, raises the POB alarm, tells the other consoles (event 65) and keeps its state in the
// settings, so that a restart brings it back. The search-and-rescue panel's commence point and
// search area are edited here and handed to the chart engine, which generates the search route
// that is then stored with the other routes.
//
// Lives on the GUI thread; the router hands event 65 over by a queued call.
class SARModel : public QObject, public ISarGeometryClient {
    Q_OBJECT
    Q_PROPERTY(bool isMOBActive READ isMOBActive WRITE setIsMOBActive NOTIFY isMOBActiveChanged)
    Q_PROPERTY(QGeoCoordinate commencePoint READ commencePoint WRITE setCommencePoint NOTIFY commencePointChanged)
    Q_PROPERTY(int state READ state WRITE setState NOTIFY stateChanged)

public:
    static constexpr int kMobAlertId = 3097;
    static constexpr int kMobAlertPriority = 2;
    static constexpr int kMobAlertCategory = 1;

    explicit SARModel(QObject* parent = nullptr);
    ~SARModel() override;

    // Brings back person overboard kept in the settings; announces nothing.
    void initialize();

    bool isMOBActive() const { return m_mobActive; }
    QGeoCoordinate commencePoint() const { return m_commencePoint; }
    int state() const { return m_state; }
    std::vector<QGeoCoordinate> searchArea() const { return m_searchArea; }
    std::vector<QGeoCoordinate> editedSearchArea() const { return m_editedSearchArea; }

    void setChangedGeometry(const QList<QGeoCoordinate>& points) override;

public slots:
    void setActiveState(int state);
    void setIsMOBActive(bool isMOBActive);
    bool isOwnShipPositionValid();
    bool activateMOB();
    bool activateMOB(double lat, double lon);
    bool deactivateMOB();
    double getSpeedFromOwnship();
    void setCommenceFromOwnship();
    void setCommenceFromMOB();
    void setCommencePoint(QGeoCoordinate commencePoint);
    void onWidgetVisibleChanged(bool visible);
    QVariantList btnGenerateRouteClicked(QVariantList list);
    void clearSearchArea();
    void saveEditSearchArea();
    void cancelEditSearchArea();
    void setState(int state);

signals:
    void isMOBActiveChanged(bool isMOBActive);
    void commencePointChanged(QGeoCoordinate commencePoint);
    void stateChanged(int state);

private:
    bool addMobImpl(const QGeoCoordinate& position);
    void raiseMobAlarm();
    void storeMob(const QGeoCoordinate& position);
    void setCommentPointImpl(const QGeoCoordinate& point);

    bool m_mobActive = false;
    QGeoCoordinate m_commencePoint{0.0, 0.0};
    std::vector<QGeoCoordinate> m_searchArea;
    std::vector<QGeoCoordinate> m_editedSearchArea;
    int m_state = 0;
    std::shared_ptr<bam::IAlertKey> m_mobAlertKey;
    bool m_widgetVisible = false;
};

} // namespace velmora::ecs::gui
