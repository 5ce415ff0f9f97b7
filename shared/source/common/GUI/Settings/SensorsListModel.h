#pragma once

#include <QAbstractListModel>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <QVariantMap>

#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "Clients/ISensorsListClient.h"
#include "sensors/SensorConfig.h"
#include "sensors/SensorData.h"
#include "sensors/SensorType.h"

namespace velmora::sensors {
class ISensorManager;
}

namespace velmora::ecs::gui {

class SensorCallback;

// The sensors configured in the sensor manager, one row per sensor ordered by type and priority,
// with the page navigation of the sensor settings and the trace monitors of the sensor being
// edited. Other components read the list through ISensorsListClient.
class SensorsListModel : public QAbstractListModel, public ISensorsListClient {
    Q_OBJECT
    Q_PROPERTY(QString settingsPage READ settingsPage WRITE setSettingsPage NOTIFY settingsPageChanged)
    Q_PROPERTY(QStringList editSensorSentences READ editSensorSentences NOTIFY editSensorSentencesChanged)
    Q_PROPERTY(QStringList editSensorTalkers READ editSensorTalkers NOTIFY editSensorTalkersChanged)
    Q_PROPERTY(QString showDiscrepancySensorId READ showDiscrepancySensorId WRITE setShowDiscrepancySensorId NOTIFY
                   showDiscrepancySensorIdChanged)

public:
    enum Roles {
        typeRole = Qt::UserRole + 1,
        nameRole,
        priorityRole,
        infoRole,
        enabledRole,
        idRole,
    };
    Q_ENUM(Roles)

    static const char* const kListPage;
    static constexpr int kMonitorLines = 128;

    // Where the on/off notice of a sensor goes; the system log unless a test replaces it.
    using SystemLogWriter = std::function<void(const std::string&)>;

    explicit SensorsListModel(QObject* parent = nullptr);
    ~SensorsListModel() override;

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QHash<int, QByteArray> roleNames() const override;

    // ISensorsListClient
    const std::vector<sensors::SensorConfig>& getSensors() const override { return m_sensors; }
    std::vector<sensors::SensorConfig> getSpecificSensors(sensors::SensorType type) const override;
    void setSensorActive(int index, bool active) override;

    QString settingsPage() const { return m_settingsPage; }
    QStringList editSensorSentences() const { return m_editSensorSentences; }
    QStringList editSensorTalkers() const { return m_editSensorTalkers; }
    QString showDiscrepancySensorId() const { return m_showDiscrepancySensorId; }

    // The port text of a row.
    static QString portText(const sensors::SensorConfig& sensor);

    void setSystemLogWriter(SystemLogWriter writer);
    // The row of the sensor whose page is open, -1 on the list page.
    int editIndex() const { return m_editIndex; }
    std::shared_ptr<SensorCallback> traceCallback() const { return m_callback; }

public slots:
    bool initialize();
    void readSensors();
    QString getSensorTypeText(int type) const;
    QStringList getAvailableDevices();
    bool canAddSpecificDevice(int index) const;
    void addDevice(int index);
    void switchSensor(int index);
    void setSensorPriority(QString id, int prior);
    void deleteSensor(int index);
    void editDevice(int index);
    void editCancel();
    void setSettingsPage(const QString& page);
    QStringList getRegularTalkers();
    void portConnectionStatusChanged(const std::string& notice);

    // Editing the open sensor.
    QVariantMap getEditableSensorParameters();
    bool setEditableSensorParameters(const QVariantMap& parameters);
    QStringList getTransmissionGroups() const;
    QVariantMap getSpecifiedIpAndPort(const QString& groupName);
    void readEditSensorSentences();
    void setEditSensorSentences(const QStringList& sentences);
    void setSentenceEnabled(const QString& sentence, bool enabled, bool crc, bool notify);
    void setInsEnabled(bool on);
    void setEditSensorTalkers(const QStringList& talkers);
    void setTalkerEnabled(const QString& talker, bool enabled);
    int changeTalkerPriority(int index, bool increase);
    void addTalker(const QString& talker);
    bool deleteTalker(int index);

    // The differences to the chosen source. setDiscrepansy may come from any thread.
    void setDiscrepansy(const velmora::sensors::SensorDataDifferenceEvent& event);
    void setShowDiscrepancySensorId(const QString& id);
    void processShowDiscrepancy();

    // Called from the sensor manager's threads through the trace callback.
    void appendToFormatedMonitor(const QString& line);
    void appendToRawMonitor(const QString& line);
    void setToSortMonitor(const QStringList& lines);
    QStringList getFormatedMonitor() const;
    QStringList getRawMonitor() const;
    QStringList getSortMonitor() const;

signals:
    void settingsPageChanged();
    void editSensorSentencesChanged();
    void editSensorTalkersChanged();
    void sensorsListChanged();
    void sensorSwithed();
    void sensorParametersChanged();
    void sensorDiscrepancyChanged(QString id, QVariantList value);
    void monitorFormatedChanged();
    void monitorRawChanged();
    void monitorSortChanged();
    void showDiscrepancySensorIdChanged(QString id);

private:
    // Sets the row's flag and hands the row to the manager; on a refusal the row keeps what the
    // manager holds.
    bool applyEnabled(int index, bool enabled);
    void clearMonitors();
    void handleDiscrepancy(const velmora::sensors::SensorDataDifferenceEvent& event);
    // The edited sensor, or null on the list page.
    const sensors::SensorConfig* editedSensor() const;
    // "Defaults", a group's name or "Manual" for the sensor's address and port.
    QString groupNameOf(const sensors::SensorConfig& sensor,
                        const std::shared_ptr<sensors::ISensorManager>& manager) const;
    void leaveEditing(const std::string& tracedId);

    mutable std::mutex m_monitorMutex;
    int m_editIndex = -1;
    std::vector<sensors::SensorConfig> m_sensors;
    std::vector<sensors::SensorType> m_offeredTypes;
    QString m_settingsPage;
    QStringList m_editSensorSentences;
    // The sentences as they were before the INS took them over.
    QStringList m_savedSensorSentences;
    bool m_editInsEnabled = false;
    QStringList m_rawMonitor;
    QStringList m_formatedMonitor;
    QStringList m_sortMonitor;
    std::shared_ptr<SensorCallback> m_callback;
    QStringList m_editSensorTalkers;
    QString m_showDiscrepancySensorId;
    // The last position difference of each sensor, by id; filled as they come, never emptied.
    mutable std::mutex m_discrepancyMutex;
    std::map<std::string, sensors::SensorDataDifferenceEvent> m_discrepancies;
    std::map<int, QString> m_typeTitles;
    // The id of the sensor being edited, which the edit index follows when the list is re-read.
    std::string m_editedId;
    SystemLogWriter m_systemLog;
};

} // namespace velmora::ecs::gui
