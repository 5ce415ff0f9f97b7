/*
 * Builds the root object that QML knows as Gui, owner of the models behind the pages. The
 * constructor creates the models, initialize() publishes them to the engine's root context and
 * sets up screen and window, and the scenesReady signal then runs postInitialize(), which
 * initialises them; shutdown() comes before the destructor. A model pointer may be null, and its
 * name is then left unpublished. Around the models stand display services that share the settings:
 * screen scale, monitor brightness, service privileges and scene memory. Messages may be sent from
 * other threads and are moved to the GUI thread.
 */
#include "GUI/GuiBase.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPixmap>
#include <QProcess>
#include <QQmlApplicationEngine>
#include <QQmlContext>
#include <QQuickItem>
#include <QQuickWindow>
#include <QBuffer>
#include <QScreen>
#include <QThread>
#include <QTimer>
#include <QtQml>

#include <cmath>
#include <mutex>

#include "AisMessagesModel.h"
#include "PointsOfInterestsModelStandIn.h"
#include "DataServer/DataServer.h"
#include "GUI/Alerts/alertsmodel.h"
#include "GUI/GroundCheck/GroundCheckWidgetModel.h"
#include "GUI/GroundCheck/GroundCheckWidgetPainter.h"
#include "GUI/Echosounder/EchoSounderDiagramModel.h"
#include "GUI/Status/SystemStatusModel.h"
#include "GUI/Help/DocsModel.h"
#include "GUI/Logbook/LogbookModel.h"
#include "GUI/Navigation/NavigationWidgetModel.h"
#include "GUI/Other/MessagesModel.h"
#include "GUI/Other/commonmodel.h"
#include "GUI/Ais/AisModel.h"
#include "GUI/Settings/BackupModel.h"
#include "GUI/Settings/DeadReconingModel.h"
#include "GUI/Settings/DeviceNodesSettings.h"
#include "GUI/Settings/Licenses.h"
#include "GUI/Settings/NetworkConnectionsModel.h"
#include "GUI/Settings/NetworkDevicesModel.h"
#include "GUI/Settings/VncModel.h"
#include "GUI/Settings/LoggerModel/LoggerModel.h"
#include "GUI/Settings/SyncModel.h"
#include "GUI/Settings/SystemInfoModel.h"
#include "GUI/Settings/TimeSettingModel.h"
#include "GUI/Settings/ToolsModel.h"
#include "GUI/Other/TableViewManager.h"
#include "GUI/Radar/RadarListModel.h"
#include "GUI/Radar/RadarOscillogramItem.h"
#include "GUI/Radar/RadarRecordModel.h"
#include "GUI/Radar/RadarSensorSettingsModel.h"
#include "GUI/Radar/RadarTargetModel.h"
#include "GUI/Routes/RouteHazardsModel.h"
#include "GUI/Routes/RoutesEditModel.h"
#include "GUI/Routes/RoutesEventModel.h"
#include "GUI/Routes/RoutesListModel.h"
#include "GUI/SAR/SARModel.h"
#include "GUI/Markers/MarkersModel.h"
#include "GUI/Wind/WindModelController.h"
#include "GUI/Wind/WindPaintedItem.h"
#include "GUI/Wind/WindQmlModel.h"
#include "GUI/Routes/RoutesEncsModel.h"
#include "GUI/Voyage/VoyageWidgetModel.h"
#include "GUI/SceneControls/VLMWindow.h"
#include "GUI/ObjectInfo/ObjInfoTableModel.h"
#include "GUI/ObjectInfo/ObjInfoTreeModel.h"
#include "GUI/Senc/JournalTable.h"
#include "GUI/Settings/ChartObjectsModel.h"
#include "GUI/Senc/DatasetUpdateRecordsModel.h"
#include "GUI/Senc/SACertsModel.h"
#include "GUI/Senc/SencUpdateListModel.h"
#include "GUI/Senc/sencwidgetmodel.h"
#include "GUI/Senc/treemodel.h"
#include "GUI/Settings/PasswordController.h"
#include "GUI/Settings/SensorsListModel.h"
#include "GUI/Settings/SettingsModel.h"
#include "GUI/Settings/TargetsTableModel.h"
#include "GUI/Settings/TooltipController.h"
#include "GUI/Shortcuts/ShortcutsModel.h"
#include "GUI/StandardDisplay.h"
#include "GUI/Waterposts/WaterpostController.h"
#include "GUI/Waterposts/waterpostsmodel.h"
#include "GUI/VirtualKeyboard/virtualkeyboardmodel.h"
#include "Devices/ExternalDevices.h"
#include "Settings/CommonData.h"
#include "Settings/EchoSettings.h"
#include "Settings/Settings.h"
#include "Settings/SettingsJournal.h"
#include "Voyage/VoyageProcessor.h"
#include "app/App.h"
#include "logger/Log.h"
#include "sdk/IScene.h"
#include "sdk/ISDKScene.h"
#include "utils/SystemPaths.h"
#include "utils/QueuedCall.h"
#include "utils/WholeFile.h"

namespace velmora::ecs::gui {

using settings::CommonData;
using settings::EcsSettings;

// Granting, the minute updates and the removal use this one key, so that they all address the same
// permanent message.
const QString GuiBase::kServicePrivilegesKey = QStringLiteral("Service privileges");

namespace {

// Guards the two function objects below. They are replaced under the lock and copied out under it,
// but called only after it is released.
std::mutex g_creationCheckMutex;
// While empty, modelCreationAllowed() answers yes for any class name.
GuiBase::ModelCreationCheck g_creationCheck;
GuiBase::ModelInitialisationObserver g_initialisationObserver;

// Equal when the difference is negligible against the smaller magnitude.
bool fuzzyEqual(double a, double b)
{
    // 1.0 and 1.0000000000005 count as equal, 1.0 and 1.001 do not. Against 0 only an exact 0 is
    // equal, because the smaller magnitude is then 0. A comparison with NaN is false, so an
    // invalid new value gets past this test and reaches the range check of the setter.
    return std::abs(a - b) * 1000000000000. <= std::min(std::abs(a), std::abs(b));
}

settings::Settings* settingsRoot()
{
    // May be asked for before App exists or has settings, so callers have to expect nullptr.
    App* app = App::GetInstance();
    return app != nullptr ? app->GetSettings() : nullptr;
}

EcsSettings* ecsSettings()
{
    App* app = App::GetInstance();
    return app != nullptr ? app->ecsSettings() : nullptr;
}

// The common data, or nullptr with the missing link logged: the settings root, or the common
// data below it under the caller's own `missingLine`.
CommonData* commonData(const char* missingLine)
{
    settings::Settings* root = settingsRoot();
    if (root == nullptr) {
        ECS_LOG(ERROR) << "settings is nullptr";
        return nullptr;
    }
    CommonData* common = root->commonData();
    if (common == nullptr) {
        ECS_LOG(ERROR) << missingLine;
    }
    return common;
}

// A null model sets no property at all: its name stays unknown to QML instead of being bound to
// null. The context does not take ownership of the model, which must therefore live as long as
// pages use it.
void publish(QQmlContext* context, const char* name, QObject* model, const char* missingLine)
{
    if (model != nullptr) {
        context->setContextProperty(QString::fromLatin1(name), model);
    } else {
        ECS_LOG(ERROR) << missingLine;
    }
}

} // namespace

GuiBase::GuiBase(QObject* parent) : QObject(parent)
{
    // QML types have to be registered before the first QML document that imports them is loaded.
    // That is why this and the registerQml() calls further down run in the constructor, ahead of
    // initialize().
    qmlRegisterType<VLMWindow>("VLMWindow", 1, 0, "VLMWindow");
    qmlRegisterType<GroundCheckWidgetPainter>("GroundCheckWidgetPainter", 1, 0, "GroundCheckWidgetPainter");

    // The models, in their creation order. Those of subsystems not built yet keep their
    // place as a comment and their pointer null.
    m_settingsModel = createModel<SettingsModel>("SettingsModel", this);
    m_alertModel = createModel<AlertModel>("AlertModel", this);
    m_virtualKeyboardModel = createModel<VirtualKeyboardModel>("VirtualKeyboardModel", this);
    m_networkDevicesModel = createModel<NetworkDevicesModel>("NetworkDevicesModel", this);
    m_networkConnectionsModel = createModel<NetworkConnectionsModel>("NetworkConnectionsModel", this);
    m_licenses = createModel<Licenses>("Licenses", this);
    m_commonModel = createModel<CommonModel>("CommonModel", this);
    m_routesEditModel = createModel<RoutesEditModel>("RoutesEditModel", this);
    if (m_routesEditModel != nullptr) {
        // This and the other set...Client() calls in the constructor hand a model to code outside
        // this class. The destructor passes nullptr to each of them, so a client added here needs
        // its counterpart there.
        setRoutesEditClient(m_routesEditModel);
    }
    m_routesListModel = createModel<RoutesListModel>("RoutesListModel", this);
    m_voyageWidgetModel = createModel<VoyageWidgetModel>("VoyageWidgetModel", this);
    // The strip's painter fetches this pointer in its own constructor, so the model has to exist
    // before QML creates the item.
    m_groundCheckWidgetModel = createModel<GroundCheckWidgetModel>("GroundCheckModel", this);
    m_sencWidgetModel = createModel<SencWidgetModel>("SencWidgetModel", this);
    m_objInfoTreeModel = createModel<ObjInfoTreeModel>("ObjInfoTreeModel", this);
    if (m_objInfoTreeModel != nullptr) {
        setObjectInfoClient(m_objInfoTreeModel);
    }
    m_objInfoTableModel = createModel<ObjInfoTableModel>("ObjInfoTableModel", this);
    m_markersModel = createModel<MarkersModel>("MarkersModel", this);
    if (m_markersModel != nullptr) {
        setMarkersClient(m_markersModel);
    }
    m_timeSettingModel = createModel<TimeSettingModel>("TimeSettingModel", this);
    if (m_timeSettingModel != nullptr) {
        setTimeSettingClient(m_timeSettingModel);
    }
    m_aisModel = createModel<AisModel>("AisModel", this);
    m_echoSounderDiagramModel = createModel<EchoSounderDiagramModel>("EchoSounderDiagramModel", this);
    m_sensorsListModel = createModel<SensorsListModel>("SensorsListModel", this);
    if (m_sensorsListModel != nullptr) {
        setSensorsListClient(m_sensorsListModel);
        settings::Settings* settingsRoot = App::GetInstance() != nullptr ? App::GetInstance()->GetSettings() : nullptr;
        // The connections to the echo settings and to the journal are made only if these exist
        // now; nothing later in this class tries again. The settings must therefore be in place
        // before this object is constructed.
        if (settings::EchoSettings* echo = settingsRoot != nullptr ? settingsRoot->echoSettings() : nullptr) {
            connect(m_sensorsListModel, &SensorsListModel::sensorsListChanged, echo,
                    &settings::EchoSettings::rewriteSensors);
        }
        if (settings::SettingsJournal* journal = settingsRoot != nullptr ? settingsRoot->journal() : nullptr) {
            connect(m_sensorsListModel, &SensorsListModel::sensorParametersChanged, journal,
                    &settings::SettingsJournal::restartChangeTimer);
        }
    }
    m_messagesModel = createModel<MessagesModel>("MessagesModel", this);
    m_navigationWidgetModel = createModel<NavigationWidgetModel>("NavigationWidgetModel", this);
    m_systemInfoModel = createModel<SystemInfoModel>("SystemInfoModel", this);
    m_loggerModel = createModel<LoggerModel>("LoggerModel", this);
    m_logbookModel = createModel<LogbookModel>("LogbookModel", this);
    // Called without a null test: when there is no logbook model, this is the same call as the one
    // that clears the client in the destructor.
    setLogbookPickClient(m_logbookModel);
    m_radarListModel = createModel<RadarListModel>("RadarListModel", this);
    m_passwordController = createModel<PasswordController>("PasswordController", this);
    m_tooltipController = createModel<TooltipController>("TooltipController", this);
    m_toolsModel = createModel<ToolsModel>("ToolsModel", this);
    m_systemStatusModel = createModel<SystemStatusModel>("SystemStatusModel", this);
    m_radarSensorSettingsModel = createModel<RadarSensorSettingsModel>("RadarSensorSettingsModel", this);
    if (m_radarSensorSettingsModel != nullptr) {
        setRadarSensorSettingsClient(m_radarSensorSettingsModel);
        // Needs both ends, so SystemStatusModel has to be created ahead of
        // RadarSensorSettingsModel. If the order is swapped the pointer is still null here and the
        // connection is silently left out.
        if (m_systemStatusModel != nullptr) {
            connect(m_radarSensorSettingsModel, &RadarSensorSettingsModel::isRadarLayerOnChanged, m_systemStatusModel,
                    &SystemStatusModel::checkLayers);
        }
        // The settings journal's "Radar image" follows the overlay switch and the current radar.
        settings::Settings* settingsRoot = App::GetInstance() != nullptr ? App::GetInstance()->GetSettings() : nullptr;
        // As with the sensor list above, a journal that does not exist yet is not connected later.
        if (settings::SettingsJournal* journal = settingsRoot != nullptr ? settingsRoot->journal() : nullptr) {
            connect(m_radarSensorSettingsModel, &RadarSensorSettingsModel::settingSaved, journal,
                    &settings::SettingsJournal::onRadarSettingSaved);
        }
    }
    m_radarTargetModel = createModel<RadarTargetModel>("RadarTargetModel", this);
    m_chartObjectsModel = createModel<ChartObjectsModel>("ChartObjectsModel", this);
    m_backupModel = createModel<BackupModel>("BackupModel", this);
    m_targetsTableModel = createModel<TargetsTableModel>("TargetsTableModel", this);
    m_deadReconingModel = createModel<DeadReconingModel>("DeadReconingModel", this);
    m_windQmlModel = createModel<WindQmlModel>("WindQmlModel", this);
    // The controller takes the wind model as a constructor argument, so without the model there is
    // no controller either; postInitialize() then skips it.
    if (m_windQmlModel != nullptr) {
        m_windModelController = createModel<WindModelController>("WindModelController", m_windQmlModel, this);
    }
    m_radarRecordModel = createModel<RadarRecordModel>("RadarRecordModel", this);
    m_vncModel = createModel<VncModel>("VncModel", this);
    m_shortcutsModel = createModel<ShortcutsModel>("ShortcutsModel", this);
    m_tableViewManager = createModel<TableViewManager>("TableViewManager", this);
    m_docsModel = createModel<DocsModel>("DocsModel", this);
    m_aisMessagesModel = createAisMessagesModel(this);
    m_pointsOfInterestsModel = createPointsOfInterestsModel(this);
    if (m_aisMessagesModel != nullptr) {
        // The sender looks the data server up at each message instead of capturing it, so the
        // server may be created after this object. Without one the send returns false and leaves
        // number and sequence as they were; with one, both are references through which the
        // server's values can reach the caller.
        m_aisMessagesModel->setSender([](const std::string& sensorId, int channel, bool broadcast, bool safety,
                                         bool ack, unsigned mmsi, const std::string& text, unsigned long& number,
                                         unsigned char& sequence) {
            App* app = App::GetInstance();
            DataServer* dataServer = app != nullptr ? app->GetDataServer() : nullptr;
            if (dataServer == nullptr) {
                ECS_LOG(ERROR) << "Dataserver is nullptr";
                return false;
            }
            return dataServer->sendAisTextMessage(sensorId, static_cast<AISChannel>(channel), broadcast, safety, ack,
                                                  mmsi, text, number, sequence);
        });
    }
    m_sarModel = createModel<SARModel>("SARModel", this);
    if (m_sarModel != nullptr) {
        setSarGeometryClient(m_sarModel);
    }
    // The workstation list and the synchronisation with the master; the role handler fills the
    // list once App has created it.
    m_deviceNodesSettings = createModel<DeviceNodesSettings>("DeviceNodesSettings", this);
    m_syncModel = createModel<SyncModel>("SyncModel", this);
    // Like the types at the top of the constructor, these must be known to QML before a page that
    // uses them is loaded.
    WindPaintedItem::registerQml();
    RadarOscillogramItem::registerQml();
    WindQmlModel::registerQml();

    // Connected before App connects the same signal to its start of the components, so the
    // models are initialised first; the subclass's override runs.
    connect(this, &GuiBase::scenesReady, this, &GuiBase::postInitialize);
}

GuiBase::~GuiBase()
{
    // Sensor data may still arrive on the dispatcher's thread while the models go.
    setTimeSettingClient(nullptr);
    // The chart's pick must not reach the logbook pages while they go; their jobs are joined
    // while the root they read the chart scene through is still whole.
    setLogbookPickClient(nullptr);
    // The remaining clients are cleared while the models are still alive, so that nobody outside
    // can reach one that is being destroyed.
    setObjectInfoClient(nullptr);
    setRadarSensorSettingsClient(nullptr);
    setRoutesEditClient(nullptr);
    setSarGeometryClient(nullptr);
    setMarkersClient(nullptr);
    // The components read the list through the root until here.
    setSensorsListClient(nullptr);
    // Deleted by hand while this object is whole. QObject deletes children only in its own
    // destructor, after this body has run and the members are gone, which is too late for a model
    // that still reads through the root. The pointer is nulled so that a late lookup finds nothing
    // instead of a deleted object.
    delete m_sensorsListModel;
    m_sensorsListModel = nullptr;
    delete m_logbookModel;
    m_logbookModel = nullptr;
    if (m_brightnessQuery != nullptr) {
        // A query still running must not outlive its owner.
        m_brightnessQuery->disconnect(this);
        // The disconnect has to come first: killing the process can emit finished(), which would
        // run onBrightnessQueryFinished() during destruction and might start another query. The
        // wait gives the process time to end but holds the destructor up for a second at most.
        m_brightnessQuery->kill();
        m_brightnessQuery->waitForFinished(1000);
    }
}

void GuiBase::setModelInitialisationObserver(ModelInitialisationObserver observer)
{
    // The observer is shared by the whole process, not kept per object; an empty function removes
    // it.
    std::lock_guard<std::mutex> lock(g_creationCheckMutex);
    g_initialisationObserver = std::move(observer);
}

void GuiBase::noteModelInitialisation(const char* className)
{
    ModelInitialisationObserver observer;
    {
        // Only the copy is made under the lock. The mutex is not recursive, so an observer that
        // set its successor would deadlock if it were called while the lock is held.
        std::lock_guard<std::mutex> lock(g_creationCheckMutex);
        observer = g_initialisationObserver;
    }
    if (observer) {
        observer(className);
    }
}

void GuiBase::setModelCreationCheck(ModelCreationCheck check)
{
    std::lock_guard<std::mutex> lock(g_creationCheckMutex);
    g_creationCheck = std::move(check);
}

bool GuiBase::modelCreationAllowed(const char* className)
{
    // The check is the caller's code: it runs on a copy, with no lock held, so it may set the
    // next check itself.
    ModelCreationCheck check;
    {
        std::lock_guard<std::mutex> lock(g_creationCheckMutex);
        check = g_creationCheck;
    }
    // No check set means that everything is allowed; otherwise the check decides by class name.
    return !check || check(className);
}

// Without an engine or a root context it returns false before anything is published or connected.
// After that point only the window decides the result: a missing voyage processor is logged but
// does not make the call fail. The models are published and the screen scale is computed before
// initializeWindow(), so that QML created there finds both.
bool GuiBase::initialize(QQmlApplicationEngine* engine)
{
    m_engine = engine;
    if (m_engine == nullptr) {
        ECS_LOG(ERROR) << "QQmlApplicationEngine nullptr";
        return false;
    }
    QQmlContext* context = m_engine->rootContext();
    if (context == nullptr) {
        ECS_LOG(ERROR) << "context is nullptr";
        return false;
    }
    context->setContextProperty(QStringLiteral("Gui"), this);
    publishModels();

    if (EcsSettings* ecs = ecsSettings()) {
        // Connected before initializeScreen(), which reads the touch setting by itself; later
        // changes arrive through this signal.
        connect(ecs, &EcsSettings::settingChanged, this, &GuiBase::onEcsSettingChanged);
    }
    // The voyage processor's end of voyage resets the route-up orientation.
    App* app = App::GetInstance();
    // The processor has to exist by now, since the connections are not tried again. Both receivers
    // hear of the end of a voyage: this object for the chart orientation, the strip for its own
    // state.
    if (voyage::VoyageProcessor* processor = app != nullptr ? app->GetVoyageProcessor() : nullptr) {
        connect(processor, &voyage::VoyageProcessor::isVoyageActivatedChanged, this,
                &GuiBase::onVoyageActivatedChanged);
        // The grounding-check strip follows the voyage: the active leg's course to steer.
        if (m_groundCheckWidgetModel != nullptr) {
            // The strip takes two signals: whether a voyage is active, and the voyage parameters
            // while it runs.
            connect(processor, &voyage::VoyageProcessor::isVoyageActivatedChanged, m_groundCheckWidgetModel,
                    &GroundCheckWidgetModel::onVoyageActivatedChanged);
            connect(processor, &voyage::VoyageProcessor::voyageParametersChanged, m_groundCheckWidgetModel,
                    &GroundCheckWidgetModel::onVoyageParametersChanged);
        }
    } else {
        ECS_LOG(ERROR) << "voyageProcessor is nullptr";
    }

    // Must precede the window, because it computes the scale factor and the position of the scale
    // bar's border.
    initializeScreen();
    return initializeWindow(engine);
}

void GuiBase::publishModels()
{
    // initialize() has already tested the engine and its context; a caller from elsewhere would
    // have to do the same.
    QQmlContext* context = m_engine->rootContext();
    // In publication order. Models of subsystems not built yet are null and logged missing.
    if (m_logbookModel != nullptr) {
        // The logbook receives the context itself instead of being published under a single name
        // here.
        m_logbookModel->initialize(context);
    } else {
        ECS_LOG(ERROR) << "Failed create logbook";
    }
    publish(context, "AlertModel", m_alertModel, "Failed create AlertModel");
    publish(context, "KeyboardModel", m_virtualKeyboardModel, "Failed create Virtual Keyboard Model");
    publish(context, "NetworkDevicesModel", m_networkDevicesModel, "Failed create network NetworkDevicesModel");
    publish(context, "NetworkConnModel", m_networkConnectionsModel, "Failed create network NetworkConnModel");
    publish(context, "LicensesModel", m_licenses, "Failed create LicensesModel");
    publish(context, "CommonModel", m_commonModel, "Failed create CommonModel");
    // RoutesEditModel, then its "RoutesEventModel" and "RoutesHazardsModel".
    publish(context, "RoutesEditModel", m_routesEditModel, "Failed create RoutesEditModel");
    if (m_routesEditModel != nullptr) {
        // These two belong to the edit model and are fetched through it, so they can be reported
        // missing only when the edit model itself exists.
        publish(context, "RoutesEventModel", m_routesEditModel->eventModel(), "Failed create RoutesEventModel");
        publish(context, "RoutesHazardsModel", m_routesEditModel->hazardsModel(), "Failed create RoutesHazardsModel");
    }
    // RoutesListModel, then its "RoutesEncsModel"; only the list model is reported missing.
    publish(context, "RoutesListModel", m_routesListModel, "Failed create RoutesListModel");
    // Unlike most models, a missing RoutesEncsModel leaves no line in the log.
    if (m_routesListModel != nullptr && m_routesListModel->getEncsModel() != nullptr) {
        context->setContextProperty(QStringLiteral("RoutesEncsModel"), m_routesListModel->getEncsModel());
    }
    publish(context, "VoyageModel", m_voyageWidgetModel, "Failed create VoyageModel");
    publish(context, "GroundCheckModel", m_groundCheckWidgetModel, "Failed create GroundCheckModel");
    // SencWidgetModel, then "SACertsModel", "SencTreeModel", "JournalModel",
    // "SencUpdateListModel" and its "UpdateRecordsModel"; only the root is reported missing.
    publish(context, "SencModel", m_sencWidgetModel, "Failed create SencModel");
    if (m_sencWidgetModel != nullptr) {
        publish(context, "SACertsModel", m_sencWidgetModel->GetSACertsModel(), "Failed create SACertsModel");
        publish(context, "SencTreeModel", m_sencWidgetModel->GetSencTreeModel(), "Failed create SencTreeModel");
        publish(context, "JournalModel", m_sencWidgetModel->GetJournalTable(), "Failed create Journal model");
        publish(context, "SencUpdateListModel", m_sencWidgetModel->GetSencUpdateListModel(),
                "Failed create SencUpdateListModel model");
        // The list model may be null although the SENC model exists. The nullptr passed on in that
        // case makes publish() log the records model as missing too, instead of reaching through a
        // null pointer.
        SencUpdateListModel* updates = m_sencWidgetModel->GetSencUpdateListModel();
        publish(context, "UpdateRecordsModel", updates != nullptr ? updates->getUpdateRecordsModel() : nullptr,
                "Failed create UpdateRecordsModel model");
    }
    // "ObjectTreeModel" with "ObjectTableModel", both or neither.
    if (m_objInfoTreeModel != nullptr && m_objInfoTableModel != nullptr) {
        // The tree is initialised with the table in postInitialize(), and the two names are
        // published as a pair: if only one model exists, neither name is set.
        context->setContextProperty(QStringLiteral("ObjectTreeModel"), m_objInfoTreeModel);
        context->setContextProperty(QStringLiteral("ObjectTableModel"), m_objInfoTableModel);
    } else {
        // Passing nullptr uses publish() only for its log line; no property is set.
        publish(context, "ObjectTreeModel", nullptr, "Failed create models for object inspector");
    }
    publish(context, "MarkersModel", m_markersModel, "Failed create MarkersModel");
    publish(context, "TimeSettingModel", m_timeSettingModel, "Failed create TimeSettingModel");
    publish(context, "AisModel", m_aisModel, "Failed create AisModel");
    publish(context, "EchoSounderDiagramModel", m_echoSounderDiagramModel, "Failed create EchoSounderDiagramModel");
    publish(context, "SensorsSettings", m_sensorsListModel, "Failed create SensorsSettings");
    publish(context, "NavigationWidgetModel", m_navigationWidgetModel, "Failed create Navigation widget model");
    publish(context, "MessagesModel", m_messagesModel, "Failed create MessagesModel");
    publish(context, "SystemInfoModel", m_systemInfoModel, "Failed create SystemInfoModel");
    publish(context, "LoggerModel", m_loggerModel, "Failed create LoggerModel");
    publish(context, "RadarListModel", m_radarListModel, "Failed create RadarListModel");
    publish(context, "SARModel", m_sarModel, "Failed create SARModel");
    publish(context, "RadarSensorSettingsModel", m_radarSensorSettingsModel, "Failed create RadarSensorSettings");
    publish(context, "RadarTargetModel", m_radarTargetModel, "Failed create RadarTargetModel");
    publish(context, "PasswordController", m_passwordController, "Failed create PasswordController");
    publish(context, "TooltipControllerObj", m_tooltipController, "Failed create TooltipController");
    publish(context, "ToolsModel", m_toolsModel, "Failed create ToolsModel");
    publish(context, "ChartObjectsModel", m_chartObjectsModel, "Failed create ChartObjectsModel");
    publish(context, "SystemStatusModel", m_systemStatusModel, "Failed create SystemStatusModel");
    publish(context, "BackupModel", m_backupModel, "Failed create BackupModel");
    // TargetsTableModel initialises itself with the root context before it is published.
    if (m_targetsTableModel != nullptr) {
        m_targetsTableModel->initialize(context);
    }
    publish(context, "TargetsTableModel", m_targetsTableModel, "Failed create TargetsTableModel");
    publish(context, "DeadReconingModel", m_deadReconingModel, "Failed create DeadReconingModel");
    publish(context, "windModel", m_windQmlModel, "Failed create wind Qml Model");
    publish(context, "VncModel", m_vncModel, "Failed create VncModel");
    publish(context, "ShortcutsModel", m_shortcutsModel, "Failed create ShortcutsModel");
    publish(context, "RadarRecordModel", m_radarRecordModel, "Failed create RadarRecordModel");
    publish(context, "TableViewManager", m_tableViewManager, "Failed create TableViewManager");
    publish(context, "SettingsModel", m_settingsModel, "Failed create SettingsModel");
    publish(context, "DocsModel", m_docsModel, "Failed create documentation model");
    publish(context, "AisMessagesModel", m_aisMessagesModel, "Failed create AisMessagesModel");
    // The device list and the synchronisation model are optional without a log line: if one is
    // null its name is simply absent from the context.
    if (m_deviceNodesSettings != nullptr) {
        context->setContextProperty(QStringLiteral("DeviceNodeSettingsModel"), m_deviceNodesSettings);
    }
    if (m_syncModel != nullptr) {
        context->setContextProperty(QStringLiteral("SyncModel"), m_syncModel);
    }
    // Covers waterpost models created before the engine was known. If they are created later,
    // createWaterpostsModels() publishes them itself.
    publishWaterpostsModels();
}

// May be called again: models that exist are kept, and time is used only for those still to be
// created. If the controller could not be made, the waterposts model stays and the next call tries
// only the controller. The model's own initialisation belongs to postInitialize().
bool GuiBase::createWaterpostsModels(utils::TimeSource* time)
{
    if (m_waterpostsModel == nullptr) {
        m_waterpostsModel = createModel<WaterpostsModel>("WaterpostsModel", this, time);
    }
    if (m_waterpostsModel == nullptr) {
        ECS_LOG(ERROR) << "Failed create WaterpostsModel";
        return false;
    }
    if (m_waterpostController == nullptr) {
        m_waterpostController = createModel<WaterpostController>("WaterpostController", m_waterpostsModel, this, time);
    }
    if (m_waterpostController == nullptr) {
        ECS_LOG(ERROR) << "Failed create WaterpostController";
        return false;
    }
    // Before initialize() has stored the engine there is nothing to publish to; initialize() then
    // does it through publishModels().
    if (m_engine != nullptr) {
        publishWaterpostsModels();
    }
    return true;
}

void GuiBase::publishWaterpostsModels()
{
    // Only a root that made them publishes them; the pages bind to the names when present.
    if (m_engine == nullptr || m_engine->rootContext() == nullptr) {
        return;
    }
    // Each name is set on its own, so a model without a controller is still published. Setting a
    // name again to the same object does no harm.
    if (m_waterpostsModel != nullptr) {
        m_engine->rootContext()->setContextProperty(QStringLiteral("WaterpostsModel"), m_waterpostsModel);
    }
    if (m_waterpostController != nullptr) {
        m_engine->rootContext()->setContextProperty(QStringLiteral("WaterpostsController"), m_waterpostController);
    }
}

void GuiBase::postInitialize()
{
    // The models' own initialisation, in this order: SARModel, VirtualKeyboardModel,
    // RoutesListModel, RoutesEditModel, VoyageWidgetModel, ObjInfoTreeModel (given the
    // ObjInfoTableModel), WaterpostsModel, GroundCheckWidgetModel, NetworkDevicesModel,
    // NetworkConnectionsModel, MarkersModel, CommonModel, AlertModel, SencWidgetModel,
    // NavigationWidgetModel, AisModel, SensorsListModel, EchoSounderDiagramModel,
    // SystemInfoModel, SystemStatusModel, RadarListModel, RadarSensorSettingsModel,
    // BackupModel, DeadReconingModel, TimeSettingModel, WindModelController, ShortcutsModel
    // (given the ShortcutsManager), SettingsModel. Each joins here with its subsystem.
    initializeModel("SARModel", m_sarModel);
    initializeModel("VirtualKeyboardModel", m_virtualKeyboardModel);
    initializeModel("RoutesListModel", m_routesListModel);
    initializeModel("RoutesEditModel", m_routesEditModel);
    initializeModel("VoyageWidgetModel", m_voyageWidgetModel);
    // The table may be null here, as the two are created independently; the tree's initialize() is
    // given whatever there is.
    if (m_objInfoTreeModel != nullptr) {
        m_objInfoTreeModel->initialize(m_objInfoTableModel);
    }
    initializeModel("WaterpostsModel", m_waterpostsModel);
    initializeModel("GroundCheckWidgetModel", m_groundCheckWidgetModel);
    initializeModel("NetworkDevicesModel", m_networkDevicesModel);
    initializeModel("NetworkConnectionsModel", m_networkConnectionsModel);
    initializeModel("MarkersModel", m_markersModel);
    initializeModel("CommonModel", m_commonModel);
    initializeModel("AlertModel", m_alertModel);
    initializeModel("SencWidgetModel", m_sencWidgetModel);
    initializeModel("NavigationWidgetModel", m_navigationWidgetModel);
    initializeModel("AisModel", m_aisModel);
    // The device watcher exists once the components are created, after the root.
    App* const application = App::GetInstance();
    // Connected before the sensor list is initialised just below, so that a change signalled
    // during that step already reaches the device watcher. Unique connections keep a second run of
    // this method from having checkSensors called twice for one signal.
    if (devices::ExternalDevices* devices = application != nullptr ? application->GetExternalDevices() : nullptr) {
        if (m_sensorsListModel != nullptr) {
            connect(m_sensorsListModel, &SensorsListModel::sensorsListChanged, devices,
                    &devices::ExternalDevices::checkSensors, Qt::UniqueConnection);
            connect(m_sensorsListModel, &SensorsListModel::sensorSwithed, devices,
                    &devices::ExternalDevices::checkSensors, Qt::UniqueConnection);
        }
    }
    initializeModel("SensorsListModel", m_sensorsListModel);
    initializeModel("EchoSounderDiagramModel", m_echoSounderDiagramModel);
    initializeModel("SystemInfoModel", m_systemInfoModel);
    initializeModel("SystemStatusModel", m_systemStatusModel);
    initializeModel("RadarListModel", m_radarListModel);
    initializeModel("RadarSensorSettingsModel", m_radarSensorSettingsModel);
    initializeModel("BackupModel", m_backupModel);
    initializeModel("DeadReconingModel", m_deadReconingModel);
    initializeModel("TimeSettingModel", m_timeSettingModel);
    // Handled by hand with its own null test, so that the observer hears of the class only if the
    // controller exists, and hears of it before initialize() runs.
    if (m_windModelController != nullptr) {
        noteModelInitialisation("WindModelController");
        m_windModelController->initialize();
    }
    if (m_shortcutsModel != nullptr) {
        noteModelInitialisation("ShortcutsModel");
        // Takes an argument, which is why the observer is notified by hand here instead of through
        // initializeModel().
        m_shortcutsModel->initialize(m_shortcutsManager);
    }
    // SettingsModel comes last, after the models whose subsystems it stands beside have been
    // initialised.
    initializeModel("SettingsModel", m_settingsModel);

    // The data server watches the window's input for the bridge watch alarm.
    App* app = App::GetInstance();
    DataServer* dataServer = app != nullptr ? app->GetDataServer() : nullptr;
    VLMWindow* window = getWindow(0);
    // A missing data server is logged, while a missing window is passed over silently. If the
    // filter is already installed on the window, Qt moves it instead of adding it twice, so
    // running this again is harmless.
    if (dataServer == nullptr) {
        ECS_LOG(ERROR) << "Dataserver is nullptr";
    } else if (window != nullptr) {
        window->installEventFilter(dataServer);
    }

    if (m_licenses != nullptr) {
        // The directory ends in the application's display name, so that name has to be set before
        // the scenes are ready, and changing it means a different licence directory.
        const QString licensesPath = systemPath(QStringLiteral("/opt/velmora/zephra/share/licenses/") +
                                                QGuiApplication::applicationDisplayName());
        // A failure is only logged; start-up goes on without the licence texts.
        if (!m_licenses->loadLicenses(licensesPath)) {
            ECS_LOG(ERROR) << "Failed to load licenses:" << licensesPath.toStdString();
        }
    }

    // What follows depends on the stored common data and is skipped without it. Steps that do not
    // need that data belong above this line.
    CommonData* common = commonData("common settings is nullptr");
    if (common == nullptr) {
        return;
    }
    const QString openedWidget = common->getCommonData(CommonData::OPENED_BASEMENT_WIDGET).toString();
    if (!openedWidget.isEmpty()) {
        // Emitted after the initialisation above, so that the widget being reopened meets models
        // that are ready. An empty name means that no widget was open, and nothing is sent.
        emit openWidget(openedWidget);
    }
    // Restores the standard display from the stored flag through activateSTDDisplay() directly.
    // Going through setSTDDisplayEnabled(true) would also call rememberPreviousPreset(), at a
    // moment when the user has not switched anything.
    if (common->getCommonData(CommonData::STANDART_DISPLAY_ENABLED).toBool()) {
        activateSTDDisplay();
    }
}

// Belongs before the destructor, which already deletes the logbook model. Each of the three models
// may be missing, so each is tested separately.
void GuiBase::shutdown()
{
    // The column widths still on their way reach the user's directory while it surely exists:
    // the host may remove the configuration root as soon as the module is released.
    if (m_tableViewManager != nullptr) {
        m_tableViewManager->flush();
    }
    if (m_targetsTableModel != nullptr) {
        m_targetsTableModel->shutdown();
    }
    if (m_logbookModel != nullptr) {
        m_logbookModel->shutdown();
    }
}

bool GuiBase::activateSTDDisplay()
{
    // A StandardDisplay is made for each call from the current settings root and discarded
    // afterwards, so it carries nothing over between calls. The stored flag is left alone here;
    // setSTDDisplayEnabled() writes it.
    return StandardDisplay(settingsRoot(), this).activate();
}

bool GuiBase::deactivateSTDDisplay()
{
    return StandardDisplay(settingsRoot(), this).deactivate();
}

bool GuiBase::setSTDDisplayEnabled(bool enabled)
{
    CommonData* common = commonData("commonSettings is nullptr");
    if (common == nullptr) {
        return false;
    }
    // The order inside the && matters: the present preset must be remembered before activation
    // replaces it, and if remembering fails nothing is activated. Switching off needs only the one
    // call.
    const bool switched = enabled ? StandardDisplay(settingsRoot(), this).rememberPreviousPreset() && activateSTDDisplay()
                                  : deactivateSTDDisplay();
    if (!switched) {
        return false;
    }
    // Written and announced only after the switch has succeeded, so that a failed attempt leaves
    // the stored flag, and with it the next start, as they were.
    common->setCommonData(CommonData::STANDART_DISPLAY_ENABLED, enabled);
    emit stdDisplayEnabledChanged(enabled);
    return true;
}

bool GuiBase::getSTDDisplayEnabled() const
{
    CommonData* common = commonData("commonSettings is nullptr");
    // Without common data the standard display counts as off.
    if (common == nullptr) {
        return false;
    }
    return common->getCommonData(CommonData::STANDART_DISPLAY_ENABLED).toBool();
}

// ---------------------------------------------------------------------------------------
// Window and scenes

QQuickWindow* GuiBase::getQuickWindow(unsigned index) const
{
    if (m_engine == nullptr) {
        return nullptr;
    }
    // The index counts all root objects of the engine, not just windows. With a window and one
    // plain object as roots, index 0 gives the window, index 1 gives nullptr through the cast, and
    // index 2 gives nullptr because it is out of range.
    const QList<QObject*> roots = m_engine->rootObjects();
    if (index >= static_cast<unsigned>(roots.size())) {
        return nullptr;
    }
    return qobject_cast<QQuickWindow*>(roots.at(static_cast<int>(index)));
}

VLMWindow* GuiBase::getWindow(unsigned index) const
{
    // qobject_cast accepts nullptr, so a missing window and one of another type both come out as
    // nullptr.
    return qobject_cast<VLMWindow*>(getQuickWindow(index));
}

IScene* GuiBase::getScene(const QString& name, unsigned windowIndex) const
{
    VLMWindow* window = getWindow(windowIndex);
    if (window == nullptr) {
        return nullptr;
    }
    // Searches by object name at any depth, following QObject parents rather than visual ones.
    // Several items may carry the name; the first that implements IScene is returned and the
    // others are passed over.
    const QList<QQuickItem*> items = window->findChildren<QQuickItem*>(name);
    for (QQuickItem* item : items) {
        if (auto* scene = qobject_cast<IScene*>(item)) {
            return scene;
        }
    }
    return nullptr;
}

ISDKScene* GuiBase::mainSdkScene() const
{
    // The two log lines tell a missing scene item from one that has no SDK scene. Callers have to
    // test the result in both cases.
    IScene* scene = getScene(QStringLiteral("main"));
    if (scene == nullptr) {
        ECS_LOG(ERROR) << "main scene is nullptr";
        return nullptr;
    }
    ISDKScene* sdkScene = scene->getSDKScene();
    if (sdkScene == nullptr) {
        ECS_LOG(ERROR) << "sdk scene is nullptr";
    }
    return sdkScene;
}

// ---------------------------------------------------------------------------------------
// Messages. Callers on other threads (the dispatcher's, the thread pool's) are handed over
// to the GUI thread, where the model, its timer and QML live.

void GuiBase::runOnGuiThread(std::function<void()> call)
{
    // On the GUI thread the call runs at once, so its effect is there when the method returns.
    // From any other thread it is only queued, and the caller goes on before it has run; what the
    // call needs must therefore be captured by value.
    if (QThread::currentThread() == thread()) {
        call();
    } else {
        utils::QueuedCall::post(this, std::move(call));
    }
}

void GuiBase::addMessage(const QString& message, int liveTimeSeconds)
{
    // Copies of the text and the time travel with the call, since the caller's references may be
    // gone by the time it runs. The model pointer is tested inside, on the GUI thread, where it is
    // used.
    runOnGuiThread([this, message, liveTimeSeconds]() {
        if (m_messagesModel != nullptr) {
            m_messagesModel->addMessage(message, liveTimeSeconds);
        }
    });
}

void GuiBase::addMessage(const QString& message)
{
    // Goes through the other overload, so the default duration is the only difference.
    addMessage(message, kDefaultMessageSeconds);
}

void GuiBase::addPermanentMessage(const QString& key, const QString& message)
{
    runOnGuiThread([this, key, message]() {
        if (m_messagesModel != nullptr) {
            m_messagesModel->addPermanentMessage(key, message);
        }
    });
}

void GuiBase::removePermanentMessage(const QString& key)
{
    // Takes the same way as adding a message, because a removal may also come from another thread.
    runOnGuiThread([this, key]() {
        if (m_messagesModel != nullptr) {
            m_messagesModel->removePermanentMessage(key);
        }
    });
}

// ---------------------------------------------------------------------------------------
// Service privileges

void GuiBase::setServicePrivilegesTimer(QTimer* timer)
{
    // The former timer is disconnected and stopped but not deleted; it stays with whoever supplied
    // it. Without the disconnect, two timers could count the same minutes down.
    if (m_servicePrivilegesTimer != nullptr) {
        disconnect(m_servicePrivilegesTimer, nullptr, this, nullptr);
        m_servicePrivilegesTimer->stop();
    }
    m_servicePrivilegesTimer = timer;
    // nullptr is allowed and means privileges without a time limit. The interval is up to the
    // caller, but each timeout is counted as one minute, so a timer with another interval would
    // make the announced time wrong.
    if (timer != nullptr) {
        connect(timer, &QTimer::timeout, this, &GuiBase::servicePrivilegesTick);
    }
}

QTimer* GuiBase::servicePrivilegesTimer() const
{
    return m_servicePrivilegesTimer;
}

void GuiBase::setIsAdminPrivilegesEnabled(bool enabled)
{
    // Revoking does not ask whether anything was granted, so it also clears a leftover message and
    // emits the signal when the privileges were already off. The state is changed before the
    // signal, so slots that read it get the new value.
    if (!enabled) {
        if (m_servicePrivilegesTimer != nullptr) {
            m_servicePrivilegesTimer->stop();
        }
        m_servicePrivilegesMinutes = 0;
        removePermanentMessage(kServicePrivilegesKey);
        m_adminPrivileges = false;
        emit isAdminPrivilegesEnabledChanged();
        return;
    }
    if (m_adminPrivileges) {
        // Already granted: the countdown goes on.
        return;
    }
    m_adminPrivileges = true;
    emit isAdminPrivilegesEnabledChanged();
    // The timer decides between the two forms: with one, the minutes are announced and counted
    // down; without one, the privileges last until they are revoked explicitly.
    if (m_servicePrivilegesTimer != nullptr) {
        m_servicePrivilegesMinutes = kServicePrivilegesMinutes;
        addPermanentMessage(kServicePrivilegesKey,
                            tr("Service privileges are granted for %1 minutes").arg(m_servicePrivilegesMinutes));
        m_servicePrivilegesTimer->start();
    } else {
        addPermanentMessage(kServicePrivilegesKey, tr("Service privileges are granted"));
    }
}

void GuiBase::servicePrivilegesTick()
{
    // A timeout may still arrive when nothing is granted; it must neither count nor announce
    // anything.
    if (!m_adminPrivileges) {
        return;
    }
    // One minute has passed; the privileges end when the announced time is used up.
    if (m_servicePrivilegesMinutes > 0) {
        // Starting from 3, the message first says 3, then 2 and 1 after the first two timeouts,
        // and the third timeout revokes the privileges. The test above keeps the counter from
        // going below 0.
        --m_servicePrivilegesMinutes;
    }
    if (m_servicePrivilegesMinutes == 0) {
        // Uses the ordinary revocation, which also stops the timer, removes the message and emits
        // the signal.
        setIsAdminPrivilegesEnabled(false);
        return;
    }
    addPermanentMessage(kServicePrivilegesKey,
                        tr("Service privileges are granted for %1 minutes").arg(m_servicePrivilegesMinutes));
    if (m_servicePrivilegesTimer != nullptr) {
        // Needed for a single-shot timer, which would otherwise stop after the first minute; a
        // repeating timer merely begins its interval anew.
        m_servicePrivilegesTimer->start();
    }
}

// ---------------------------------------------------------------------------------------
// Scene memory

bool GuiBase::isOverviewLentToTheLoupe(const QString& scene) const
{
    // Only the overview is borrowed by the loupe, so for other scenes the window need not be
    // looked up.
    if (scene != QLatin1String("overview")) {
        return false;
    }
    VLMWindow* window = getWindow(0);
    // The state machine is tested before the current state is asked for. Without a window or a
    // state machine the loupe cannot be active, and the view is stored as usual.
    return window != nullptr && window->stateMachine() != nullptr &&
           window->getCurrentStateType() == LoupeStateType;
}

void GuiBase::sceneScaleChanged(const QString& scene, double scale)
{
    CommonData* common = commonData("commonSettings is nullptr");
    if (common == nullptr) {
        return;
    }
    if (isOverviewLentToTheLoupe(scene)) {
        // The loupe's magnified view is not the user's: leaving the loupe puts the overview
        // back, and a quit in the loupe starts the next time with the view from before it.
        return;
    }
    if (!std::isfinite(scale) || scale <= 0.) {
        // A scene without charts reports no usable scale; keep the last good one.
        return;
    }
    // The scales of all scenes share one setting, so the whole map is read, changed and written
    // back. With main at 50000 stored, a change of overview to 200000 leaves both entries; writing
    // only the new one would lose main. If nothing is stored yet, toMap() yields an empty map.
    QVariantMap scales = common->getCommonData(CommonData::SCENES_SCALES).toMap();
    scales.insert(scene, scale);
    common->setCommonData(CommonData::SCENES_SCALES, scales);
}

void GuiBase::scenePositionChanged(const QString& scene, const QGeoCoordinate& position)
{
    CommonData* common = commonData("commonSettings is nullptr");
    if (common == nullptr) {
        return;
    }
    // The same exception as for the scale: the centre shown while the loupe is active must not
    // replace the user's own.
    if (isOverviewLentToTheLoupe(scene)) {
        return;
    }
    if (!position.isValid()) {
        // Stored as text, an invalid centre would come back as 0;0 at the next start.
        return;
    }
    QVariantMap positions = common->getCommonData(CommonData::SCENES_POSITION).toMap();
    // A latitude of 59.93863 and a longitude of 30.31413 are stored as 59.939;30.314. Three
    // decimals of a degree of latitude are steps of about 111 metres, so the centre returns only
    // approximately. QString::number() writes a decimal point whatever the locale, which keeps the
    // text readable on another system language.
    positions.insert(scene, QString::number(position.latitude(), 'f', 3) + QLatin1Char(';') +
                                QString::number(position.longitude(), 'f', 3));
    common->setCommonData(CommonData::SCENES_POSITION, positions);
}

// ---------------------------------------------------------------------------------------
// Screen scale and display geometry

void GuiBase::setScaleFactor(double scaleFactor)
{
    // Skipping an unchanged value keeps QML from laying everything out again when the formula
    // gives the same result.
    if (fuzzyEqual(scaleFactor, m_scaleFactor)) {
        return;
    }
    m_scaleFactor = scaleFactor;
    emit scaleFactorChanged(scaleFactor);
}

void GuiBase::setScaleBarRightBorderPos(int position)
{
    if (position == m_scaleBarRightBorderPos) {
        return;
    }
    m_scaleBarRightBorderPos = position;
    emit scaleBarRightBorderPosChanged(position);
}

double GuiBase::touchFactor() const
{
    EcsSettings* ecs = ecsSettings();
    if (ecs == nullptr) {
        ECS_LOG(ERROR) << "ecsSettings is nullptr";
        return 1.0;
    }
    // Controls are enlarged by 15 percent on a touch screen. When the settings are missing, the
    // factor is 1.0, as without touch.
    return ecs->getSetting(EcsSettings::SYSTEM_IS_TOUCH_SCREEN).toBool() ? 1.15 : 1.0;
}

void GuiBase::applyScaleFormula()
{
    // At one and a half times the default DPI, a screen factor of 1 and a touch screen, the scale
    // is 1.5 * 1 * 1.15 = 1.725. It is computed from its inputs each time and never multiplied
    // onto the old scale, so repeated calls do not add up.
    setScaleFactor(m_dpi / m_defaultDpi * m_screenFactor * touchFactor());
}

void GuiBase::initializeScreen()
{
    ECS_LOG(TRACE) << "Initializing view:";
    // May be nullptr when no screen is connected; the uses below test for it.
    QScreen* screen = QGuiApplication::primaryScreen();

    // The saved file takes precedence over the screen. The DPI that the screen reports is used
    // only if the file cannot be opened; a file that opens but holds no usable DPI leads to the
    // default instead.
    QFile file(systemPath(settings::Settings::kGraphicFilePath));
    if (file.open(QIODevice::ReadOnly | QIODevice::Text)) {
        QByteArray contents = file.readAll();
        file.close();
        // Everything from the first zero byte on is cut off, because the JSON parser rejects a
        // document with such bytes after its end and both values would be lost.
        const int zero = contents.indexOf('\0');
        if (zero >= 0) {
            contents.truncate(zero);
        }
        // Contents that cannot be parsed give an empty object, so both values then fall back to
        // their defaults below.
        const QJsonObject object = QJsonDocument::fromJson(contents).object();
        // A DPI that is not a whole number above 1, or a factor that is not positive, counts
        // as absent.
        const int dpi = object.value(QStringLiteral("dpi")).toInt(0);
        const double factor = object.value(QStringLiteral("screenFactor")).toDouble(0.);
        // The two values are judged separately: a file with a DPI of 120 and a factor of 0 keeps
        // the 120 and takes only the default factor.
        m_screenFactor = factor > 0. ? factor : m_defaultScreenFactor;
        m_dpi = dpi > 1 ? dpi : m_defaultDpi;
    } else {
        ECS_LOG(TRACE) << "graphic.json not found";
        m_dpi = screen != nullptr ? screen->logicalDotsPerInch() : m_defaultDpi;
        m_screenFactor = m_defaultScreenFactor;
    }

    // Both calls read m_dpi, and the formula also reads m_screenFactor, so they must follow the
    // branches above.
    applyScaleFormula();
    calcScaleBarRightBorderPos();

    if (screen != nullptr) {
        const QSize size = screen->size();
        ECS_LOG(TRACE) << "Screen width: " << size.width();
        ECS_LOG(TRACE) << "Screen height: " << size.height();
        // A height of 0 is logged as proportion 0 instead of dividing by it.
        ECS_LOG(TRACE) << "Screen proportion: " << (size.height() > 0 ? double(size.width()) / size.height() : 0.);
    }
    ECS_LOG(TRACE) << "Screen DPI: " << m_dpi;
    ECS_LOG(TRACE) << "Scale factor: " << m_scaleFactor;
}

// 0.03937 is the number of inches in a millimetre. At 96 DPI this gives 0.03937 * 96 * 4.5 =
// 17.008, rounded up to 18, so the distance is never shorter than asked for.
void GuiBase::calcScaleBarRightBorderPos()
{
    // 4.5 millimetres in pixels.
    setScaleBarRightBorderPos(static_cast<int>(std::ceil(0.03937 * m_dpi * 4.5)));
}

void GuiBase::setScreenFactor(double screenFactor)
{
    // NaN is equal to nothing here, so it is not taken for an unchanged value and is rejected with
    // a log line below.
    if (fuzzyEqual(screenFactor, m_screenFactor)) {
        return;
    }
    if (!std::isfinite(screenFactor) || screenFactor <= 0.) {
        ECS_LOG(ERROR) << "invalid screen factor: " << screenFactor;
        return;
    }
    m_screenFactor = screenFactor;
    // The new factor applies even if saving fails; saveGeometry() logs that, and only the next
    // start would be without it.
    saveGeometry();
    applyScaleFormula();
}

void GuiBase::setDpi(double dpi)
{
    if (fuzzyEqual(dpi, m_dpi)) {
        return;
    }
    // The same lower limit as when the file is read: a DPI of 1 or less would be treated as absent
    // at the next start.
    if (!std::isfinite(dpi) || dpi <= 1.) {
        ECS_LOG(ERROR) << "invalid dpi: " << dpi;
        return;
    }
    m_dpi = dpi;
    // Sent before the scale is recomputed, so a slot on dpiChanged still sees the old scale
    // factor; the new one follows with scaleFactorChanged.
    emit dpiChanged(dpi);
    saveGeometry();
    applyScaleFormula();
}

bool GuiBase::saveGeometry()
{
    const QString path = systemPath(settings::Settings::kGraphicFilePath);
    // The directory may not exist on a first start. The result is not looked at here, because a
    // directory that could not be made shows up as a failed write below.
    QDir().mkpath(QFileInfo(path).absolutePath());
    QJsonObject object;
    // Both values are written each time, since the file is replaced as a whole and changing one
    // must not drop the other.
    object.insert(QStringLiteral("dpi"), m_dpi);
    object.insert(QStringLiteral("screenFactor"), m_screenFactor);
    const QByteArray contents = QJsonDocument(object).toJson(QJsonDocument::Indented);
    QString error;
    QString movedAside;
    const utils::WholeFile::WriteResult written = utils::WholeFile::write(path, contents, error, &movedAside);
    // Reported apart from the result, since the text can be set whether or not the write went
    // well.
    if (!movedAside.isEmpty()) {
        ECS_LOG(WARNING) << movedAside.toStdString();
    }
    // Failure to open is kept apart from the other failures because its log line names the path
    // and the reason; either way the caller gets false.
    if (written == utils::WholeFile::WriteResult::CannotOpen) {
        ECS_LOG(ERROR) << "Failed to open " << path.toStdString() << ": " << error.toStdString();
        return false;
    }
    if (written != utils::WholeFile::WriteResult::Written) {
        ECS_LOG(ERROR) << "Failed to save screenFactor";
        return false;
    }
    return true;
}

// ---------------------------------------------------------------------------------------
// Settings reactions

void GuiBase::onEcsSettingChanged(EcsSettings::E_EcsSettings setting, const QVariant& value)
{
    // The handlers read the settings again instead of using the value passed in, so they rely on
    // the new value being stored before the signal is sent.
    Q_UNUSED(value)
    switch (setting) {
    case EcsSettings::SYSTEM_IS_TOUCH_SCREEN:
        // From the formula, so the same value written twice leaves the scale as it is.
        applyScaleFormula();
        break;
    case EcsSettings::SYSTEM_DISPLAY_PALETTE:
    case EcsSettings::SYSTEM_DISPLAY_BRIGHT_DAY:
    case EcsSettings::SYSTEM_DISPLAY_BRIGHT_DUSK:
    case EcsSettings::SYSTEM_DISPLAY_BRIGHT_NIGHT:
        // A change to the brightness of a palette not in use leads here too. It does no harm,
        // because currentPaletteBrightness() reads only the value of the palette selected now.
        processDisplayBright();
        break;
    default:
        break;
    }
}

void GuiBase::onVoyageActivatedChanged(bool active)
{
    // Only the end of a voyage matters; starting one leaves the orientation as the user set it.
    if (active) {
        return;
    }
    EcsSettings* ecs = ecsSettings();
    if (ecs == nullptr) {
        ECS_LOG(ERROR) << "ecsSettings is nullptr";
        return;
    }
    // Route-up has no route to follow once the voyage ends.
    if (ecs->getSetting(EcsSettings::CHART_ORIENTATION).toInt() == 3) {
        // Only value 3 is replaced, so another orientation chosen during the voyage survives its
        // end.
        ecs->setSetting(EcsSettings::CHART_ORIENTATION, 0, true);
    }
}

// ---------------------------------------------------------------------------------------
// Monitor brightness through xrandr

double GuiBase::currentPaletteBrightness(bool* ok) const
{
    *ok = false;
    // Without settings ok stays false, and the caller must then leave the monitor alone; the 1.0
    // returned is only a filler.
    EcsSettings* ecs = ecsSettings();
    if (ecs == nullptr) {
        return 1.0;
    }
    *ok = true;
    switch (ecs->getSetting(EcsSettings::SYSTEM_DISPLAY_PALETTE).toInt()) {
    case 0:
        return ecs->getSetting(EcsSettings::SYSTEM_DISPLAY_BRIGHT_DAY).toDouble();
    case 1:
        return ecs->getSetting(EcsSettings::SYSTEM_DISPLAY_BRIGHT_DUSK).toDouble();
    case 2:
        return ecs->getSetting(EcsSettings::SYSTEM_DISPLAY_BRIGHT_NIGHT).toDouble();
    // An unknown palette counts as valid and gets full brightness, unlike missing settings, where
    // ok is false.
    default:
        return 1.0;
    }
}

void GuiBase::processDisplayBright()
{
    // At most one query runs at a time. If a slider sends ten changes while it runs, they set the
    // same flag ten times and cause one further query, not ten.
    if (m_brightnessQuery != nullptr) {
        // The running query ends with the values read then; one more follows for the newest.
        m_brightnessQueryPending = true;
        return;
    }
    // The member also marks that a query is running and is what the finish handler works on, so it
    // is set before the process is started.
    m_brightnessQuery = new QProcess(this);
    m_brightnessQuery->setProcessChannelMode(QProcess::SeparateChannels);
    connect(m_brightnessQuery, qOverload<int, QProcess::ExitStatus>(&QProcess::finished), this,
            &GuiBase::onBrightnessQueryFinished);
    // Only a failed start is handled here, because finished() is not emitted in that case. After a
    // crash or a kill finished() does follow, and handling those errors too would run the handler
    // twice.
    connect(m_brightnessQuery, &QProcess::errorOccurred, this, [this](QProcess::ProcessError error) {
        if (error == QProcess::FailedToStart) {
            // No xrandr on this system: the brightness stays as it is.
            onBrightnessQueryFinished();
        }
    });
    // A query that hangs (no X server answering) must not keep the brightness from changing.
    QTimer::singleShot(5000, m_brightnessQuery, [query = m_brightnessQuery]() { query->kill(); });
    // Started after the signals are connected, so that an immediate failure is not missed. The
    // timer above has the query as its context object, so it is dropped if the query is deleted
    // before the five seconds are over.
    m_brightnessQuery->start(QStringLiteral("xrandr"), {QStringLiteral("--query")}, QIODevice::ReadOnly);
}

void GuiBase::onBrightnessQueryFinished()
{
    QProcess* query = m_brightnessQuery;
    if (query == nullptr) {
        return;
    }
    // Cleared before anything else, so that the processDisplayBright() at the end can start a new
    // query and a second signal from this one finds nothing to do.
    m_brightnessQuery = nullptr;
    // Called from the process's own signal, so it cannot be deleted right here. Deletion waits for
    // the event loop, which also keeps the object readable for the rest of this method.
    query->deleteLater();

    QString output;
    // A query killed by the timeout does not count as a normal exit, so its partial output is
    // ignored and no monitor is changed.
    if (query->error() != QProcess::FailedToStart && query->exitStatus() == QProcess::NormalExit &&
        query->exitCode() == 0) {
        const QStringList lines = QString::fromLocal8Bit(query->readAllStandardOutput()).split(QLatin1Char('\n'));
        for (const QString& line : lines) {
            // A line such as "HDMI-1 connected primary 1920x1080+0+0" yields HDMI-1, the text
            // before the first space. The first such line wins; if no output is marked primary,
            // the name stays empty and the brightness is left as it is.
            if (line.contains(QLatin1String(" primary"))) {
                output = line.section(QLatin1Char(' '), 0, 0).trimmed();
                break;
            }
        }
    }

    if (!output.isEmpty()) {
        bool ok = false;
        const double brightness = currentPaletteBrightness(&ok);
        // A result of 0 means only that xrandr was started, so the log line does not prove that
        // the brightness has changed.
        if (ok && setMonitorBright(brightness, output.toStdString()) == 0) {
            ECS_LOG(TRACE) << "Set monitor " << output.toStdString() << " bright to " << brightness;
        }
    }

    // Also reached when the query failed, so a change made meanwhile gets its own attempt. The
    // flag is cleared first; otherwise each query would be followed by another without end.
    if (m_brightnessQueryPending) {
        m_brightnessQueryPending = false;
        processDisplayBright();
    }
}

int GuiBase::setMonitorBright(double bright, const std::string& output)
{
    const QString name = QString::fromStdString(output);
    // The name came from xrandr; it is passed as one argument and never through a shell.
    if (name.isEmpty() || name.startsWith(QLatin1Char('-')) || !std::isfinite(bright)) {
        // An empty name addresses no output, and one beginning with a dash would be read by xrandr
        // as an option. A brightness that is NaN or infinite cannot be written as a usable number.
        return -1;
    }
    // The fixed format writes 0.75 as 0.750000, never in exponent form.
    const QStringList arguments{QStringLiteral("--output"), name, QStringLiteral("--brightness"),
                                QString::asprintf("%f", bright)};
    // Runs detached, so the GUI does not wait and the exit code of xrandr is not known: 0 stands
    // for started, -1 for not started.
    return QProcess::startDetached(QStringLiteral("xrandr"), arguments) ? 0 : -1;
}

// ---------------------------------------------------------------------------------------
// Other services

QStringList GuiBase::getDefaultLanguages() const
{
    QCoreApplication* application = QCoreApplication::instance();
    if (application == nullptr) {
        return {};
    }
    // The list is read from a property that has to be set on the application object beforehand; if
    // it is not set, the result is an empty list.
    return application->property("supportedLanguages").toStringList();
}

void GuiBase::clearCache()
{
    App* app = App::GetInstance();
    if (app != nullptr && app->getEngine() != nullptr) {
        // Makes QML components be read and compiled again the next time they are loaded; objects
        // already on screen stay as they are.
        app->getEngine()->clearComponentCache();
    }
}

bool GuiBase::shootScreen(const QString& fileName)
{
    QScreen* screen = QGuiApplication::primaryScreen();
    if (screen == nullptr) {
        ECS_LOG(ERROR) << "screen is nullptr";
        return false;
    }
    // Window 0 stands for the whole screen, so other programs' windows are captured too. A
    // platform that does not permit this gives a null pixmap, and the method returns false without
    // a log line.
    const QPixmap pixmap = screen->grabWindow(0);
    if (pixmap.isNull()) {
        return false;
    }
    // The image goes to a buffer, which has no file name to tell the format from, so the format is
    // taken from the suffix: chart.png gives png.
    const QByteArray format = QFileInfo(fileName).suffix().toLatin1();
    QByteArray image;
    QBuffer buffer(&image);
    // Encoded in memory first, so that an unsupported format or a failed encoding returns before
    // the target file is touched.
    if (!buffer.open(QIODevice::WriteOnly) || !pixmap.save(&buffer, format.isEmpty() ? nullptr : format.constData())) {
        return false;
    }
    QString error;
    QString movedAside;
    const utils::WholeFile::WriteResult written = utils::WholeFile::write(fileName, image, error, &movedAside);
    // As in saveGeometry(), this is logged whatever the result of the write.
    if (!movedAside.isEmpty()) {
        ECS_LOG(WARNING) << movedAside.toStdString();
    }
    // Any result other than Written counts as failure here, with the same log line for all of
    // them.
    if (written != utils::WholeFile::WriteResult::Written) {
        ECS_LOG(ERROR) << "Failed to open " << fileName.toStdString() << ": " << error.toStdString();
        return false;
    }
    return true;
}

int GuiBase::getApplicationType() const
{
    App* app = App::GetInstance();
    // Without an App the answer is Tarne_Plover, so the caller still gets a valid enum value.
    return app != nullptr ? static_cast<int>(app->applicationType()) : static_cast<int>(App::Tarne_Plover);
}

} // namespace velmora::ecs::gui
