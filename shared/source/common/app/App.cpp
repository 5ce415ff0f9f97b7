#include "app/App.h"

#include <QCoreApplication>
#include <QQmlApplicationEngine>
#include <QQmlContext>
#include <QThread>
#include <QtQml>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <new>

#include "GUI/GuiRootFactory.h"
#include "GUI/Echosounder/EchoSounderDiagramModel.h"
#include "GUI/Settings/DeviceNodesSettings.h"
#include "GUI/Settings/TooltipController.h"
#include "GUI/Status/SystemStatusModel.h"
#include "GUI/Charts/ChartAxis.h"
#include "GUI/Charts/ChartDrawer.h"
#include "GUI/Charts/ChartGrid.h"
#include "Backup/Backup.h"
#include "Bridge/MasterSlaveHandler.h"
#include "DataServer/DataServer.h"
#include "Devices/ExternalDevices.h"
#include "Mode/AppModeManager.h"
#include "Sensors/Sensors.h"
#include "Sensors/UswRadioStationHandler.h"
#include "Settings/Settings.h"
#include "Vessel/OwnShip.h"
#include "Voyage/Routes.h"
#include "Vessel/Targets.h"
#include "Voyage/VoyageProcessor.h"
#include "components/UKC/UKCManager.h"
#include "NavData/CertificatesWatcher.h"
#include "GroundingCheck/GroundingCheck.h"
#include "logger/Log.h"

namespace velmora::ecs {

namespace {
// Read from every thread through the router; written at load, on release and on re-creation.
std::atomic<App*> g_instance{nullptr};

template <class T>
std::shared_ptr<T> lockModule(std::mutex& mutex, const std::weak_ptr<T>& weak)
{
    std::lock_guard<std::mutex> lock(mutex);
    return weak.lock();
}

template <class T>
void storeModule(std::mutex& mutex, std::weak_ptr<T>& target, std::weak_ptr<T> value)
{
    std::lock_guard<std::mutex> lock(mutex);
    target = std::move(value);
}
std::mutex g_componentCheckMutex;
App::ComponentCreationCheck g_componentCheck;
} // namespace

void App::setComponentCreationCheck(ComponentCreationCheck check)
{
    std::lock_guard<std::mutex> lock(g_componentCheckMutex);
    g_componentCheck = std::move(check);
}

template <class T>
T* App::createComponent(const char* className)
{
    ComponentCreationCheck check;
    {
        std::lock_guard<std::mutex> lock(g_componentCheckMutex);
        check = g_componentCheck;
    }
    if (check && !check(className)) {
        return nullptr;
    }
    return new (std::nothrow) T(this);
}

App::App()
{
    qRegisterMetaType<InterfaceInfo>("InterfaceInfo");
    sensorsProc::registerSensorMetaTypes();
    qmlRegisterUncreatableType<App>("ApplicationType", 1, 0, "ApplicationType", QString());
    qmlRegisterType<ChartDrawer>("Charts", 1, 0, "ChartDrawer");
    qmlRegisterType<ChartAxis>("Charts", 1, 0, "ChartAxis");
    qmlRegisterType<ChartGrid>("Charts", 1, 0, "ChartGrid");
    // So that pages can name the abbreviations' values.
    qmlRegisterType<gui::TooltipController>("Tooltips", 1, 0, "TooltipController");
}

App::~App()
{
    // The targets worker reads the settings and the other components: it ends before any of
    // them goes, and the pages forget it first.
    if (QQmlContext* context = GetRootContext()) {
        context->setContextProperty(QStringLiteral("Targets"), static_cast<QObject*>(nullptr));
    }
    setTargetsClient(nullptr);
    delete m_targets;
    m_targets = nullptr;
    // Its records withdraw their alarms through this object's modules, which go before the
    // children do.
    if (QQmlContext* context = GetRootContext()) {
        context->setContextProperty(QStringLiteral("UswStationModel"), static_cast<QObject*>(nullptr));
    }
    delete m_uswRadioStationHandler.exchange(nullptr);
    // The processor goes with the application's children; its callers must not find it then.
    m_voyageProcessorClient.store(nullptr);
    // So does the role handler, which the sensor path asks on the dispatcher's thread.
    m_masterSlaveClient.store(nullptr);
    // And the GUI root, which goes before the components do.
    m_chartScenesClient.store(nullptr);
    m_screenMessagesClient.store(nullptr);
    m_displayClient.store(nullptr);
}

settings::EcsSettings* App::ecsSettings() const
{
    settings::Settings* root = m_settings;
    return root != nullptr ? root->ecsSettings() : nullptr;
}

App* App::GetInstance()
{
    App* instance = g_instance.load();
    if (instance != nullptr) {
        return instance;
    }
    App* created = new (std::nothrow) App();
    if (created == nullptr) {
        return nullptr;
    }
    // A job still running on a pool thread after a release may be the first to ask again; the
    // application object lives on the GUI thread whoever made it, or its components could not
    // be its children there.
    QCoreApplication* application = QCoreApplication::instance();
    if (application != nullptr && created->thread() != application->thread()) {
        created->moveToThread(application->thread());
    }
    App* expected = nullptr;
    if (!g_instance.compare_exchange_strong(expected, created)) {
        // Another thread made one first.
        created->deleteLater();
        return expected;
    }
    return created;
}

void App::Release()
{
    App* app = g_instance.exchange(nullptr);
    if (app == nullptr) {
        return;
    }
    app->releaseInstance();
}

void App::releaseInstance()
{
    // The last reference to the plug-in may be dropped on any thread; the shutdown of GUI
    // objects must run where they live, so it is handed to the GUI thread and waited for.
    auto shutdown = [this]() {
        deleteLater();
        shutdownComponents();
    };
    if (QThread::currentThread() == thread() || QCoreApplication::instance() == nullptr) {
        shutdown();
        return;
    }
    struct Latch {
        std::mutex mutex;
        std::condition_variable done;
        bool released = false;
    };
    auto latch = std::make_shared<Latch>();
    QMetaObject::invokeMethod(
        this,
        [shutdown, latch]() {
            shutdown();
            {
                std::lock_guard<std::mutex> lock(latch->mutex);
                latch->released = true;
            }
            latch->done.notify_all();
        },
        Qt::QueuedConnection);
    std::unique_lock<std::mutex> lock(latch->mutex);
    if (!latch->done.wait_for(lock, std::chrono::seconds(10), [&latch] { return latch->released; })) {
        ECS_LOG(ERROR) << "GUI thread did not run the shutdown in time; it runs when its loop resumes";
    }
}

void App::Initialize(ApplicationType type, const application_settings::ApplicationPaths& paths)
{
    m_applicationType = type;
    m_engine = new (std::nothrow) QQmlApplicationEngine(this);

    m_settings = new (std::nothrow) settings::Settings(paths, this);
    if (m_settings == nullptr) {
        ECS_LOG(FATAL) << "settings is nullptr";
        Shutdown(0);
        return;
    }

    // The GUI root's constructors create every GUI model; the edition registered its maker.
    // Published whole: the router may already look for it on the dispatcher thread.
    gui::GuiBase* const gui = gui::GuiRootFactory::create(this);
    m_gui = gui;
    setChartScenesClient(gui);
    setScreenMessagesClient(gui);
    setDisplayClient(gui);
    if (gui == nullptr) {
        ECS_LOG(TRACE) << "Gui is nullptr";
        Shutdown(0);
        return;
    }
    // The settings and the GUI root registered the QML types the window imports; the window
    // compiles while the settings load and the components are created.
    gui->startCompilingWindow(m_engine);

    if (!m_settings->loadSettings()) {
        ECS_LOG(FATAL) << "Cannot load settings";
        Shutdown(0);
        return;
    }

    // The GUI root connected the same signal to its own post-initialisation first, so the
    // models are initialised before the components start.
    connect(gui, &gui::GuiBase::scenesReady, this, &App::startComponents);
    createComponents();
    setContextes();

    if (!gui->initialize(m_engine)) {
        ECS_LOG(FATAL) << "Failed to load main component to engine";
        Shutdown(0);
    }
}

void App::createComponents()
{
    // In the start-up order.
    if (auto* routes = createComponent<Routes>("Routes")) {
        m_routes = routes;
    } else {
        ECS_LOG(ERROR) << "Failed create Routes";
    }
    if (auto* ownShip = createComponent<vessel::OwnShip>("OwnShip")) {
        m_ownShip = ownShip;
    } else {
        ECS_LOG(ERROR) << "Failed create OwnShip";
    }
    if (auto* certificatesWatcher = createComponent<CertificatesWatcher>("CertificatesWatcher")) {
        m_certificatesWatcher = certificatesWatcher;
    } else {
        ECS_LOG(ERROR) << "Failed create CertificatesWatcher";
    }
    if (auto* ukcManager = createComponent<UKCManager>("UKCManager")) {
        m_ukcManager = ukcManager;
    } else {
        ECS_LOG(ERROR) << "Failed create UKCManager";
    }
    if (auto* externalDevices = createComponent<devices::ExternalDevices>("ExternalDevices")) {
        m_externalDevices = externalDevices;
    } else {
        ECS_LOG(ERROR) << "Failed create External Devices";
    }
    if (auto* voyageProcessor = createComponent<voyage::VoyageProcessor>("VoyageProcessor")) {
        m_voyageProcessor = voyageProcessor;
        setVoyageProcessorClient(voyageProcessor);
    } else {
        ECS_LOG(ERROR) << "Failed create Voyage Processor";
    }
    if (auto* sensors = createComponent<sensorsProc::Sensors>("Sensors")) {
        m_sensors = sensors;
    } else {
        ECS_LOG(ERROR) << "Failed create Sensors";
    }
    if (auto* dataServer = createComponent<DataServer>("DataServer")) {
        m_dataServer = dataServer;
    } else {
        ECS_LOG(ERROR) << "Failed create DataServer";
    }
    if (auto* usw = createComponent<UswRadioStationHandler>("UswRadioStationHandler")) {
        m_uswRadioStationHandler = usw;
    } else {
        ECS_LOG(ERROR) << "Failed create UswRadioStationHandler";
    }
    if (auto* masterSlave = createComponent<MasterSlaveHandler>("MasterSlaveHandler")) {
        m_masterSlaveHandler = masterSlave;
        setMasterSlaveClient(masterSlave);
        // The followers of the role: the data taken from the master, the status line and the
        // sensors counted as available.
        if (sensorsProc::Sensors* sensors = m_sensors.load()) {
            connect(masterSlave, &MasterSlaveHandler::isMasterChanged, sensors, &sensorsProc::Sensors::setIsMaster);
        }
        gui::GuiBase* gui = m_gui.load();
        if (gui != nullptr && gui->m_systemStatusModel != nullptr) {
            connect(masterSlave, &MasterSlaveHandler::isMasterChanged, gui->m_systemStatusModel,
                    &gui::SystemStatusModel::setIsMaster);
        }
        if (devices::ExternalDevices* devices = m_externalDevices.load()) {
            connect(masterSlave, &MasterSlaveHandler::isMasterChanged, devices,
                    &devices::ExternalDevices::checkSensors);
        }
    } else {
        ECS_LOG(ERROR) << "Failed create MasterSlaveHandler";
    }
    if (auto* appModeManager = createComponent<AppModeManager>("AppModeManager")) {
        m_appModeManager = appModeManager;
    } else {
        ECS_LOG(ERROR) << "Failed create AppModeManager";
    }
    if (auto* targets = createComponent<vessel::Targets>("Targets")) {
        m_targets = targets;
        setTargetsClient(targets);
    } else {
        ECS_LOG(ERROR) << "Failed create Targets";
    }
    if (auto* backup = createComponent<Backup>("Backup")) {
        m_backup = backup;
    } else {
        ECS_LOG(ERROR) << "Failed create Backup";
    }
    // The grounding check comes last: it reads the own ship and the UKC manager.
    if (auto* groundingCheck = createComponent<GroundingCheck>("GroundingCheck")) {
        m_groundingCheck = groundingCheck;
    } else {
        ECS_LOG(ERROR) << "Failed create GroundingCheck";
    }
}

void App::shutdownComponents()
{
    // Its jobs end before anything they use goes.
    if (m_groundingCheck != nullptr) {
        m_groundingCheck->shutdown();
    }
    if (DataServer* dataServer = m_dataServer.load()) {
        dataServer->cleanup();
    }
    // A late change of certificates finds the watcher stopped for good and starts nothing.
    if (CertificatesWatcher* watcher = m_certificatesWatcher.load()) {
        watcher->stop();
    }
    if (gui::GuiBase* gui = m_gui.load()) {
        gui->shutdown();
    }
    if (m_targets != nullptr) {
        m_targets->selectTarget(nullptr);
    }
}

void App::Shutdown(int code)
{
    Q_UNUSED(code)
}

bool App::setContextes()
{
    if (m_engine == nullptr) {
        ECS_LOG(ERROR) << " engine nullptr";
        return false;
    }
    QQmlContext* context = m_engine->rootContext();
    if (context == nullptr) {
        ECS_LOG(ERROR) << " context nullptr";
        return false;
    }
    // A component that was not created is published as null, so pages can test for it.
    context->setContextProperty(QStringLiteral("ExternalDevices"), static_cast<QObject*>(m_externalDevices.load()));
    context->setContextProperty(QStringLiteral("OwnShip"), static_cast<QObject*>(m_ownShip.load()));
    context->setContextProperty(QStringLiteral("Settings"), m_settings);
    context->setContextProperty(QStringLiteral("UswStationModel"),
                                static_cast<QObject*>(m_uswRadioStationHandler.load()));
    context->setContextProperty(QStringLiteral("MasterSlaveHandler"), static_cast<QObject*>(m_masterSlaveHandler.load()));
    context->setContextProperty(QStringLiteral("Targets"), static_cast<QObject*>(m_targets));
    context->setContextProperty(QStringLiteral("UKCManager"), static_cast<QObject*>(m_ukcManager));
    context->setContextProperty(QStringLiteral("VoyageProcessor"), static_cast<QObject*>(m_voyageProcessor.load()));
    if (m_appModeManager != nullptr) {
        m_appModeManager->initialize(context);
    }
    return true;
}

void App::startComponents()
{
    if (m_settings != nullptr) {
        m_settings->showRestoredSettings();
    }
    // Each component is initialised at its place in this sequence; one that is missing is
    // named in the log, so that a console started without it shows why it lacks the function.
    if (vessel::OwnShip* ownShip = m_ownShip.load()) {
        ownShip->initialize();
    } else {
        ECS_LOG(ERROR) << "OwnShip is nullptr";
    }
    if (m_ukcManager != nullptr) {
        m_ukcManager->initialize();
    } else {
        ECS_LOG(ERROR) << "ukc manager is nullptr";
    }
    if (voyage::VoyageProcessor* voyageProcessor = m_voyageProcessor.load()) {
        voyageProcessor->initialize();
    } else {
        ECS_LOG(ERROR) << "VoyageProcessor is nullptr";
    }
    if (Routes* routes = m_routes.load()) {
        routes->initialize();
    } else {
        ECS_LOG(TRACE) << "Routes is nullptr";
    }
    if (getAlertsManager()) {
        ECS_LOG(TRACE) << "AlertsManager in APP is OK";
    } else {
        ECS_LOG(ERROR) << "AlertsManager in APP is nullptr";
    }
    if (devices::ExternalDevices* externalDevices = m_externalDevices.load()) {
        externalDevices->initialize();
    } else {
        ECS_LOG(ERROR) << "Ext Devices is nullptr";
    }
    if (m_settings != nullptr) {
        m_settings->commonData()->initialize();
        m_settings->echoSettings()->initialize();
    } else {
        ECS_LOG(ERROR) << "Settings is nullptr";
    }
    if (sensorsProc::Sensors* sensors = m_sensors.load()) {
        sensors->initialize();
    } else {
        ECS_LOG(ERROR) << "Sensors is nullptr";
    }
    // After Sensors: the distress table and its alarms come back once the sensor processing that
    // feeds the handler has started.
    if (UswRadioStationHandler* usw = m_uswRadioStationHandler.load()) {
        usw->initialize();
    }
    if (MasterSlaveHandler* masterSlave = m_masterSlaveHandler.load()) {
        masterSlave->initialize();
        // Right after the role handler, so that the own row exists and follows the name, the
        // location, the SFI and the role.
        gui::GuiBase* gui = m_gui.load();
        if (gui != nullptr && gui->m_deviceNodesSettings != nullptr) {
            gui->m_deviceNodesSettings->initialize();
        }
    }
    if (m_groundingCheck != nullptr) {
        m_groundingCheck->initialize();
    } else {
        ECS_LOG(ERROR) << "grounding check is nullptr";
    }
    if (m_backup != nullptr && m_settings != nullptr) {
        m_backup->setApplicationPaths(m_settings->getAppPaths());
    }
}

gui::GuiBase* App::GetGui() const
{
    return m_gui.load();
}

ITimeSettingClient* App::timeSettingClient() const
{
    gui::GuiBase* gui = m_gui.load();
    return gui != nullptr ? gui->timeSettingClient() : nullptr;
}

IRouteTransferClient* App::routeTransferClient() const
{
    gui::GuiBase* gui = m_gui.load();
    return gui != nullptr ? gui->routeTransferClient() : nullptr;
}

ISensorsListClient* App::sensorsListClient() const
{
    gui::GuiBase* gui = m_gui.load();
    return gui != nullptr ? gui->sensorsListClient() : nullptr;
}

IRadarSensorSettingsClient* App::radarSensorSettingsClient() const
{
    gui::GuiBase* gui = m_gui.load();
    return gui != nullptr ? gui->radarSensorSettingsClient() : nullptr;
}

IEchoSounderDiagramClient* App::echoSounderDiagramClient() const
{
    gui::GuiBase* gui = m_gui.load();
    return gui != nullptr ? gui->m_echoSounderDiagramModel : nullptr;
}

IDeviceNodesSettingsClient* App::deviceNodesSettingsClient() const
{
    gui::GuiBase* gui = m_gui.load();
    return gui != nullptr ? gui->m_deviceNodesSettings : nullptr;
}

AisMessagesModel* App::aisMessagesModel() const
{
    gui::GuiBase* gui = m_gui.load();
    return gui != nullptr ? gui->m_aisMessagesModel : nullptr;
}

QQmlContext* App::GetRootContext() const
{
    return m_engine != nullptr ? m_engine->rootContext() : nullptr;
}

const QStringList& App::getPreinstalledDatasets()
{
    static const QStringList datasets{"Chart1",         "OVERVIEW",           "OVERVIEW_15", "OVERVIEW_50",
                                      "OVERVIEW_RIVER", "mariner_objects.db3", "OVERVIEW_50m"};
    return datasets;
}

std::shared_ptr<event_dispatch::IEventDispatcher> App::getEventDispatcher() const
{
    return lockModule(m_modulesMutex, m_eventDispatcher);
}
void App::setEventDispatcher(std::weak_ptr<event_dispatch::IEventDispatcher> dispatcher)
{
    storeModule(m_modulesMutex, m_eventDispatcher, std::move(dispatcher));
}
std::shared_ptr<IMarkersDatabase> App::getMarkersDatabase() const
{
    return lockModule(m_modulesMutex, m_markersDatabase);
}
void App::setMarkersDatabase(std::weak_ptr<IMarkersDatabase> database)
{
    storeModule(m_modulesMutex, m_markersDatabase, std::move(database));
}
std::shared_ptr<INavtex> App::getNavtex() const
{
    return lockModule(m_modulesMutex, m_navtex);
}
void App::setNavtex(std::weak_ptr<INavtex> navtex)
{
    storeModule(m_modulesMutex, m_navtex, std::move(navtex));
}
std::shared_ptr<sync::ISynchronizationPlugin> App::getSyncPlugin() const
{
    return lockModule(m_modulesMutex, m_syncPlugin);
}
void App::setSyncPlugin(std::weak_ptr<sync::ISynchronizationPlugin> plugin)
{
    storeModule(m_modulesMutex, m_syncPlugin, std::move(plugin));
}
std::shared_ptr<bam::IAlertsManager> App::getAlertsManager() const
{
    return lockModule(m_modulesMutex, m_alertsManager);
}
void App::setAlertManager(std::weak_ptr<bam::IAlertsManager> manager)
{
    storeModule(m_modulesMutex, m_alertsManager, std::move(manager));
}
std::shared_ptr<sensors::ISensorManager> App::getSensorManager() const
{
    return lockModule(m_modulesMutex, m_sensorManager);
}
void App::setSensorManager(std::weak_ptr<sensors::ISensorManager> manager)
{
    storeModule(m_modulesMutex, m_sensorManager, std::move(manager));
}
std::shared_ptr<ILogBook> App::getLogBook() const
{
    return lockModule(m_modulesMutex, m_logBook);
}
void App::setLogBook(std::weak_ptr<ILogBook> logBook)
{
    storeModule(m_modulesMutex, m_logBook, std::move(logBook));
}
std::shared_ptr<ISdkManager> App::getSDKManager() const
{
    return lockModule(m_modulesMutex, m_sdkManager);
}
void App::setSdkManager(std::weak_ptr<ISdkManager> manager)
{
    storeModule(m_modulesMutex, m_sdkManager, std::move(manager));
}
std::shared_ptr<IRoutesDatabaseManager> App::getRoutesDatabaseManager() const
{
    return lockModule(m_modulesMutex, m_routesDatabaseManager);
}
void App::setRoutesDatabaseManager(std::weak_ptr<IRoutesDatabaseManager> manager)
{
    storeModule(m_modulesMutex, m_routesDatabaseManager, std::move(manager));
}
std::shared_ptr<IRadarPlugin> App::getRadarPlugin() const
{
    return lockModule(m_modulesMutex, m_radarPlugin);
}
void App::setRadarPlugin(std::weak_ptr<IRadarPlugin> radar)
{
    storeModule(m_modulesMutex, m_radarPlugin, std::move(radar));
}
std::weak_ptr<IBridgeModule> App::bridgeModule() const
{
    std::lock_guard<std::mutex> lock(m_modulesMutex);
    return m_bridgeModule;
}
void App::setBridgeModule(std::weak_ptr<IBridgeModule> bridge)
{
    storeModule(m_modulesMutex, m_bridgeModule, std::move(bridge));
}

} // namespace velmora::ecs
