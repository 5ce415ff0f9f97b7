#pragma once

#include <QGeoCoordinate>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <atomic>
#include <functional>
#include <new>
#include <string>

#include "Clients/IChartScenesClient.h"
#include "Clients/IDisplayClient.h"
#include "Clients/IScreenMessagesClient.h"
#include "Settings/EcsSettings.h"

class QQmlApplicationEngine;
class QQuickWindow;
class QProcess;
class QTimer;
class IScene;
class ISDKScene;

// GUI models of the other subsystems. Each is created by the GUI root when its subsystem
// exists; until then its pointer stays null and every reader skips it.
class AisMessagesModel;
class IPointsOfInterestsModel;

namespace velmora::ecs::utils {
class TimeSource;
} // namespace velmora::ecs::utils

namespace velmora::ecs {
class ITimeSettingClient;
class IRouteTransferClient;
class ILogbookPickClient;
class IObservationClient;
class ISensorsListClient;
class IRadarSensorSettingsClient;
class IRoutesEditClient;
class IMarkersClient;
class ISarGeometryClient;
class IManualUpdateGeometryClient;
class IObjectInfoClient;
class IManualUpdatePickClient;
} // namespace velmora::ecs

namespace velmora::ecs::gui {

class VLMWindow;
class MessagesModel;

class SettingsModel;
class AlertModel;
class VirtualKeyboardModel;
class NetworkDevicesModel;
class NetworkConnectionsModel;
class Licenses;
class CommonModel;
class RoutesEditModel;
class RoutesListModel;
class VoyageWidgetModel;
class GroundCheckWidgetModel;
class SencWidgetModel;
class ObjInfoTreeModel;
class ObjInfoTableModel;
class MarkersModel;
class TimeSettingModel;
class AisModel;
class EchoSounderDiagramModel;
class SensorsListModel;
class NavigationWidgetModel;
class SystemInfoModel;
class LoggerModel;
class LogbookModel;
class RadarListModel;
class PasswordController;
class TooltipController;
class ToolsModel;
class SystemStatusModel;
class RadarSensorSettingsModel;
class RadarTargetModel;
class ChartObjectsModel;
class BackupModel;
class TargetsTableModel;
class DeadReconingModel;
class WindQmlModel;
class WindModelController;
class RadarRecordModel;
class VncModel;
class ShortcutsModel;
class TableViewManager;
class DocsModel;
class SARModel;
class AccessPointModel;
class RouteTransferModel;
class NavtexModel;
class ShortcutsManager;
class ManualUpdates;
class RoutePrintModel;
class WaterpostsModel;
class WaterpostController;
class SyncModel;
class DeviceNodesSettings;

// The root of the module's user interface. Owns every GUI model as a Qt child, publishes the
// models to QML under fixed names, initialises them once the main window's chart scenes
// exist, and offers QML and the components on-screen messages, the service privileges, the
// screen scale and monitor brightness, scene memory, screenshots and access to the window.
// Abstract: the edition's subclass loads the main window. Lives on the GUI thread; the
// message operations may be called from any thread.
class GuiBase : public QObject, public IChartScenesClient, public IScreenMessagesClient, public IDisplayClient {
    Q_OBJECT
    Q_PROPERTY(double scaleFactor READ scaleFactor WRITE setScaleFactor NOTIFY scaleFactorChanged)
    Q_PROPERTY(int scaleBarRightBorderPos READ scaleBarRightBorderPos WRITE setScaleBarRightBorderPos NOTIFY
                   scaleBarRightBorderPosChanged)
    Q_PROPERTY(bool isAdminPrivilegesEnabled READ isAdminPrivilegesEnabled WRITE setIsAdminPrivilegesEnabled NOTIFY
                   isAdminPrivilegesEnabledChanged)

public:
    explicit GuiBase(QObject* parent = nullptr);
    ~GuiBase() override;

    virtual bool initialize(QQmlApplicationEngine* engine);

public slots:
    // Runs on scenesReady; the edition's override calls this one last.
    virtual void postInitialize();

public:
    virtual bool activateSTDDisplay();
    virtual bool deactivateSTDDisplay();
    virtual bool initializeWindow(QQmlApplicationEngine* engine) = 0;
    // Called once every QML type the window imports is registered, before the settings are
    // loaded: a root that loads a window starts compiling it on the engine's loader thread
    // here, so that its initializeWindow finds the window's types compiled or being compiled.
    virtual void startCompilingWindow(QQmlApplicationEngine* engine) { Q_UNUSED(engine) }
    virtual void shutdown();
    // The water-level posts model and its chart controller, which the console does not make:
    // created as children of the root, published once there is an engine (before the main
    // window loads when called before initialize) and initialised in postInitialize. `time`
    // (the system's when null) drives their refresh and clock and must outlive them. Called
    // before the dispatcher's events 6 to 10 may arrive. False when a creation failed.
    bool createWaterpostsModels(utils::TimeSource* time = nullptr);

    // Main window and chart scenes; null when the engine, the window or the item is missing.
    QQuickWindow* getQuickWindow(unsigned index) const;
    VLMWindow* getWindow(unsigned index) const override;
    IScene* getScene(const QString& name, unsigned windowIndex = 0) const override;
    // The chart engine's scene behind the main scene item of the first window; null, with the
    // log line of the missing link, before the window has its scenes.
    ISDKScene* mainSdkScene() const override;

    // The points-of-interest model of another module; null until it is supplied. Not owned.
    IPointsOfInterestsModel* pointsOfInterestsModel() const { return m_pointsOfInterestsModel; }
    void setPointsOfInterestsModel(IPointsOfInterestsModel* model) { m_pointsOfInterestsModel = model; }

    double scaleFactor() const { return m_scaleFactor; }
    void setScaleFactor(double scaleFactor);
    int scaleBarRightBorderPos() const { return m_scaleBarRightBorderPos; }
    void setScaleBarRightBorderPos(int position);
    void setDpi(double dpi);
    // Reads the display geometry file and computes the scale.
    void initializeScreen();
    void calcScaleBarRightBorderPos();
    // Applies the brightness of the current palette to the primary display output. The query
    // and the command run in the background; a query still running is followed by one more.
    void processDisplayBright() override;
    // Asks QML to open the widget of that name (openWidget).
    void showWidget(const QString& widget) override { emit openWidget(widget); }
    // Starts `xrandr --output <output> --brightness <bright>` in the background; 0 when started.
    int setMonitorBright(double bright, const std::string& output);

    // The service-privileges countdown ticks on this timer (not owned; null: no countdown).
    void setServicePrivilegesTimer(QTimer* timer);
    QTimer* servicePrivilegesTimer() const;
    int servicePrivilegesMinutes() const { return m_servicePrivilegesMinutes; }

    QQmlApplicationEngine* engine() const { return m_engine; }

    // Test seam: asked before each model is created; false makes that creation fail as an
    // allocation failure would. Empty by default.
    using ModelCreationCheck = std::function<bool(const char* className)>;
    static void setModelCreationCheck(ModelCreationCheck check);
    // Test seam: told the class of each model that postInitialize initialises, just before.
    using ModelInitialisationObserver = std::function<void(const char* className)>;
    static void setModelInitialisationObserver(ModelInitialisationObserver observer);
    // Also asked by the models that create models of their own.
    static bool modelCreationAllowed(const char* className);

    // How long a message shows when its caller gives no lifetime, in seconds.
    static constexpr int kDefaultMessageSeconds = 15;
    // Length of the service privileges, in minutes, and of one countdown step, in ms.
    static constexpr int kServicePrivilegesMinutes = 10;
    static constexpr int kServicePrivilegesTickMs = 60000;
    static const QString kServicePrivilegesKey;

    // The GUI models; null while missing. Others read them directly through App::GetGui().
    SettingsModel* m_settingsModel = nullptr;
    AlertModel* m_alertModel = nullptr;
    VirtualKeyboardModel* m_virtualKeyboardModel = nullptr;
    NetworkDevicesModel* m_networkDevicesModel = nullptr;
    NetworkConnectionsModel* m_networkConnectionsModel = nullptr;
    Licenses* m_licenses = nullptr;
    CommonModel* m_commonModel = nullptr;
    RoutesEditModel* m_routesEditModel = nullptr;
    RoutesListModel* m_routesListModel = nullptr;
    VoyageWidgetModel* m_voyageWidgetModel = nullptr;
    GroundCheckWidgetModel* m_groundCheckWidgetModel = nullptr;
    SencWidgetModel* m_sencWidgetModel = nullptr;
    ObjInfoTreeModel* m_objInfoTreeModel = nullptr;
    ObjInfoTableModel* m_objInfoTableModel = nullptr;
    MarkersModel* m_markersModel = nullptr;
    TimeSettingModel* m_timeSettingModel = nullptr;
    AisModel* m_aisModel = nullptr;
    EchoSounderDiagramModel* m_echoSounderDiagramModel = nullptr;
    SensorsListModel* m_sensorsListModel = nullptr;
    MessagesModel* m_messagesModel = nullptr;
    NavigationWidgetModel* m_navigationWidgetModel = nullptr;
    SystemInfoModel* m_systemInfoModel = nullptr;
    LoggerModel* m_loggerModel = nullptr;
    LogbookModel* m_logbookModel = nullptr;
    RadarListModel* m_radarListModel = nullptr;
    PasswordController* m_passwordController = nullptr;
    TooltipController* m_tooltipController = nullptr;
    ToolsModel* m_toolsModel = nullptr;
    SystemStatusModel* m_systemStatusModel = nullptr;
    RadarSensorSettingsModel* m_radarSensorSettingsModel = nullptr;
    RadarTargetModel* m_radarTargetModel = nullptr;
    ChartObjectsModel* m_chartObjectsModel = nullptr;
    BackupModel* m_backupModel = nullptr;
    TargetsTableModel* m_targetsTableModel = nullptr;
    DeadReconingModel* m_deadReconingModel = nullptr;
    WindQmlModel* m_windQmlModel = nullptr;
    WindModelController* m_windModelController = nullptr;
    RadarRecordModel* m_radarRecordModel = nullptr;
    VncModel* m_vncModel = nullptr;
    ShortcutsModel* m_shortcutsModel = nullptr;
    TableViewManager* m_tableViewManager = nullptr;
    DocsModel* m_docsModel = nullptr;
    SARModel* m_sarModel = nullptr;
    // Filled by the edition's GUI root.
    AccessPointModel* m_accessPointModel = nullptr;
    IObservationClient* m_observationClient = nullptr;
    RouteTransferModel* m_routeTransferModel = nullptr;
    NavtexModel* m_navtexModel = nullptr;
    ShortcutsManager* m_shortcutsManager = nullptr;
    ManualUpdates* m_manualUpdates = nullptr;
    RoutePrintModel* m_routePrintModel = nullptr;
    // Read by other components; no code of this module fills them.
    WaterpostsModel* m_waterpostsModel = nullptr;
    // Made only by createWaterpostsModels(), with the model.
    WaterpostController* m_waterpostController = nullptr;
    IPointsOfInterestsModel* m_pointsOfInterestsModel = nullptr;
    // The workstation list and the synchronisation, read by the role handler and the router.
    SyncModel* m_syncModel = nullptr;
    DeviceNodesSettings* m_deviceNodesSettings = nullptr;
    // The AIS text-message model of another module, reached through the GUI root.
    AisMessagesModel* m_aisMessagesModel = nullptr;

    // Clients of GUI models built later; null until their owner exists and installs itself.
    // Read on the dispatcher's thread.
    ITimeSettingClient* timeSettingClient() const { return m_timeSettingClient.load(); }
    void setTimeSettingClient(ITimeSettingClient* client) { m_timeSettingClient.store(client); }
    IRouteTransferClient* routeTransferClient() const { return m_routeTransferClient.load(); }
    void setRouteTransferClient(IRouteTransferClient* client) { m_routeTransferClient.store(client); }
    ILogbookPickClient* logbookPickClient() const { return m_logbookPickClient.load(); }
    void setLogbookPickClient(ILogbookPickClient* client) { m_logbookPickClient.store(client); }
    // The observation model of the line-of-position pick; null until it is supplied. Not owned.
    IObservationClient* observationClient() const { return m_observationClient; }
    void setObservationClient(IObservationClient* client) { m_observationClient = client; }
    ISensorsListClient* sensorsListClient() const { return m_sensorsListClient.load(); }
    void setSensorsListClient(ISensorsListClient* client) { m_sensorsListClient.store(client); }
    IRadarSensorSettingsClient* radarSensorSettingsClient() const { return m_radarSensorSettingsClient.load(); }
    void setRadarSensorSettingsClient(IRadarSensorSettingsClient* client) { m_radarSensorSettingsClient.store(client); }
    IRoutesEditClient* routesEditClient() const { return m_routesEditClient.load(); }
    void setRoutesEditClient(IRoutesEditClient* client) { m_routesEditClient.store(client); }
    IMarkersClient* markersClient() const { return m_markersClient.load(); }
    void setMarkersClient(IMarkersClient* client) { m_markersClient.store(client); }
    ISarGeometryClient* sarGeometryClient() const { return m_sarGeometryClient.load(); }
    void setSarGeometryClient(ISarGeometryClient* client) { m_sarGeometryClient.store(client); }
    IManualUpdateGeometryClient* manualUpdateGeometryClient() const { return m_manualUpdateGeometryClient.load(); }
    void setManualUpdateGeometryClient(IManualUpdateGeometryClient* client)
    {
        m_manualUpdateGeometryClient.store(client);
    }
    IObjectInfoClient* objectInfoClient() const { return m_objectInfoClient.load(); }
    void setObjectInfoClient(IObjectInfoClient* client) { m_objectInfoClient.store(client); }
    IManualUpdatePickClient* manualUpdatePickClient() const { return m_manualUpdatePickClient.load(); }
    void setManualUpdatePickClient(IManualUpdatePickClient* client) { m_manualUpdatePickClient.store(client); }

public slots:
    void addMessage(const QString& message, int liveTimeSeconds) override;
    void addMessage(const QString& message) override;
    void addPermanentMessage(const QString& key, const QString& message) override;
    void removePermanentMessage(const QString& key) override;
    double screenFactor() const { return m_screenFactor; }
    void setScreenFactor(double screenFactor);
    double dpi() const { return m_dpi; }
    QStringList getDefaultLanguages() const;
    void clearCache();
    bool shootScreen(const QString& fileName) override;
    bool isAdminPrivilegesEnabled() const { return m_adminPrivileges; }
    void setIsAdminPrivilegesEnabled(bool enabled);
    void sceneScaleChanged(const QString& scene, double scale);
    void scenePositionChanged(const QString& scene, const QGeoCoordinate& position);
    int getApplicationType() const;
    bool setSTDDisplayEnabled(bool enabled);
    bool getSTDDisplayEnabled() const;

    // One step of the service-privileges countdown (the timer's timeout).
    void servicePrivilegesTick();

signals:
    void stdDisplayEnabledChanged(bool enabled);
    void scaleFactorChanged(double scaleFactor);
    void openWidget(QString widget);
    void openMenu();
    void showInfoDialog(QString text);
    void dpiChanged(double dpi);
    void scaleBarRightBorderPosChanged(int scaleBarRightBorderPos);
    void isAdminPrivilegesEnabledChanged();
    void scenesReady();

protected:
    // Creates a GUI model with a non-throwing allocation; null when it failed.
    template <class T, class... Args>
    static T* createModel(const char* className, Args&&... args);
    // Initialises a model that exists, telling the observer first.
    template <class T>
    static void initializeModel(const char* className, T* model);
    static void noteModelInitialisation(const char* className);

    QQmlApplicationEngine* m_engine = nullptr;

private slots:
    void onEcsSettingChanged(settings::EcsSettings::E_EcsSettings setting, const QVariant& value);
    void onVoyageActivatedChanged(bool active);

private:
    // While the loupe is the chart's tool the overview shows its magnified view.
    bool isOverviewLentToTheLoupe(const QString& scene) const;
    std::atomic<ITimeSettingClient*> m_timeSettingClient{nullptr};
    std::atomic<IRadarSensorSettingsClient*> m_radarSensorSettingsClient{nullptr};
    std::atomic<ISensorsListClient*> m_sensorsListClient{nullptr};
    std::atomic<IRouteTransferClient*> m_routeTransferClient{nullptr};
    std::atomic<ILogbookPickClient*> m_logbookPickClient{nullptr};
    std::atomic<IRoutesEditClient*> m_routesEditClient{nullptr};
    std::atomic<IMarkersClient*> m_markersClient{nullptr};
    std::atomic<ISarGeometryClient*> m_sarGeometryClient{nullptr};
    std::atomic<IManualUpdateGeometryClient*> m_manualUpdateGeometryClient{nullptr};
    std::atomic<IObjectInfoClient*> m_objectInfoClient{nullptr};
    std::atomic<IManualUpdatePickClient*> m_manualUpdatePickClient{nullptr};

    // The scale from the DPI, the screen factor and the touch-screen setting.
    void applyScaleFormula();
    double touchFactor() const;
    // Writes the display geometry file whole; false when it could not be written.
    bool saveGeometry();
    void onBrightnessQueryFinished();
    double currentPaletteBrightness(bool* ok) const;
    void publishModels();
    void publishWaterpostsModels();
    // Runs `call` on this object's thread: at once when already there, else queued.
    void runOnGuiThread(std::function<void()> call);

    const double m_defaultDpi = 85.0;
    const double m_defaultScreenFactor = 0.8;
    double m_scaleFactor = 1.0;
    double m_dpi = 85.0;
    double m_screenFactor = 0.8;
    int m_scaleBarRightBorderPos = 0;
    bool m_adminPrivileges = false;
    QPointer<QTimer> m_servicePrivilegesTimer;
    int m_servicePrivilegesMinutes = 0;

    QProcess* m_brightnessQuery = nullptr;
    bool m_brightnessQueryPending = false;
};

template <class T>
void GuiBase::initializeModel(const char* className, T* model)
{
    if (model != nullptr) {
        noteModelInitialisation(className);
        model->initialize();
    }
}

template <class T, class... Args>
T* GuiBase::createModel(const char* className, Args&&... args)
{
    if (!modelCreationAllowed(className)) {
        return nullptr;
    }
    return new (std::nothrow) T(std::forward<Args>(args)...);
}

} // namespace velmora::ecs::gui
