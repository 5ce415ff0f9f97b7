/*
 * Presents the bridge consoles as a flat Qt list model over m_nodes. Rows of other consoles come
 * from the master/slave handler in initialize, or from callers through setNodes and setNodeInfo.
 * The own console's row is built locally by makeSelfNode, and signals connected in initialize
 * rebuild it when its sources change. That row is recognised by its empty id throughout, so rows
 * of other consoles need a non-empty one. Whoever changes m_nodes must also send the matching
 * model signals, or views keep stale rows.
 */
#include "GUI/Settings/DeviceNodesSettings.h"

#include <algorithm>
#include <map>

#include "Bridge/MasterSlaveHandler.h"
#include "GUI/GuiBase.h"
#include "GUI/Settings/SystemInfoModel.h"
#include "Settings/Settings.h"
#include "app/App.h"
#include "logger/Log.h"
#include "sensors/ISensorManager.h"

namespace velmora::ecs::gui {

namespace {

// A free function has no tr() of its own, so the class's is used, which also puts the text in that
// class's translation context.
QString orNotDefined(const QString& text)
{
    return text.isEmpty() ? DeviceNodesSettings::tr("N/D") : text;
}

settings::SensorSettings* nodesSensorSettings()
{
    App* app = App::GetInstance();
    settings::Settings* root = app != nullptr ? app->GetSettings() : nullptr;
    return root != nullptr ? root->sensorSettings() : nullptr;
}

SystemInfoModel* nodesSystemInfo()
{
    App* app = App::GetInstance();
    GuiBase* gui = app != nullptr ? app->GetGui() : nullptr;
    return gui != nullptr ? gui->m_systemInfoModel : nullptr;
}

} // namespace

DeviceNodesSettings::DeviceNodesSettings(QObject* parent) : QAbstractListModel(parent) {}

int DeviceNodesSettings::rowCount(const QModelIndex& parent) const
{
    // A flat list: its rows have no children, or views would recurse into every row.
    return parent.isValid() ? 0 : static_cast<int>(m_nodes.size());
}

QVariant DeviceNodesSettings::data(const QModelIndex& index, int role) const
{
    // Refuses indexes of another model and rows that no longer exist, so the vector access below
    // stays in range.
    if (!index.isValid() || index.model() != this || index.row() < 0 || index.column() < 0 ||
        index.row() >= rowCount()) {
        return {};
    }
    const deviceNodes::Node& node = m_nodes[static_cast<size_t>(index.row())];
    switch (role) {
    case nameRole:
        return orNotDefined(QString::fromStdWString(node.name));
    case placementRole:
        return orNotDefined(QString::fromStdWString(node.placement));
    case masterRole:
        return node.master;
    case sfiRole:
        return orNotDefined(QString::fromStdString(node.sfi));
    case idRole:
        // Passed on without the "N/D" placeholder, so an empty id still tells the own row apart.
        return QString::fromStdString(node.id);
    case ipsRole: {
        QString addresses;
        for (const std::string& address : node.ips) {
            addresses += QString::fromStdString(address) + QStringLiteral(", ");
        }
        return addresses;
    }
    default:
        return {};
    }
}

// Delegates bind to these strings, so renaming one breaks its bindings without a compile error.
QHash<int, QByteArray> DeviceNodesSettings::roleNames() const
{
    return {{nameRole, "nameRole"}, {placementRole, "placementRole"}, {masterRole, "masterRole"},
            {sfiRole, "sfiRole"},   {idRole, "idRole"},               {ipsRole, "ipsRole"}};
}

// Builds the own row from live sources without touching m_nodes. On failure the argument is left
// unchanged, so callers can test the result before they open a model reset.
bool DeviceNodesSettings::makeSelfNode(deviceNodes::Node& node)
{
    App* app = App::GetInstance();
    MasterSlaveHandler* handler = app != nullptr ? app->GetMasterSlaveHandler() : nullptr;
    settings::SensorSettings* sensorSettings = nodesSensorSettings();
    SystemInfoModel* systemInfo = nodesSystemInfo();
    if (handler == nullptr || sensorSettings == nullptr || systemInfo == nullptr) {
        return false;
    }
    // Starting from a fresh Node leaves the id empty, which marks the own row, and clears anything
    // the caller passed in.
    node = deviceNodes::Node{};
    node.name = sensorSettings->getSetting(settings::SensorSettings::DEVICE_NAME).toString().toStdWString();
    node.placement = sensorSettings->getSetting(settings::SensorSettings::LOCATION).toString().toStdWString();
    node.sfi = (systemInfo->sfiTalker() + QStringLiteral(" ") + systemInfo->getSfiNumber()).toStdString();
    node.master = handler->isMaster();
    return true;
}

// Overwrites the first row with an empty id, or appends one if there is none. It sends no model
// signals: the caller needs an open reset, or has to announce the change itself as setNewMaster
// does.
void DeviceNodesSettings::placeSelfNode(const deviceNodes::Node& self)
{
    for (deviceNodes::Node& node : m_nodes) {
        if (node.id.empty()) {
            node = self;
            return;
        }
    }
    m_nodes.push_back(self);
}

void DeviceNodesSettings::updateSelfNode()
{
    deviceNodes::Node self;
    if (!makeSelfNode(self)) {
        return;
    }
    beginResetModel();
    placeSelfNode(self);
    endResetModel();
}

void DeviceNodesSettings::setNodes(const std::vector<deviceNodes::Node>& nodes)
{
    // One reset for the whole replacement, own row included: views never see a reset inside a
    // reset.
    deviceNodes::Node self;
    // Built before the reset opens. If it fails, the rows stand exactly as passed and an own row
    // from earlier is gone with the old list.
    const bool haveSelf = makeSelfNode(self);
    beginResetModel();
    m_nodes = nodes;
    if (haveSelf) {
        placeSelfNode(self);
    }
    endResetModel();
}

void DeviceNodesSettings::setNewMaster(const std::string& masterId)
{
    for (deviceNodes::Node& node : m_nodes) {
        // With masterId "b", rows "a", "b" and the own row become false, true and false. The own
        // row's empty id cannot match a real master id, so its flag is then taken from the handler
        // by makeSelfNode.
        node.master = node.id == masterId;
    }
    deviceNodes::Node self;
    if (makeSelfNode(self)) {
        const bool hasSelf =
            std::any_of(m_nodes.begin(), m_nodes.end(), [](const deviceNodes::Node& node) { return node.id.empty(); });
        // Replacing a row keeps the count, so the dataChanged below is enough. Appending changes
        // the count and has to be announced as an insertion.
        if (hasSelf) {
            placeSelfNode(self);
        } else {
            // First and last are both the current row count, which means one new row at the end.
            // This has to come before push_back, while the count is still the old one.
            beginInsertRows(QModelIndex(), rowCount(), rowCount());
            m_nodes.push_back(self);
            endInsertRows();
        }
    }
    // An empty list has no first or last index to report.
    if (!m_nodes.empty()) {
        emit dataChanged(index(0), index(rowCount() - 1));
    }
}

// Replaces the first row with the same id, the own row if the id is empty. An unknown id adds
// nothing and returns false.
bool DeviceNodesSettings::setNodeInfo(const deviceNodes::Node& node)
{
    for (deviceNodes::Node& row : m_nodes) {
        if (row.id == node.id) {
            row = node;
            emit dataChanged(index(0), index(rowCount() - 1));
            return true;
        }
    }
    return false;
}

// The result is a copy, so later changes to the list do not reach the caller. On false, node keeps
// its previous content.
bool DeviceNodesSettings::getNode(int index, deviceNodes::Node& node) const
{
    if (index < 0 || index >= rowCount()) {
        return false;
    }
    node = m_nodes[static_cast<size_t>(index)];
    return true;
}

bool DeviceNodesSettings::getMasterNode(deviceNodes::Node& node) const
{
    for (const deviceNodes::Node& row : m_nodes) {
        if (row.master) {
            node = row;
            return true;
        }
    }
    return false;
}

// A node named "Bridge" with sfi "EI 1" gives "Bridge;EI 1"; empty fields stay empty here, without
// "N/D". When the own row is left out, positions in the result no longer match model rows, so they
// must not be used as an index for getNode or giveMaster.
QStringList DeviceNodesSettings::getNodeNamesAndSfies(bool isIgnoringThisSfi)
{
    QStringList entries;
    for (const deviceNodes::Node& node : m_nodes) {
        if (isIgnoringThisSfi && node.id.empty()) {
            continue;
        }
        entries << QString::fromStdWString(node.name) + QStringLiteral(";") + QString::fromStdString(node.sfi);
    }
    return entries;
}

QStringList DeviceNodesSettings::getRegularTalkers()
{
    App* app = App::GetInstance();
    const std::shared_ptr<sensors::ISensorManager> sensors = app != nullptr ? app->getSensorManager() : nullptr;
    QStringList talkers;
    if (sensors == nullptr) {
        // Without a sensor manager the list is empty, which a caller cannot tell from a manager
        // that has no talkers.
        return talkers;
    }
    for (const std::string& talker : sensors->getRegularTalkers()) {
        talkers << QString::fromStdString(talker);
    }
    return talkers;
}

void DeviceNodesSettings::giveMaster(int index)
{
    App* app = App::GetInstance();
    MasterSlaveHandler* handler = app != nullptr ? app->GetMasterSlaveHandler() : nullptr;
    // The range check comes before the vector access, because the index arrives from outside and
    // the list may have shrunk since.
    if (index < 0 || index >= rowCount() || handler == nullptr) {
        return;
    }
    handler->giveMaster(m_nodes[static_cast<size_t>(index)].id);
}

bool DeviceNodesSettings::initialize()
{
    App* app = App::GetInstance();
    MasterSlaveHandler* handler = app != nullptr ? app->GetMasterSlaveHandler() : nullptr;
    settings::SensorSettings* sensorSettings = nodesSensorSettings();
    SystemInfoModel* systemInfo = nodesSystemInfo();
    // Leaves before any row is set or signal connected, so a later call can start afresh.
    if (handler == nullptr || sensorSettings == nullptr || systemInfo == nullptr) {
        return false;
    }
    std::map<std::string, NodeInfo> online;
    if (handler->getOnlineNodes(online)) {
        std::vector<deviceNodes::Node> rows;
        // A std::map iterates by key, so the rows come in key order; setNodes then adds the own
        // row at the end if none of them has an empty id.
        for (const auto& entry : online) {
            ECS_LOG(TRACE) << "online node:" << entry.second.sfi;
            rows.push_back(MasterSlaveHandler::toNode(entry.second));
        }
        setNodes(rows);
    } else {
        // Existing rows are kept and the connections below are still made, so the own row can
        // appear with the next change of its sources.
        ECS_LOG(ERROR) << "failed to get online nodes";
    }
    // UniqueConnection keeps a repeated initialize from connecting twice, which would reset the
    // model twice per change. It works here because the slots are member functions, not lambdas.
    connect(sensorSettings, &settings::SensorSettings::settingChanged, this,
            &DeviceNodesSettings::onSelfNodeSettingChanged, Qt::UniqueConnection);
    connect(handler, &MasterSlaveHandler::isMasterChanged, this, &DeviceNodesSettings::updateSelfNode,
            Qt::UniqueConnection);
    connect(systemInfo, &SystemInfoModel::sfiTalkerChanged, this, &DeviceNodesSettings::updateSelfNode,
            Qt::UniqueConnection);
    connect(systemInfo, &SystemInfoModel::sfiChanged, this, &DeviceNodesSettings::updateSelfNode,
            Qt::UniqueConnection);
    return true;
}

void DeviceNodesSettings::onSelfNodeSettingChanged(settings::SensorSettings::E_SensorSettings setting,
                                                   const QVariant& value)
{
    Q_UNUSED(value)
    if (setting == settings::SensorSettings::DEVICE_NAME || setting == settings::SensorSettings::LOCATION) {
        // These two settings feed the own row. Filtering on them spares views a full reset, with
        // its loss of selection, for other sensor settings. The new value is read back through
        // makeSelfNode instead of taken from the argument.
        updateSelfNode();
    }
}

} // namespace velmora::ecs::gui
