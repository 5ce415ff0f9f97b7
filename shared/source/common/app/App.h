#pragma once

#include <QObject>
#include <QStringList>

#include <atomic>
#include <memory>
#include <functional>
#include <mutex>

#include "application_settings/ApplicationPaths.h"
#include "application_settings/LoggerSettings.h"
#include "host/InterfaceInfo.h"

class QQmlApplicationEngine;
class QQmlContext;

class ISdkManager;
class IMarkersDatabase;
class INavtex;
class ILogBook;
class IRoutesDatabaseManager;
class IRadarPlugin;
class IBridgeModule;
class UswRadioStationHandler;
class AisMessagesModel;

namespace velmora {
namespace event_dispatch {
class IEventDispatcher;
}
namespace sync {
class ISynchronizationPlugin;
}
namespace bam {
class IAlertsManager;
}
namespace sensors {
class ISensorManager;
}
namespace ecs {
namespace vessel {
class OwnShip;
class Targets;
} // namespace vessel
namespace devices {
class ExternalDevices;
}
namespace voyage {
class VoyageProcessor;
}
namespace settings {
class Settings;
class EcsSettings;
}
namespace gui {
class GuiBase;
} // namespace gui
namespace sensorsProc {
class Sensors;
}
class IMasterSlaveClient;
class MasterSlaveHandler;
class ITargetsClient;
class DataServer;
class IVoyageProcessorClient;
class IUswRadioStationHandlerClient;
class IChartScenesClient;
class IScreenMessagesClient;
class IDisplayClient;
class ITimeSettingClient;
class IRouteTransferClient;
class ISensorsListClient;
class IRadarSensorSettingsClient;
class IEchoSounderDiagramClient;
class IDeviceNodesSettingsClient;
} // namespace ecs
} // namespace velmora

Q_DECLARE_METATYPE(InterfaceInfo)

namespace velmora::ecs {

class UKCManager;
class CertificatesWatcher;
class Routes;
class GroundingCheckBase;
class AppModeManager;
class Backup;

// The module's application object: owns the QML engine, the settings root, the GUI root and
// the components, runs start-up and release, and is the service locator of the module.
class App : public QObject {
    Q_OBJECT
public:
    enum ApplicationType { Tarne_Lark = 0, Tarne_Plover = 1, Tarne_Heron = 2, Tarne_Egret = 3 };
    Q_ENUM(ApplicationType)

    static App* GetInstance();
    // Schedules the instance for deletion on its own thread and forgets it.
    static void Release();

    void Initialize(ApplicationType type, const application_settings::ApplicationPaths& paths);
    void Shutdown(int code);
    bool setContextes();
    ApplicationType applicationType() const { return m_applicationType; }
    // The edition is fixed by Initialize for the life of the module; tests of the pages that
    // differ by edition set it here.
    void setApplicationType(ApplicationType type) { m_applicationType = type; }

    static const QStringList& getPreinstalledDatasets();

    // Test seam: asked before each component is created; false makes that creation fail as an
    // allocation failure would. Empty by default.
    using ComponentCreationCheck = std::function<bool(const char* className)>;
    static void setComponentCreationCheck(ComponentCreationCheck check);

    // Components: null until created, or when creation failed.
    vessel::OwnShip* GetOwnShip() const { return m_ownShip; }
    vessel::Targets* GetTargets() const { return m_targets; }
    devices::ExternalDevices* GetExternalDevices() const { return m_externalDevices.load(); }
    voyage::VoyageProcessor* GetVoyageProcessor() const { return m_voyageProcessor.load(); }
    settings::Settings* GetSettings() const { return m_settings; }
    // The application settings of the settings root, or nullptr while there is none.
    settings::EcsSettings* ecsSettings() const;
    // The GUI root; null before Initialize has created it.
    gui::GuiBase* GetGui() const;
    sensorsProc::Sensors* GetSensors() const { return m_sensors; }
    Routes* GetRoutes() const { return m_routes.load(); }
    DataServer* GetDataServer() const { return m_dataServer.load(); }
    Backup* GetBackup() const { return m_backup; }
    UswRadioStationHandler* GetUswRadioStationHandler() const { return m_uswRadioStationHandler.load(); }
    MasterSlaveHandler* GetMasterSlaveHandler() const { return m_masterSlaveHandler.load(); }
    AppModeManager* GetAppModeManager() const { return m_appModeManager; }
    CertificatesWatcher* certificatesWatcher() const { return m_certificatesWatcher.load(); }
    UKCManager* ukcManager() const { return m_ukcManager; }
    GroundingCheckBase* groundingCheck() const { return m_groundingCheck; }
    QQmlApplicationEngine* getEngine() const { return m_engine; }
    QQmlContext* GetRootContext() const;

    // Clients of components built later; null until their owner exists and installs itself.
    IMasterSlaveClient* masterSlaveClient() const { return m_masterSlaveClient.load(); }
    void setMasterSlaveClient(IMasterSlaveClient* client) { m_masterSlaveClient.store(client); }
    IVoyageProcessorClient* voyageProcessorClient() const { return m_voyageProcessorClient.load(); }
    void setVoyageProcessorClient(IVoyageProcessorClient* client) { m_voyageProcessorClient.store(client); }
    // Read by the targets worker on its own thread.
    IUswRadioStationHandlerClient* uswRadioStationHandlerClient() const { return m_uswRadioStationHandlerClient.load(); }
    void setUswRadioStationHandlerClient(IUswRadioStationHandlerClient* client)
    {
        m_uswRadioStationHandlerClient.store(client);
    }
    ITargetsClient* targetsClient() const { return m_targetsClient.load(); }
    void setTargetsClient(ITargetsClient* client) { m_targetsClient.store(client); }
    // The GUI root's chart scenes, on-screen messages and display; null while there is no GUI
    // root.
    IChartScenesClient* chartScenesClient() const { return m_chartScenesClient.load(); }
    void setChartScenesClient(IChartScenesClient* client) { m_chartScenesClient.store(client); }
    IScreenMessagesClient* screenMessagesClient() const { return m_screenMessagesClient.load(); }
    void setScreenMessagesClient(IScreenMessagesClient* client) { m_screenMessagesClient.store(client); }
    IDisplayClient* displayClient() const { return m_displayClient.load(); }
    void setDisplayClient(IDisplayClient* client) { m_displayClient.store(client); }
    // The GUI root's clients of its models, read from the root at each call; null while there is
    // no GUI root or no such model.
    ITimeSettingClient* timeSettingClient() const;
    IRouteTransferClient* routeTransferClient() const;
    ISensorsListClient* sensorsListClient() const;
    IRadarSensorSettingsClient* radarSensorSettingsClient() const;
    IEchoSounderDiagramClient* echoSounderDiagramClient() const;
    IDeviceNodesSettingsClient* deviceNodesSettingsClient() const;
    // The AIS text-message model of another module, as the GUI root holds it.
    AisMessagesModel* aisMessagesModel() const;

    // Other modules: each getter locks its weak reference; empty when absent or gone.
    std::shared_ptr<event_dispatch::IEventDispatcher> getEventDispatcher() const;
    void setEventDispatcher(std::weak_ptr<event_dispatch::IEventDispatcher> dispatcher);
    std::shared_ptr<IMarkersDatabase> getMarkersDatabase() const;
    void setMarkersDatabase(std::weak_ptr<IMarkersDatabase> database);
    std::shared_ptr<INavtex> getNavtex() const;
    void setNavtex(std::weak_ptr<INavtex> navtex);
    std::shared_ptr<sync::ISynchronizationPlugin> getSyncPlugin() const;
    void setSyncPlugin(std::weak_ptr<sync::ISynchronizationPlugin> plugin);
    std::shared_ptr<bam::IAlertsManager> getAlertsManager() const;
    void setAlertManager(std::weak_ptr<bam::IAlertsManager> manager);
    std::shared_ptr<sensors::ISensorManager> getSensorManager() const;
    void setSensorManager(std::weak_ptr<sensors::ISensorManager> manager);
    std::shared_ptr<ILogBook> getLogBook() const;
    void setLogBook(std::weak_ptr<ILogBook> logBook);
    std::shared_ptr<ISdkManager> getSDKManager() const;
    void setSdkManager(std::weak_ptr<ISdkManager> manager);
    std::shared_ptr<IRoutesDatabaseManager> getRoutesDatabaseManager() const;
    void setRoutesDatabaseManager(std::weak_ptr<IRoutesDatabaseManager> manager);
    std::shared_ptr<IRadarPlugin> getRadarPlugin() const;
    void setRadarPlugin(std::weak_ptr<IRadarPlugin> radar);
    std::weak_ptr<IBridgeModule> bridgeModule() const;
    void setBridgeModule(std::weak_ptr<IBridgeModule> bridge);

    // Read directly by the system-log page, which changes the logger's severity through it.
    std::weak_ptr<application_settings::LoggerSettings> m_loggerSettings;

public slots:
    void startComponents();

signals:
    void pluginReady(InterfaceInfo info);

private:
    App();
    ~App() override;
    void releaseInstance();
    void createComponents();
    // A component with a non-throwing allocation; null when it failed.
    template <class T>
    T* createComponent(const char* className);
    // The release steps of the components that exist; runs on the GUI thread.
    void shutdownComponents();

    QQmlApplicationEngine* m_engine = nullptr;
    // The sensor path reads these two on the dispatcher's thread while the start creates them.
    std::atomic<vessel::OwnShip*> m_ownShip{nullptr};
    vessel::Targets* m_targets = nullptr;
    // The router hands it the button texts on the dispatcher thread (event 60).
    std::atomic<devices::ExternalDevices*> m_externalDevices{nullptr};
    // The router hands it events 36 and 37 on the dispatcher thread.
    std::atomic<voyage::VoyageProcessor*> m_voyageProcessor{nullptr};
    settings::Settings* m_settings = nullptr;
    // Set on the GUI thread at the start; the router reads it on the dispatcher thread.
    std::atomic<gui::GuiBase*> m_gui{nullptr};
    std::atomic<sensorsProc::Sensors*> m_sensors{nullptr};
    std::atomic<IMasterSlaveClient*> m_masterSlaveClient{nullptr};
    std::atomic<IVoyageProcessorClient*> m_voyageProcessorClient{nullptr};
    // The router resets route checks through it on the dispatcher thread (event 42).
    std::atomic<Routes*> m_routes{nullptr};
    std::atomic<IUswRadioStationHandlerClient*> m_uswRadioStationHandlerClient{nullptr};
    std::atomic<ITargetsClient*> m_targetsClient{nullptr};
    std::atomic<IChartScenesClient*> m_chartScenesClient{nullptr};
    std::atomic<IScreenMessagesClient*> m_screenMessagesClient{nullptr};
    std::atomic<IDisplayClient*> m_displayClient{nullptr};
    // The router reads it on the dispatcher thread (events 12 and 18).
    std::atomic<DataServer*> m_dataServer{nullptr};
    Backup* m_backup = nullptr;
    // The sensor path hands it the radio's reports on the dispatcher thread.
    std::atomic<UswRadioStationHandler*> m_uswRadioStationHandler{nullptr};
    // The router hands it the bridge events on the dispatcher thread (event 61).
    std::atomic<MasterSlaveHandler*> m_masterSlaveHandler{nullptr};
    AppModeManager* m_appModeManager = nullptr;
    // Read by the event router on the dispatcher's thread.
    std::atomic<CertificatesWatcher*> m_certificatesWatcher{nullptr};
    UKCManager* m_ukcManager = nullptr;
    GroundingCheckBase* m_groundingCheck = nullptr;

    // Written at start-up on the GUI thread, read from every thread.
    mutable std::mutex m_modulesMutex;
    std::weak_ptr<event_dispatch::IEventDispatcher> m_eventDispatcher;
    std::weak_ptr<IMarkersDatabase> m_markersDatabase;
    std::weak_ptr<INavtex> m_navtex;
    std::weak_ptr<sync::ISynchronizationPlugin> m_syncPlugin;
    std::weak_ptr<bam::IAlertsManager> m_alertsManager;
    std::weak_ptr<sensors::ISensorManager> m_sensorManager;
    std::weak_ptr<ILogBook> m_logBook;
    std::weak_ptr<ISdkManager> m_sdkManager;
    std::weak_ptr<IRoutesDatabaseManager> m_routesDatabaseManager;
    std::weak_ptr<IRadarPlugin> m_radarPlugin;
    std::weak_ptr<IBridgeModule> m_bridgeModule;

    ApplicationType m_applicationType = Tarne_Plover;
};

} // namespace velmora::ecs
