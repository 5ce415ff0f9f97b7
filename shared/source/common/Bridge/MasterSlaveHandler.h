#pragma once

#include <QObject>
#include <QString>
#include <QVariant>

#include <atomic>
#include <map>
#include <string>
#include <vector>

#include "Clients/IMasterSlaveClient.h"
#include "GUI/Settings/DeviceNode.h"
#include "Settings/SensorSettings.h"
#include "bridge/IBridgeModule.h"

namespace velmora::ecs {

// This console's side of the master/backup role among the consoles of one bridge. The bridge
// module decides the roles and reports them as bridge events; this class turns them into the
// role flags, the on-screen notices and the workstation list, and sends this console's identity,
// its requests, replies and hand-overs back.
//
// Threads: the flags, the pending request and the workstation list belong to the GUI thread;
// bridge events that arrive on the dispatcher's thread are handed over to it with a copy of the
// event. isMaster is also read by the sensor path on the dispatcher's thread, hence atomic.
class MasterSlaveHandler : public QObject, public IMasterSlaveClient {
    Q_OBJECT
    Q_PROPERTY(bool isMaster READ isMaster WRITE setIsMaster NOTIFY isMasterChanged)
    Q_PROPERTY(bool isWaitingForMaster READ isWaitingForMaster WRITE setIsWaitingForMaster NOTIFY
                   isWaitingForMasterChanged)

public:
    static constexpr const char* kSenderName = "master_slave_handler";
    static constexpr int kMessageLifeSeconds = 15;

    explicit MasterSlaveHandler(QObject* parent = nullptr);

    bool isMaster() const override { return m_isMaster.load(); }
    bool isWaitingForMaster() const { return m_isWaitingForMaster; }
    bool isMasterRequestPending() const { return m_masterRequestPending; }

    void initialize();
    void giveMaster(const std::string& nodeId);
    void sendNodeInfoToBridgeModule() override;
    // From any thread; the handling runs on the GUI thread.
    void handleBridgeEvent(const BridgeEvent& event);
    bool setNodes(const std::vector<NodeInfo>& nodes);
    bool getOnlineNodes(std::map<std::string, NodeInfo>& nodes);

    static deviceNodes::Node toNode(const NodeInfo& info);

public slots:
    void setIsMaster(bool isMaster);
    void setIsWaitingForMaster(bool isWaitingForMaster);
    void requestForMaster();
    void takeMaster();
    void replyMasterRequest(bool isAccepted);

signals:
    void isMasterChanged(bool isMaster);
    void isWaitingForMasterChanged(bool isWaitingForMaster);
    // Another console asks this master for the role; both empty when its request timed out.
    void masterRequestReceived(QString name, QString sfi);

private:
    void handleOnOwnThread(const BridgeEvent& event);
    void handleNoMaster();
    void send(BridgeEventType type, NodeInfo node, bool flag);
    void onSensorSettingChanged(settings::SensorSettings::E_SensorSettings setting, const QVariant& value);

    std::atomic<bool> m_isMaster{false};
    bool m_isWaitingForMaster = false;
    bool m_masterRequestPending = false;
    const QString m_lostMasterKey = QStringLiteral("LostMaster");
    bool m_settingsConnected = false;
};

} // namespace velmora::ecs
