#pragma once

#include <QLibrary>
#include <QMetaObject>
#include <QTemporaryDir>
#include <QTimer>

#include <atomic>

#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "HostOptions.h"
#include "appsettings/AppSettingsStandIn.h"
#include "dispatcher/DispatcherStandIn.h"
#include "host/PluginEntry.h"
#include "interfacemanager/InterfaceManagerStandIn.h"
#include "logger/LoggerStandIn.h"

namespace platform {

class SensorManagerStandIn;

// Loads the module library, registers the stand-ins by interface id and calls the entry points
// in the documented order. A QApplication must exist before start().
class ModuleHost {
public:
    explicit ModuleHost(HostOptions options);
    ~ModuleHost();

    static HostOptions parseArguments(const QStringList& arguments, QString* error = nullptr);
    // Reads the scenario and the replayed log named by the options, before anything is loaded;
    // false with the message for the console when one of them is unusable.
    static bool checkSources(const HostOptions& options, QString* error);
    static const std::set<std::string>& moduleNames();

    bool load(QString* error = nullptr);
    // Registers the stand-ins, then initInterface, descriptor, getInterface, acceptInterfaceManager,
    // allInterfacesIsRegistered.
    bool start();
    // finiInterface, then spins the event loop so the module's deferred deletions run.
    void stop();

    bool writeScreenshot(const QString& path) const;

    // Entry points, for tests that call them out of order.
    void initInterface() const { m_init(); }
    bool getInterface(std::shared_ptr<IBaseInterface>& out) const { return m_get(out); }
    void getInterfaceInfo(InterfaceInfo& out) const { m_info(out); }
    int getInterfacePriority() const { return m_priority(); }
    void finiInterface() const { m_fini(); }

    const HostOptions& options() const { return m_options; }
    QString configRoot() const { return m_configRoot; }
    std::shared_ptr<LoggerStandIn> logger() const { return m_logger; }
    std::shared_ptr<DispatcherStandIn> dispatcher() const { return m_dispatcher; }
    std::shared_ptr<InterfaceManagerStandIn> interfaceManager() const { return m_interfaceManager; }
    std::shared_ptr<AppSettingsStandIn> appSettings() const { return m_appSettings; }
    std::shared_ptr<IBaseInterface> module(const std::string& id) const;
    std::shared_ptr<IBaseInterface> plugin() const { return m_plugin; }
    // The exit requests (event 43) the module sent, in order. The host only records them: a
    // stand-in never reboots or powers off the machine it runs on.
    std::vector<int> exitRequests() const;
    // The sensor-manager stand-in; null without it.
    std::shared_ptr<IBaseInterface> sensorManager() const { return m_sensorManager; }

private:
    void createStandIns();
    void installStockPresets();
    // The demonstration medium under the system root the host made itself.
    void layOutSampleMedium();
    void startSensorSources();
    // Starts them once the module's window has drawn, so that its components are up.
    void startSensorSourcesWhenReady();
    // This station's SFI and its links to the stations of other processes (--own-sfi,
    // --peer-socket, --link-peer).
    void linkStations(SensorManagerStandIn& sensors);
    // Logs one line at the first frame the module's window swaps after its chart scenes are
    // ready: what a start-up measure waits for.
    void tellFirstFrameAfterScenesReady();
    // Creates the --drive component in the main window's QML context once the window shows.
    void startDriverWhenShown();
    bool isWanted(const std::string& name) const { return m_options.without.count(name) == 0; }

    HostOptions m_options;
    QTemporaryDir m_tempRoot;
    QString m_configRoot;
    bool m_ownSystemRoot = false;
    QLibrary m_library;
    InitInterfaceFn m_init = nullptr;
    GetInterfaceFn m_get = nullptr;
    GetInterfaceInfoFn m_info = nullptr;
    GetInterfacePriorityFn m_priority = nullptr;
    FiniInterfaceFn m_fini = nullptr;

    std::shared_ptr<LoggerStandIn> m_logger;
    std::shared_ptr<DispatcherStandIn> m_dispatcher;
    std::shared_ptr<InterfaceManagerStandIn> m_interfaceManager;
    std::shared_ptr<AppSettingsStandIn> m_appSettings;
    std::shared_ptr<IBaseInterface> m_plugin;
    std::shared_ptr<IBaseInterface> m_sensorManager;
    std::vector<std::shared_ptr<void>> m_keepAlive;
    std::unique_ptr<QTimer> m_sourcesTimer;
    std::unique_ptr<QTimer> m_driverTimer;
    // Delivers the NAVTEX receiver's sample arrival this long after the start.
    static constexpr int kNavtexArrivalMs = 30000;
    std::unique_ptr<QTimer> m_navtexTimer;
    QMetaObject::Connection m_framesConnection;
    std::atomic<int> m_framesDrawn{0};
    QMetaObject::Connection m_firstFrameConnection;
    std::atomic<bool> m_firstFrameTold{false};
    mutable std::mutex m_exitMutex;
    std::vector<int> m_exitRequests;
};

} // namespace platform
