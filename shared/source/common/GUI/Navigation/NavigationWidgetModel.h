#pragma once

#include <QMap>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariantList>

#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "sdk/ISceneInfo.h"
#include "sensors/SensorConfig.h"
#include "sensors/SensorData.h"
#include "utils/BurstCall.h"

namespace velmora::ecs::gui {

// The navigation-data panel's judge: for every sensor datum it decides the state of the row's
// value (normal, warning, error), the state and name of the row's sensor label and the short
// info after the value (GNSS mode, "MAG", drift). Beside that it keeps the water area and
// distance mark under the own ship, whether the HDOP is good, the RMS state, the odometer's
// distances and the list of sensor troubles.
//
// Threads: everything it holds is touched on the GUI thread only. The sensor signals arrive
// queued; the data from the dispatcher's thread wait as the newest of their type and are judged
// in one call on the GUI thread per burst, so a row always ends on its newest datum; the trouble events (dispatcher's thread) and the area name and distance mark (the
// scene-information job on the pool) are handed over to the GUI thread with a copy.
class NavigationWidgetModel : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool isHdopGood READ isHdopGood WRITE setIsHdopGood NOTIFY isHdopGoodChanged)
    // The state of the RMS figure as last judged.
    Q_PROPERTY(velmora::ecs::gui::NavigationWidgetModel::E_DataTypeState skpState READ skpState NOTIFY skpStateChanged)

public:
    enum E_NavDataRoles {
        COG_ROLE = 0,
        HDG_ROLE = 1,
        SOG_ROLE = 2,
        STW_ROLE = 3,
        DPT_ROLE = 4,
        POS_ROLE = 5,
        ROT_ROLE = 6,
        WL_ROLE = 7,
        RIV_ROLE = 8,
        WIND_ROLE = 9
    };
    Q_ENUM(E_NavDataRoles)

    enum E_DataTypeState { DataState_Normal = 0, DataState_Warning = 1, DataState_Error = 2 };
    Q_ENUM(E_DataTypeState)

    struct NavDataInfo {
        E_DataTypeState state = DataState_Normal;
    };

    explicit NavigationWidgetModel(QObject* parent = nullptr);
    ~NavigationWidgetModel() override;

    void initialize();

    bool isHdopGood() const { return m_isHdopGood; }
    E_DataTypeState skpState() const { return m_skpState; }
    // The row's last stored value state.
    E_DataTypeState dataState(E_NavDataRoles role) const;

    Q_INVOKABLE QString areaName() const { return m_areaName; }
    Q_INVOKABLE QString distanceMark() const { return m_distanceMark; }
    Q_INVOKABLE QString getActiveSensorName(velmora::ecs::gui::NavigationWidgetModel::E_NavDataRoles role) const;
    Q_INVOKABLE double getTripDistance() const;
    Q_INVOKABLE double getTotalDistance() const;
    Q_INVOKABLE QStringList sensorsStatusList() const;
    QString translateSensorDatatype(sensors::SensorDatatype dataType) const;

    // From any thread; the value reaches the model on the GUI thread.
    void setAreaName(const QString& name);
    void setDistMark(const DistanceMarkInfo& info);
    void sensorStatusAdded(const sensors::SensorTrouble& trouble);
    void sensorStatusRemoved(const sensors::SensorTrouble& trouble);

public slots:
    void saveNavDataOrderAndVisible(QVariantList navData);
    void setSKP(double skp, bool from_sensor);
    void setIsHdopGood(bool good);
    void onSensorDataReceived(velmora::sensors::SensorDataEvent event);
    void onSensorSwitched(velmora::sensors::SwitchSensor switchInfo);
    void onSensorConfigChanged(velmora::sensors::SensorConfig config);

signals:
    void dataTypeDataChanged(velmora::ecs::gui::NavigationWidgetModel::E_NavDataRoles role,
                             velmora::ecs::gui::NavigationWidgetModel::E_DataTypeState status, QString info);
    void dataTypeSensorChanged(velmora::ecs::gui::NavigationWidgetModel::E_NavDataRoles role,
                               velmora::ecs::gui::NavigationWidgetModel::E_DataTypeState status, QString name);
    void skpStateChanged(velmora::ecs::gui::NavigationWidgetModel::E_DataTypeState state);
    void isHdopGoodChanged(bool isHdopGood);
    void areaNameChanged(QString name);
    void distanceMarkChanged(QString mark);
    void odometerDistanceChanged(double tripDistance, double totalDistance);
    void sensorsStatusChanged();
    // The own ship's position or a motion value changed: once per burst, on the GUI thread, so
    // that the panel reads the newest values without a call for each of the own ship's signals.
    void ownShipValuesChanged();

private:
    bool isCRCValid(const sensors::SensorDataEvent& event) const;
    QString getSensorName(const sensors::SensorDataEvent& event) const;
    void processPos(const sensors::SensorDataEvent& event);
    void processCogSog(const sensors::SensorDataEvent& event);
    void processHdg(const sensors::SensorDataEvent& event);
    void processStw(const sensors::SensorDataEvent& event);
    void processWind(const sensors::SensorDataEvent& event);
    void processHdop(const sensors::SensorDataEvent& event);
    void processSkp(const sensors::SensorDataEvent& event);
    void processByTable(const sensors::SensorDataEvent& event);
    void processSensor(E_NavDataRoles role, bool keepDataState);
    void checksumInvalid(E_NavDataRoles role);
    void storeState(E_NavDataRoles role, E_DataTypeState state);
    // Keeps the value's state and shows the row's sensor and value.
    void publish(E_NavDataRoles role, E_DataTypeState sensorState, const QString& name, E_DataTypeState valueState,
                 const QString& info);
    void setSkpState(E_DataTypeState state);
    void runOnGuiThread(std::function<void()> call);
    // From the dispatcher's thread: the datum replaces the waiting one of its kind and record kind.
    void keepNewest(const sensors::SensorDataEvent& event);
    // A switch or configuration change: at once when it may run now, otherwise after the
    // waiting data.
    void callInPlace(std::function<void()> call);
    // On the GUI thread: judges the waiting data in the order they last came.
    void takeNewestData();

    QMap<E_NavDataRoles, NavDataInfo> m_info;
    // The datum connection to the sensors, made once.
    QMetaObject::Connection m_sensorDataConnection;
    // The own ship's connections, made once.
    QMetaObject::Connection m_ownShipConnection;
    QString m_areaName;
    QString m_distanceMark;
    bool m_isHdopGood = true;
    E_DataTypeState m_skpState = DataState_Normal;
    std::vector<sensors::SensorTrouble> m_troubles;
    // A waiting datum, or a switch or configuration change in its place.
    struct Waiting {
        sensors::SensorDataEvent datum;
        std::function<void()> call;
    };
    std::mutex m_newestMutex;
    std::vector<Waiting> m_newest;
    // Data before this index came before a switch or change: they are not replaced.
    size_t m_replaceableFrom = 0;
    utils::BurstCall m_dataBurst{this, [this] { takeNewestData(); }};
    utils::BurstCall m_ownShipBurst{this, [this] { emit ownShipValuesChanged(); }};
};

} // namespace velmora::ecs::gui
