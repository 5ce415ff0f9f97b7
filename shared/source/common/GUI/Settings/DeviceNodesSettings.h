#pragma once

#include <QAbstractListModel>
#include <QStringList>
#include <QVariant>

#include <string>
#include <vector>

#include "Clients/IDeviceNodesSettingsClient.h"
#include "GUI/Settings/DeviceNode.h"
#include "Settings/SensorSettings.h"

namespace velmora::ecs::gui {

// The consoles of the bridge for the "Master" page: one row per console the bridge module
// reports, in its order, followed by this console's own row (empty id). Fed by the role handler;
// the rows belong to the GUI thread.
class DeviceNodesSettings : public QAbstractListModel, public IDeviceNodesSettingsClient {
    Q_OBJECT

public:
    enum Roles {
        nameRole = Qt::UserRole + 1,
        placementRole,
        masterRole,
        sfiRole,
        idRole,
        ipsRole,
    };

    explicit DeviceNodesSettings(QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    bool initialize();
    bool getNode(int index, deviceNodes::Node& node) const;
    bool getMasterNode(deviceNodes::Node& node) const;
    void setNodes(const std::vector<deviceNodes::Node>& nodes) override;
    void setNewMaster(const std::string& masterId) override;
    bool setNodeInfo(const deviceNodes::Node& node) override;
    void updateSelfNode();

public slots:
    QStringList getNodeNamesAndSfies(bool isIgnoringThisSfi);
    QStringList getNodeNamesAndSfies() { return getNodeNamesAndSfies(true); }
    QStringList getRegularTalkers();
    void giveMaster(int index);

private:
    // The own row as the settings, the SFI and the role give it now; false when a collaborator
    // is missing.
    static bool makeSelfNode(deviceNodes::Node& node);
    // Puts the own row into the list without a reset of its own.
    void placeSelfNode(const deviceNodes::Node& self);
    void onSelfNodeSettingChanged(settings::SensorSettings::E_SensorSettings setting, const QVariant& value);

    std::vector<deviceNodes::Node> m_nodes;
};

} // namespace velmora::ecs::gui
