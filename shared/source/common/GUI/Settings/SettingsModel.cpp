#include "GUI/Settings/SettingsModel.h"

#include <QFile>
#include <QUrl>
#include <QtQml>

#include <new>

#include "app/App.h"
#include "logger/Log.h"

namespace velmora::ecs::gui {

const QString SettingsModel::kPagesPrefix = QStringLiteral("qrc:/common/qml/Settings/");
const QString SettingsModel::kIconsPrefix = QStringLiteral("qrc:/common/icons/settings/");
const QString SettingsModel::kMenuPage = QStringLiteral("SettingsMenu.qml");

namespace {

using Edition = App::ApplicationType;

enum class Editions { All, NotLark, HeronEgret, LarkPlover };

bool includes(Editions editions, Edition edition)
{
    switch (editions) {
    case Editions::All:
        return true;
    case Editions::NotLark:
        return edition != App::Tarne_Lark;
    case Editions::HeronEgret:
        return edition == App::Tarne_Heron || edition == App::Tarne_Egret;
    case Editions::LarkPlover:
        return edition == App::Tarne_Lark || edition == App::Tarne_Plover;
    }
    return false;
}

struct Row {
    int level;
    const char* identifier;
    const char* title;
    const char* page;
    const char* icon;
    Editions editions;
};

// The menu in tile order. A row's parent is the nearest row above it one level up.
// clang-format off
const Row kRows[] = {
    {1, "charts",           QT_TRANSLATE_NOOP("velmora::ecs::gui::SettingsModel", "Charts"), "SettingsMenu.qml", "ENC.svg", Editions::All},
    {2, "ChartsPortrayal",  QT_TRANSLATE_NOOP("velmora::ecs::gui::SettingsModel", "Portrayal"), "ZephraSettingsPages/Portrayal.qml", "ENC.svg", Editions::All},
    {2, "charts_nav",       QT_TRANSLATE_NOOP("velmora::ecs::gui::SettingsModel", "Navigational"), "ZephraSettingsPages/Navigation.qml", "ENC.svg", Editions::All},
    {2, "",                 QT_TRANSLATE_NOOP("velmora::ecs::gui::SettingsModel", "Chart\nobjects"), "ZephraSettingsPages/ChartObjects.qml", "ENC.svg", Editions::All},
    {2, "",                 QT_TRANSLATE_NOOP("velmora::ecs::gui::SettingsModel", "Certificates/Permits"), "ZephraSettingsPages/Certificates.qml", "ENC.svg", Editions::All},
    {1, "",                 QT_TRANSLATE_NOOP("velmora::ecs::gui::SettingsModel", "Targets"), "SettingsMenu.qml", "target.svg", Editions::All},
    {2, "TargetsPortrayal", QT_TRANSLATE_NOOP("velmora::ecs::gui::SettingsModel", "Portrayal"), "ZephraSettingsPages/Vectors.qml", "target.svg", Editions::All},
    {2, "",                 QT_TRANSLATE_NOOP("velmora::ecs::gui::SettingsModel", "Settings"), "ZephraSettingsPages/TargetsPages/AISSettings.qml", "target.svg", Editions::All},
    {2, "",                 QT_TRANSLATE_NOOP("velmora::ecs::gui::SettingsModel", "CPA/TCPA"), "ZephraSettingsPages/TargetsPages/CPA_TCPA.qml", "target.svg", Editions::All},
    {2, "",                 QT_TRANSLATE_NOOP("velmora::ecs::gui::SettingsModel", "AIS"), "SettingsMenu.qml", "target.svg", Editions::All},
    {3, "AisFilter",        QT_TRANSLATE_NOOP("velmora::ecs::gui::SettingsModel", "Filtration and activation"), "ZephraSettingsPages/TargetsPages/AISFilter.qml", "target.svg", Editions::All},
    {3, "",                 QT_TRANSLATE_NOOP("velmora::ecs::gui::SettingsModel", "Ownship"), "ZephraSettingsPages/TargetsPages/AISOwnShip.qml", "target.svg", Editions::All},
    {1, "",                 QT_TRANSLATE_NOOP("velmora::ecs::gui::SettingsModel", "Grounding Check"), "SettingsMenu.qml", "gc.svg", Editions::All},
    {2, "",                 QT_TRANSLATE_NOOP("velmora::ecs::gui::SettingsModel", "Settings"), "ZephraSettingsPages/Alarms/GroundCheck.qml", "gc.svg", Editions::All},
    {2, "GcFilter",         QT_TRANSLATE_NOOP("velmora::ecs::gui::SettingsModel", "Alert filter"), "ZephraSettingsPages/Alarms/AlarmFilter.qml", "gc.svg", Editions::All},
    {1, "",                 QT_TRANSLATE_NOOP("velmora::ecs::gui::SettingsModel", "Alerts"), "ZephraSettingsPages/Alarms/RoutesAlarms.qml", "alert.svg", Editions::All},
    {1, "",                 QT_TRANSLATE_NOOP("velmora::ecs::gui::SettingsModel", "AIS\nmessages"), "SettingsMenu.qml", "message.svg", Editions::HeronEgret},
    {2, "AisMessages",      QT_TRANSLATE_NOOP("velmora::ecs::gui::SettingsModel", "Messages\nlist"), "AISPages/AisMessagesList.qml", "message.svg", Editions::All},
    {2, "AisSend",          QT_TRANSLATE_NOOP("velmora::ecs::gui::SettingsModel", "Send message"), "AISPages/AisSendMessagePage.qml", "message.svg", Editions::All},
    {1, "",                 QT_TRANSLATE_NOOP("velmora::ecs::gui::SettingsModel", "NAVTEX"), "ZephraSettingsPages/Navtex/NavtexFilterPage.qml", "navtex_icon.svg", Editions::NotLark},
    {1, "",                 QT_TRANSLATE_NOOP("velmora::ecs::gui::SettingsModel", "Tools"), "ZephraSettingsPages/GeoCalcWidget.qml", "tools.svg", Editions::All},
    {1, "Echo",             QT_TRANSLATE_NOOP("velmora::ecs::gui::SettingsModel", "Echo"), "ZephraSettingsPages/Echosounder.qml", "echo.svg", Editions::All},
    {1, "",                 QT_TRANSLATE_NOOP("velmora::ecs::gui::SettingsModel", "Ownship"), "SettingsMenu.qml", "Ship.svg", Editions::All},
    {2, "DR",               QT_TRANSLATE_NOOP("velmora::ecs::gui::SettingsModel", "DR/manual input"), "ZephraSettingsPages/DeadReconing.qml", "Ship.svg", Editions::All},
    {2, "Dimensions",       QT_TRANSLATE_NOOP("velmora::ecs::gui::SettingsModel", "Dimensions"), "ZephraSettingsPages/VesselDimensions.qml", "Ship.svg", Editions::All},
    {2, "",                 QT_TRANSLATE_NOOP("velmora::ecs::gui::SettingsModel", "Registration"), "ZephraSettingsPages/Registration.qml", "Ship.svg", Editions::All},
    {2, "Odometer",         QT_TRANSLATE_NOOP("velmora::ecs::gui::SettingsModel", "Trip distance"), "ZephraSettingsPages/Odometer.qml", "Ship.svg", Editions::NotLark},
    {1, "",                 QT_TRANSLATE_NOOP("velmora::ecs::gui::SettingsModel", "System"), "SettingsMenu.qml", "system.svg", Editions::All},
    {2, "",                 QT_TRANSLATE_NOOP("velmora::ecs::gui::SettingsModel", "Interface"), "ZephraSettingsPages/Interface.qml", "system.svg", Editions::All},
    {2, "",                 QT_TRANSLATE_NOOP("velmora::ecs::gui::SettingsModel", "Shortcuts"), "ZephraSettingsPages/Shortcuts.qml", "system.svg", Editions::All},
    {2, "",                 QT_TRANSLATE_NOOP("velmora::ecs::gui::SettingsModel", "Backup"), "ZephraSettingsPages/Backup.qml", "system.svg", Editions::All},
    {2, "",                 QT_TRANSLATE_NOOP("velmora::ecs::gui::SettingsModel", "Remote assistant"), "ZephraSettingsPages/VNC.qml", "system.svg", Editions::All},
    {2, "",                 QT_TRANSLATE_NOOP("velmora::ecs::gui::SettingsModel", "Media devices"), "ZephraSettingsPages/MediaDevices.qml", "system.svg", Editions::HeronEgret},
    {2, "",                 QT_TRANSLATE_NOOP("velmora::ecs::gui::SettingsModel", "Settings management"), "ZephraSettingsPages/SettingsManage.qml", "system.svg", Editions::All},
    {2, "",                 QT_TRANSLATE_NOOP("velmora::ecs::gui::SettingsModel", "Units"), "ZephraSettingsPages/Units.qml", "system.svg", Editions::All},
    {2, "",                 QT_TRANSLATE_NOOP("velmora::ecs::gui::SettingsModel", "System information"), "ZephraSettingsPages/Information.qml", "system.svg", Editions::All},
    {2, "",                 QT_TRANSLATE_NOOP("velmora::ecs::gui::SettingsModel", "System log"), "ZephraSettingsPages/Logger.qml", "system.svg", Editions::All},
    {2, "",                 QT_TRANSLATE_NOOP("velmora::ecs::gui::SettingsModel", "Software licenses"), "ZephraSettingsPages/Licenses.qml", "system.svg", Editions::All},
    {2, "",                 QT_TRANSLATE_NOOP("velmora::ecs::gui::SettingsModel", "Sensors"), "ZephraSettingsPages/Sensors.qml", "system.svg", Editions::All},
    {2, "Master",           QT_TRANSLATE_NOOP("velmora::ecs::gui::SettingsModel", "Work\nstations"), "ZephraSettingsPages/DeviceNodesSettings.qml", "system.svg", Editions::HeronEgret},
    {2, "",                 QT_TRANSLATE_NOOP("velmora::ecs::gui::SettingsModel", "Radar"), "ZephraSettingsPages/RadarsSettingsWidget.qml", "system.svg", Editions::All},
    {2, "",                 QT_TRANSLATE_NOOP("velmora::ecs::gui::SettingsModel", "Network"), "SettingsMenu.qml", "system.svg", Editions::All},
    {3, "",                 QT_TRANSLATE_NOOP("velmora::ecs::gui::SettingsModel", "Connection permissions"), "ZephraSettingsPages/Communication.qml", "system.svg", Editions::NotLark},
    {3, "",                 QT_TRANSLATE_NOOP("velmora::ecs::gui::SettingsModel", "Network connections"), "NetworkPages/NetConnectionsPage.qml", "system.svg", Editions::All},
    {3, "",                 QT_TRANSLATE_NOOP("velmora::ecs::gui::SettingsModel", "Network devices"), "NetworkPages/NetDevicesPage.qml", "system.svg", Editions::All},
    {3, "Wi-Fi",            QT_TRANSLATE_NOOP("velmora::ecs::gui::SettingsModel", "Wi-Fi"), "NetworkPages/WifiApPage.qml", "system.svg", Editions::LarkPlover},
};
// clang-format on

constexpr int kDeepestLevel = 3;

SettingsNode* findIn(SettingsNode* node, const QString& identifier)
{
    if (node->identifier() == identifier) {
        return node;
    }
    for (SettingsNode* child : node->children()) {
        if (SettingsNode* found = findIn(child, identifier)) {
            return found;
        }
    }
    return nullptr;
}

} // namespace

SettingsModel::SettingsModel(QObject* parent) : QObject(parent)
{
    qmlRegisterUncreatableType<SettingsNode>("vlm.settings", 1, 3, "SettingsNode",
                                             QStringLiteral("SettingsNode is a data type"));
}

bool SettingsModel::initialize()
{
    m_rootNode = new (std::nothrow) SettingsNode(QStringLiteral("root"), tr("Settings"), kPagesPrefix + kMenuPage,
                                                 QString(), this);
    if (m_rootNode == nullptr) {
        ECS_LOG(ERROR) << "parent node nullptr";
        return false;
    }

    // The entry last created at each level; a row whose parent was left out (its edition
    // condition is false) is left out with it.
    SettingsNode* lastAtLevel[kDeepestLevel + 1] = {m_rootNode, nullptr, nullptr, nullptr};
    for (const Row& row : kRows) {
        for (int level = row.level; level <= kDeepestLevel; ++level) {
            lastAtLevel[level] = nullptr;
        }
        SettingsNode* parent = lastAtLevel[row.level - 1];
        App* app = App::GetInstance();
        if (parent == nullptr || app == nullptr || !includes(row.editions, app->applicationType())) {
            continue;
        }
        auto* node = new (std::nothrow)
            SettingsNode(QString::fromLatin1(row.identifier), tr(row.title), kPagesPrefix + QLatin1String(row.page),
                         kIconsPrefix + QLatin1String(row.icon), parent);
        if (node == nullptr) {
            ECS_LOG(ERROR) << "Failed create settings node " << row.title;
            continue;
        }
        parent->appendChild(node);
        lastAtLevel[row.level] = node;
    }

    m_currentNode = m_rootNode;
    emit currentNodeChanged();
    return true;
}

SettingsNode* SettingsModel::findSettingsNode(const QString& identifier) const
{
    return m_rootNode != nullptr ? findIn(m_rootNode, identifier) : nullptr;
}

void SettingsModel::changeNode(SettingsNode* node)
{
    if (node == nullptr) {
        return;
    }
    m_currentNode = node;
    emit currentNodeChanged();
    setBtnBackIsVisible(m_currentNode != m_rootNode);
}

void SettingsModel::changeNode(const QString& identifier)
{
    if (m_currentNode == nullptr) {
        return;
    }
    if (SettingsNode* node = findSettingsNode(identifier)) {
        changeNode(node);
    }
}

void SettingsModel::goStart()
{
    if (m_currentNode != m_rootNode) {
        changeNode(m_rootNode);
    }
}

void SettingsModel::goBack()
{
    if (m_currentNode == nullptr || m_currentNode == m_rootNode) {
        return;
    }
    if (auto* parent = qobject_cast<SettingsNode*>(m_currentNode->parent())) {
        changeNode(parent);
    }
}

bool SettingsModel::hasPage(const QString& source) const
{
    const QUrl url(source);
    if (url.scheme() != QLatin1String("qrc")) {
        return false;
    }
    return QFile::exists(QLatin1Char(':') + url.path());
}

void SettingsModel::setBtnBackIsVisible(bool visible)
{
    if (visible == m_btnBackIsVisible) {
        return;
    }
    m_btnBackIsVisible = visible;
    emit btnBackIsVisibleChanged();
}

} // namespace velmora::ecs::gui
