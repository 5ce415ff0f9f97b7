#include "ModuleHost.h"
#include "DriverControl.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QQmlComponent>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QThread>
#include <QWindow>

#include <algorithm>
#include <filesystem>

#include "event_dispatch/EventIds.h"
#include "host/DefaultModulePath.h"
#include "host/DriverControl.h"
#include "host/InterfaceIds.h"

#if defined(ECS_HOST_HAS_SDK) && __has_include("sdk/SdkWrapperStandIn.h")
#include "sdk/SdkWrapperStandIn.h"
#include "scene/SdkScene.h"
#include "sdk/item/SdkQmlTypes.h"
#include "sdk/managers/ManualUpdateManagerStandIn.h"
#include "sdk/managers/SencManagerStandIn.h"
#include "sdk/SdkManagerStandIn.h"
#include "sdk/managers/ArpaManagerStandIn.h"
// Set when the build flag is given and the header is found. The code below tests this macro alone,
// so a host built without the part compiles with the matching blocks left out. The other parts
// follow the same pattern.
#define ECS_HOST_WITH_SDK 1
#endif
#if defined(ECS_HOST_HAS_BAM) && __has_include("bam/AlertManagerStandIn.h")
#include "bam/AlertManagerStandIn.h"
#define ECS_HOST_WITH_BAM 1
#endif
#if defined(ECS_HOST_HAS_SENSORS) && __has_include("sensors/SensorManagerStandIn.h")
#include <QDateTime>

#include "sensors/ScenarioParser.h"
#include "sensors/ScenarioSource.h"
#include "sensors/SensorManagerStandIn.h"
#define ECS_HOST_WITH_SENSORS 1
#endif
#if defined(ECS_HOST_HAS_ROUTESDB) && __has_include("routesdb/RoutesStandIn.h")
#include "routesdb/RoutesStandIn.h"
#include "routesdb/RouteSqlStore.h"
#include "routesdb/RtzReader.h"
#define ECS_HOST_WITH_ROUTESDB 1
#endif
#if defined(ECS_HOST_HAS_LOGBOOK) && __has_include("logbook/LogbookStandIn.h")
#include "logbook/LogbookRecorder.h"
#include "logbook/LogbookStandIn.h"
#define ECS_HOST_WITH_LOGBOOK 1
#endif
#if defined(ECS_HOST_HAS_NAVTEX) && __has_include("navtex/NavtexStandIn.h")
#include <QDateTime>

#include "navtex/NavtexStandIn.h"
#define ECS_HOST_WITH_NAVTEX 1
#endif
#if defined(ECS_HOST_HAS_MARKERS) && __has_include("markers/MarkersStandIn.h")
#include "markers/MarkersStandIn.h"
#define ECS_HOST_WITH_MARKERS 1
#endif
#if defined(ECS_HOST_HAS_RADAR) && __has_include("radar/RadarStandIn.h")
#include "radar/RadarStandIn.h"
#define ECS_HOST_WITH_RADAR 1
#endif
#if defined(ECS_HOST_HAS_BRIDGE) && __has_include("bridge/BridgeStandIn.h")
#include "bridge/BridgeControl.h"
#include "bridge/BridgeStandIn.h"
#define ECS_HOST_WITH_BRIDGE 1
#endif
#if defined(ECS_HOST_HAS_SYNC) && __has_include("sync/SyncStandIn.h")
#include "sync/SyncStandIn.h"
#define ECS_HOST_WITH_SYNC 1
#endif

namespace platform {

namespace {
// The logger exists from createStandIns() on, so a null one is accepted and the text dropped;
// writeScreenshot(), for one, can be called before start().
void hostLog(LoggerStandIn* logger, velmora::logger::LogSeverity severity, const QString& text)
{
    if (logger != nullptr) {
        logger->log(severity, "[Host] " + text.toStdString());
    }
}
} // namespace

// Settles the directories before other code reads them. The environment variable is process-wide
// and is read again in createStandIns() and layOutSampleMedium(), so it has to be in place here,
// ahead of load() and start().
ModuleHost::ModuleHost(HostOptions options) : m_options(std::move(options))
{
    m_configRoot = m_options.configRoot.isEmpty() ? m_tempRoot.path() : m_options.configRoot;
    QDir().mkpath(m_configRoot);
    // An empty value counts as unset. A root given from outside is kept as it is, and a further
    // ModuleHost in this process takes over the root set here while the variable stays.
    if (qEnvironmentVariableIsEmpty("ECS_SYSTEM_ROOT")) {
        // Fixed system paths of the console resolve below the configuration root, never in /opt.
        const QString systemRoot = m_configRoot + "/system";
        QDir().mkpath(systemRoot);
        // The installation's variable-data folder, which the console has beside share/: the
        // recorder's screenshots, the charts-used text and the event marks' pictures go below it,
        // and the module creates only the last level itself.
        QDir().mkpath(systemRoot + "/opt/velmora/zephra/var");
        qputenv("ECS_SYSTEM_ROOT", systemRoot.toUtf8());
        m_ownSystemRoot = true;
    }
}

ModuleHost::~ModuleHost()
{
    // stop() clears both m_plugin and m_fini, so after an explicit stop() nothing is left to do
    // here. A module that was loaded but gave no plug-in object still gets its fini call through
    // the second half of the test.
    if (m_plugin || (m_fini != nullptr && m_get != nullptr)) {
        stop();
    }
}

// The spellings that --without accepts. They have to match the strings given to isWanted() in
// createStandIns(): a name missing here makes parseArguments() report an unknown module. The set
// is built on the first call and lives until the program ends, so the reference stays valid.
const std::set<std::string>& ModuleHost::moduleNames()
{
    static const std::set<std::string> names{"logger",  "dispatcher", "chart-engine", "app-settings",
                                             "alert-manager", "markers", "routes", "sensors",
                                             "sync",    "logbook",    "navtex",       "radar",
                                             "bridge"};
    return names;
}

// Walks the list once and returns the options even after a mistake, so the caller has to look at
// error. That text has to be empty on entry: fail() writes into an empty one alone, which keeps
// the first mistake and drops those that follow from it.
HostOptions ModuleHost::parseArguments(const QStringList& arguments, QString* error)
{
    HostOptions options;
    auto fail = [error](const QString& text) {
        if (error != nullptr && error->isEmpty()) {
            *error = text;
        }
    };
    // Index 0 is the program's own name.
    for (int i = 1; i < arguments.size(); ++i) {
        const QString& arg = arguments.at(i);
        // Takes the next argument, whatever it looks like, and moves i onto it, so the loop goes
        // on with the one after. For --quit-after 5 at index 1 it returns the text at index 2 and
        // the loop resumes at 3. At the end of the list it reports the lack and returns an empty
        // string; a numeric option then fails its conversion too, but the first message stands.
        auto value = [&]() -> QString {
            if (i + 1 >= arguments.size()) {
                fail(arg + " needs a value");
                return {};
            }
            return arguments.at(++i);
        };
        if (arg == "--without") {
            const std::string name = value().toStdString();
            if (moduleNames().count(name) == 0) {
                fail("unknown module for --without: " + QString::fromStdString(name));
            }
            options.without.insert(name);
        } else if (arg == "--config-root") {
            options.configRoot = value();
        } else if (arg == "--scenario") {
            options.scenario = value();
        } else if (arg == "--replay") {
            options.replay = value();
        } else if (arg == "--replay-speed") {
            bool ok = false;
            options.replaySpeed = value().toDouble(&ok);
            if (!ok || !(options.replaySpeed >= 0)) {
                fail("--replay-speed needs a factor of 0 or more");
            }
        } else if (arg == "--screenshot") {
            options.screenshot = value();
        } else if (arg == "--quit-after") {
            bool ok = false;
            options.quitAfterSeconds = value().toDouble(&ok);
            if (!ok || options.quitAfterSeconds < 0) {
                fail("--quit-after needs a number of seconds");
            }
        } else if (arg == "--module") {
            options.modulePath = value();
        } else if (arg == "--quiet") {
            options.logToStderr = false;
        } else if (arg == "--routes-db") {
            options.routesDb = value();
#ifdef ECS_HOST_WITH_ROUTESDB
            // Parsed for its verdict alone, so that a bad text is reported with the other option
            // mistakes; createStandIns() parses it again for the location it uses.
            RoutesDbLocation location;
            QString reason;
            if (!options.routesDb.isEmpty() && !RoutesDbLocation::parsePostgres(options.routesDb, location, reason)) {
                fail("--routes-db: " + reason);
            }
#endif
        } else if (arg == "--seed-route") {
            options.seedRoute = value();
        } else if (arg == "--own-sfi") {
            options.ownSfi = value();
        } else if (arg == "--peer-socket") {
            options.peerSocket = value();
        } else if (arg == "--link-peer") {
            const QString peer = value();
            // indexOf() gives -1 without a separator and 0 for an empty SFI; the second test
            // refuses an empty socket. EC0002=/tmp/b passes, while =/tmp/b and EC0002= do not. The
            // split is at the first equals sign, so a socket path may hold further ones, though
            // not as its last character.
            if (peer.indexOf('=') <= 0 || peer.endsWith('=')) {
                fail("--link-peer needs <SFI>=<socket>");
            }
            options.linkPeers << peer;
        } else if (arg == "--drive") {
            options.driver = value();
        } else if (arg == "--radar-reports-every") {
            bool ok = false;
            options.radarReportMs = value().toDouble(&ok);
            if (!ok || !(options.radarReportMs >= 0)) {
                fail("--radar-reports-every needs milliseconds, 0 or more");
            }
        } else if (arg == "--bridge-peers") {
            bool ok = false;
            options.bridgePeers = value().toInt(&ok);
            // toInt() refuses fractions such as 2.5 as well as words. Zero is allowed and leaves
            // the bridge without peers.
            if (!ok || options.bridgePeers < 0 || options.bridgePeers > 15) {
                fail("--bridge-peers needs a number of other consoles, 0 to 15");
            }
        } else if (arg == "--bridge-master-after") {
            bool ok = false;
            options.bridgeMasterAfterSeconds = value().toDouble(&ok);
            if (!ok) {
                fail("--bridge-master-after needs seconds (negative: never)");
            }
        } else if (arg == "--publish-plugin-ready") {
            options.publishPluginReady = true;
        } else {
            fail("unknown option: " + arg);
        }
    }
    return options;
}

// Tries the scenario and the replay without starting them. The parsed scenario is thrown away, and
// startSensorSources() parses the file again; the replay file is opened but its content is not
// looked at. Unlike parseArguments(), a failure here overwrites whatever error held.
bool ModuleHost::checkSources(const HostOptions& options, QString* error)
{
    const auto failWith = [error](const QString& text) {
        if (error != nullptr) {
            *error = text;
        }
        return false;
    };
#ifdef ECS_HOST_WITH_SENSORS
    if (!options.scenario.isEmpty()) {
        platform::Scenario scenario;
        std::string message;
        if (!ScenarioParser::parseFile(options.scenario.toStdString(), scenario, message)) {
            return failWith(QString::fromStdString(message));
        }
    }
    if (!options.replay.isEmpty()) {
        QFile file(options.replay);
        if (!file.open(QIODevice::ReadOnly)) {
            return failWith("replay " + options.replay + ": " + file.errorString());
        }
    }
    // Without the sensor manager startSensorSources() returns early and the data would silently
    // stay away, so the combination is refused up front.
    if ((!options.scenario.isEmpty() || !options.replay.isEmpty()) && options.without.count("sensors") != 0) {
        return failWith("--scenario and --replay need the sensor manager (given --without sensors)");
    }
#else
    if (!options.scenario.isEmpty() || !options.replay.isEmpty()) {
        return failWith("this host has no sensor manager for --scenario or --replay");
    }
#endif
    return true;
}

// Loads the module library and resolves its five entry points. start() tests m_init alone before
// it calls the others, so it may be called only after this has returned true.
bool ModuleHost::load(QString* error)
{
    const QString path = m_options.modulePath.isEmpty() ? defaultModulePath() : m_options.modulePath;
    m_library.setFileName(path);
    // Symbols are bound at loading, so a module with an unresolved one fails here with the
    // loader's own text rather than at some later call.
    m_library.setLoadHints(QLibrary::ResolveAllSymbolsHint);
    if (!m_library.load()) {
        if (error != nullptr) {
            *error = m_library.errorString();
        }
        return false;
    }
    // resolve() gives an untyped function pointer and checks no signature, so the function types
    // used here have to agree with what the module exports.
    m_init = reinterpret_cast<InitInterfaceFn>(m_library.resolve(plugin_entry::kInitInterface));
    m_get = reinterpret_cast<GetInterfaceFn>(m_library.resolve(plugin_entry::kGetInterface));
    m_info = reinterpret_cast<GetInterfaceInfoFn>(m_library.resolve(plugin_entry::kGetInterfaceInfo));
    m_priority = reinterpret_cast<GetInterfacePriorityFn>(m_library.resolve(plugin_entry::kGetInterfacePriority));
    m_fini = reinterpret_cast<FiniInterfaceFn>(m_library.resolve(plugin_entry::kFiniInterface));
    if (m_init == nullptr || m_get == nullptr || m_info == nullptr || m_priority == nullptr || m_fini == nullptr) {
        if (error != nullptr) {
            *error = "module lacks an entry point: " + path;
        }
        return false;
    }
    return true;
}

std::vector<int> ModuleHost::exitRequests() const
{
    // The caller gets a copy made under the lock, as the dispatcher's listener may append a code
    // at the same time. The codes stand in the order they arrived.
    std::lock_guard<std::mutex> lock(m_exitMutex);
    return m_exitRequests;
}


#ifdef ECS_HOST_WITH_ROUTESDB
namespace {
// A demonstration route, stored under its file's name so that a second start keeps the first.
void seedRoute(RoutesStandIn& routes, const QString& path)
{
    QFile file(path);
    Route route;
    QString error;
    // At most kMaxBytes are read, which bounds the memory a huge file can take; what lies beyond
    // is not parsed.
    if (!file.open(QIODevice::ReadOnly) ||
        !RtzReader::read(file.read(RtzReader::kMaxBytes), RtzReader::Options{}, route, error)) {
        qWarning("cannot seed the route %s: %s", qPrintable(path), qPrintable(error));
        return;
    }
    // The identifier comes from the file's name and not from its content: for coast.v2.rtz it is
    // coast.v2, as just the last suffix goes. The same file under a new name is therefore seeded
    // as a second route.
    route.uid = QFileInfo(path).completeBaseName().toStdWString();
    // A route already held under that identifier is not written again, so changes made to it since
    // the first start are kept.
    if (!routes.store()->contains(route.uid) && !routes.seed(route)) {
        qWarning("cannot seed the route %s", qPrintable(path));
    }
}
} // namespace
#endif

void ModuleHost::createStandIns()
{
    m_interfaceManager = std::make_shared<InterfaceManagerStandIn>();
    m_logger = std::make_shared<LoggerStandIn>(m_options.logToStderr);
    m_dispatcher = std::make_shared<DispatcherStandIn>(m_logger);
    // Consoles linked for route exchange are linked for their events too, on sockets beside
    // those of their sensor managers.
    if (!m_options.peerSocket.isEmpty() && !m_dispatcher->listenForPeers(m_options.peerSocket.toStdString() + ".events")) {
        hostLog(m_logger.get(), velmora::logger::ERROR, "cannot listen for peer events on " + m_options.peerSocket);
    }
    for (const QString& peer : m_options.linkPeers) {
        // The socket is what follows the first equals sign: EC0002=/tmp/b connects to
        // /tmp/b.events, which is where a station started with --peer-socket /tmp/b listens.
        m_dispatcher->connectPeer(peer.mid(peer.indexOf('=') + 1).toStdString() + ".events");
    }
    m_appSettings = std::make_shared<AppSettingsStandIn>(m_configRoot.toStdString());
    // Gathers the exit codes that exitRequests() returns. The handler runs on whatever thread the
    // dispatcher calls it from, hence the lock around the list.
    m_dispatcher->addListener(velmora::event_dispatch::ExitRequest,
                              [this](int, const velmora::event_dispatch::EventIdentity&, const std::any& payload) {
                                  // The pointer form of any_cast gives null for another type
                                  // instead of throwing. The payload has to hold exactly an int;
                                  // another type is logged and not recorded.
                                  const int* code = std::any_cast<int>(&payload);
                                  hostLog(m_logger.get(), velmora::logger::INFO,
                                          code != nullptr ? QString("exit request %1").arg(*code)
                                                          : QString("exit request with a payload that is no int"));
                                  if (code != nullptr) {
                                      std::lock_guard<std::mutex> lock(m_exitMutex);
                                      m_exitRequests.push_back(*code);
                                  }
                              });

    if (isWanted("logger")) {
        m_interfaceManager->registerInterface(interface_ids::kLogger, m_logger);
    }
    if (isWanted("dispatcher")) {
        m_interfaceManager->registerInterface(interface_ids::kEventDispatcher, m_dispatcher);
    }
#ifdef ECS_HOST_WITH_SDK
    // Runs even when the chart engine is left out, since the presets are files below the settings'
    // share directory and need no engine object.
    installStockPresets();
    if (isWanted("chart-engine")) {
        // The chart engine brings its QML module, as it does in the console's process.
        registerSdkQmlTypes();
        auto sdk = std::make_shared<SdkWrapperStandIn>(m_dispatcher);
        // The installed charts lie in the engine's data root, where the console's backup takes
        // them from, beside an (empty) geodatabase; the data directory has its user folder.
        const QString engineRoot = qEnvironmentVariable("ECS_SYSTEM_ROOT") + "/usr/share/vlm-sdk";
        QDir().mkpath(engineRoot + "/geodatabase");
        if (m_appSettings) {
            QDir().mkpath(QString::fromStdString(m_appSettings->getApplicationPaths()[6]) + "/Users");
        }
        // This store lies below the system root and the next one below the configuration root, so
        // with ECS_SYSTEM_ROOT given from outside the two can be in unrelated trees.
        sdk->sdkManager()->sencManager()->setStoreDirectory(engineRoot + "/enc_storage");
        sdk->sdkManager()->manualUpdateManager()->setStoreDirectory(m_configRoot + "/chart-engine");
        // The sample goes only into a system root that this host set up; one given from outside
        // gets none.
        if (m_ownSystemRoot) {
            layOutSampleMedium();
        }
        m_interfaceManager->registerInterface(interface_ids::kChartEngine, sdk);
    }
#endif
    if (isWanted("app-settings")) {
        m_interfaceManager->registerInterface(interface_ids::kApplicationSettings, m_appSettings);
    }
#ifdef ECS_HOST_WITH_BAM
    if (isWanted("alert-manager")) {
        m_interfaceManager->registerInterface(interface_ids::kAlertManager,
                                              std::make_shared<AlertManagerStandIn>(m_dispatcher));
    }
#endif
#ifdef ECS_HOST_WITH_SENSORS
    if (isWanted("sensors")) {
        auto sensors = std::make_shared<SensorManagerStandIn>(m_dispatcher, m_logger,
                                                              m_appSettings->getApplicationPaths()[4]);
        // Kept beside the registration for startSensorSources() and stop(), which reach the sensor
        // manager without going through the interface manager.
        m_sensorManager = sensors;
        linkStations(*sensors);
        m_interfaceManager->registerInterface(interface_ids::kSensorManager, sensors);
    }
#endif
#ifdef ECS_HOST_WITH_ROUTESDB
    if (isWanted("routes")) {
        // The default location is the starting value and stays when --routes-db is not given. A
        // text that cannot be parsed leaves the host without a routes interface instead of falling
        // back to the default store, so routes do not end up in a place nobody asked for.
        RoutesDbLocation location = RoutesStandIn::defaultLocation(m_configRoot);
        QString reason;
        if (!m_options.routesDb.isEmpty() && !RoutesDbLocation::parsePostgres(m_options.routesDb, location, reason)) {
            hostLog(m_logger.get(), velmora::logger::ERROR, "--routes-db: " + reason);
        } else {
            auto routes = std::make_shared<RoutesStandIn>(location, m_logger);
            if (!m_options.seedRoute.isEmpty()) {
                seedRoute(*routes, m_options.seedRoute);
            }
            m_interfaceManager->registerInterface(interface_ids::kRoutes, routes);
        }
    }
#endif
#ifdef ECS_HOST_WITH_MARKERS
    if (isWanted("markers")) {
        // The markers database keeps its file in the console's data directory.
        m_interfaceManager->registerInterface(
            interface_ids::kMarkers,
            std::make_shared<MarkersStandIn>(QString::fromStdString(m_appSettings->getApplicationPaths()[6]) + "/markers"));
    }
#endif
#ifdef ECS_HOST_WITH_LOGBOOK
    if (isWanted("logbook")) {
        auto logbook = std::make_shared<LogbookStandIn>(m_configRoot + "/logbook");
        // The dispatcher keeps the listeners, so they reach the logbook through a weak pointer:
        // they do not prolong its life, and an event that comes after its end finds nothing to
        // lock and is dropped.
        std::weak_ptr<LogbookStandIn> weakLogbook = logbook;
        m_dispatcher->addListener(58, [weakLogbook](int, const DispatcherStandIn::EventIdentity&, const std::any& payload) {
            if (auto book = weakLogbook.lock()) {
                if (const int* choice = std::any_cast<int>(&payload)) {
                    book->recordEchoSentenceChoice(*choice);
                }
            }
        });
        // As the logbook module does, it records the track and the sentences as the data flows.
        auto recorder = std::make_shared<LogbookRecorder>(weakLogbook);
        // The copy in this lambda keeps the recorder alive once the block is left. Payloads of
        // another type are passed over.
        m_dispatcher->addListener(velmora::event_dispatch::SensorDatumEvent,
                                  [recorder](int, const DispatcherStandIn::EventIdentity&, const std::any& payload) {
                                      if (const auto* datum = std::any_cast<velmora::sensors::SensorDataEvent>(&payload)) {
                                          recorder->onSensorDatum(*datum);
                                      }
                                  });
        m_interfaceManager->registerInterface(interface_ids::kLogbook, logbook);
    }
#endif
#ifdef ECS_HOST_WITH_NAVTEX
    if (isWanted("navtex")) {
        auto navtex = std::make_shared<NavtexStandIn>(m_dispatcher, m_logger);
        // The receiver's store lives under the configuration root; a new one starts with the
        // project's sample messages.
        const QString store = m_configRoot + "/navtex";
        // Asked before open(), which works on the same path and may create it. Samples go into a
        // store that was absent and then opened; one from an earlier run is not seeded again.
        const bool fresh = !QFileInfo::exists(store);
        if (navtex->open(store) && fresh) {
            navtex->seedSamples();
        }
        m_interfaceManager->registerInterface(interface_ids::kNavtex, navtex);
    }
#endif
#ifdef ECS_HOST_WITH_RADAR
    if (isWanted("radar")) {
        auto radar = std::make_shared<RadarStandIn>(m_dispatcher);
        radar->setRecordsDirectory(std::filesystem::path(m_appSettings->getApplicationPaths()[6]) / "RadarRecords");
        // As the radar module does, it keeps the current radar and its overlay across restarts.
        radar->setStateFile(std::filesystem::path(m_appSettings->getApplicationPaths()[4]) / "radar" / "settings.json");
        radar->listen();
#ifdef ECS_HOST_WITH_SDK
        // The tracker's clicks become ARPA targets of the chart engine: a new one at the click, or
        // the nearest one within the click's radius removed.
        if (auto sdk = std::dynamic_pointer_cast<SdkWrapperStandIn>(module(interface_ids::kChartEngine))) {
            // Reached when the chart engine was registered above; under --without chart-engine the
            // radar gets no tracker. The ARPA manager is held weakly, so a click after its end
            // does nothing.
            std::weak_ptr<ArpaManagerStandIn> weakArpa = sdk->sdkManager()->arpaManager();
            // std::function needs captures it can copy, and an atomic cannot be copied, so the
            // counter sits behind a shared pointer. Copies of the tracker then go on counting
            // together: 9000, 9001 and so on.
            auto nextId = std::make_shared<std::atomic<uint64_t>>(9000);
            radar->setTracker([weakArpa, nextId](bool acquire, const ClickedPosInfo& where) {
                auto arpa = weakArpa.lock();
                if (!arpa) {
                    return;
                }
                const QGeoCoordinate click(where.lat, where.lon);
                if (acquire) {
                    arpa->addTarget(nextId->fetch_add(1), click);
                    return;
                }
                std::vector<ITargetSP> targets;
                arpa->getTargets(targets);
                uint64_t nearest = 0;
                // The limit starts at the click's radius and shrinks to the best distance so far.
                // Distances come in metres, and 1852 of them make a nautical mile. With a radius
                // of 0.5, a target 741 m away (about 0.4) is taken, one at 1111 m (about 0.6) is
                // passed over, and one at 370 m (about 0.2) then replaces the first. At equal
                // distance the later one in the list wins.
                double nearestNm = where.radiusNm;
                for (const auto& target : targets) {
                    QGeoCoordinate at;
                    uint64_t id = 0;
                    if (target->getPosition(at) && target->getId(id) && at.distanceTo(click) / 1852.0 <= nearestNm) {
                        nearestNm = at.distanceTo(click) / 1852.0;
                        nearest = id;
                    }
                }
                // Zero means that no target lay within the radius. Ids given out by the tracker
                // start at 9000, so they cannot be mistaken for it.
                if (nearest != 0) {
                    arpa->removeTarget(nearest);
                }
            });
        }
#endif
        m_interfaceManager->registerInterface(interface_ids::kRadar, radar);
    }
#endif
#ifdef ECS_HOST_WITH_BRIDGE
    if (isWanted("bridge")) {
        auto bridge = std::make_shared<BridgeStandIn>(m_dispatcher);
        bridge->listen();
        m_interfaceManager->registerInterface(interface_ids::kBridge, bridge);
    }
#endif
#ifdef ECS_HOST_WITH_SYNC
    if (isWanted("sync")) {
        auto sync = std::make_shared<SyncStandIn>(m_dispatcher);
        sync->listen();
        m_interfaceManager->registerInterface(interface_ids::kSynchronization, sync);
    }
#endif
}

// Copies the presets held in the program's resources to the share directory, file by file: a
// preset that was deleted comes back on the next start, while one that is there stays as it is.
void ModuleHost::installStockPresets()
{
    // The console's installation ships the stock display presets below the share directory;
    // the stand-in installation takes the chart fixture's. User copies are never overwritten.
    const QString target = QString::fromStdString(m_appSettings->getApplicationPaths()[5]) + "/presets";
    // QFile::copy() makes no directories, so the target has to exist first.
    QDir().mkpath(target);
    QDirIterator presets(":/platform/sdk/presets", {"*.json"}, QDir::Files);
    while (presets.hasNext()) {
        const QString source = presets.next();
        const QString destination = target + "/" + QFileInfo(source).fileName();
        if (!QFileInfo::exists(destination) && QFile::copy(source, destination)) {
            // Files copied out of Qt resources arrive read-only; without the owner's write
            // permission a user could not change the preset afterwards.
            QFile::setPermissions(destination, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther);
        }
    }
}

void ModuleHost::layOutSampleMedium()
{
    // An unencrypted set of two cells, its permits and an IHO certificate, so that a console
    // started by hand has something to install.
    const QString source = QStringLiteral(":/platform/sdk/sample/SAMPLE");
    const QString target = qEnvironmentVariable("ECS_SYSTEM_ROOT") + "/media/SAMPLE";
    // The folder as a whole decides. Once it is there nothing is copied, so a medium that the user
    // has altered is not filled up again.
    if (QFileInfo::exists(target)) {
        return;
    }
    QDirIterator files(source, QDir::Files, QDirIterator::Subdirectories);
    while (files.hasNext()) {
        const QString file = files.next();
        // Cutting off the length of source keeps the tree below it: the resource at source +
        // /A/B.TXT goes to target + /A/B.TXT, and the directory A is made on the way.
        const QString destination = target + file.mid(source.size());
        QDir().mkpath(QFileInfo(destination).path());
        if (QFile::copy(file, destination)) {
            QFile::setPermissions(destination, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther);
        }
    }
}

std::shared_ptr<IBaseInterface> ModuleHost::module(const std::string& id) const
{
    return m_interfaceManager ? m_interfaceManager->registered(id) : nullptr;
}

bool ModuleHost::start()
{
    if (m_init == nullptr) {
        return false;
    }
    createStandIns();

    m_init();
    InterfaceInfo info;
    m_info(info);
    const int priority = m_priority();
    hostLog(m_logger.get(), velmora::logger::INFO,
            QString("loaded %1 %2 (%3), priority %4")
                .arg(QString::fromStdString(info.name), QString::fromStdString(info.version),
                     QString::fromStdString(info.uuid))
                .arg(priority));
    // Both are tested, since the call could report success and still leave the pointer empty.
    if (!m_get(m_plugin) || !m_plugin) {
        hostLog(m_logger.get(), velmora::logger::ERROR, "module gave no interface");
        return false;
    }
    // The manager goes first, so that the ids named next can be looked up in it. The closing call
    // follows the last id and tells the module that the list is complete.
    m_plugin->acceptInterfaceManager(m_interfaceManager);
    for (const auto& module : m_interfaceManager->modules()) {
        m_plugin->interfaceIsRegistered(module->interfaceInfo().uuid);
    }
    m_plugin->allInterfacesIsRegistered();
    // Announced once the module is subscribed: published before, they reached no one.
    if (m_options.publishPluginReady) {
        for (const auto& module : m_interfaceManager->modules()) {
            m_dispatcher->inject(46, module->interfaceInfo(), DispatcherStandIn::EventIdentity::now("host"));
        }
    }
#ifdef ECS_HOST_WITH_RADAR
    // The radar module announces its radars once the module listens, then reports once a second
    // (or as often as --radar-reports-every says).
    if (auto radar = std::dynamic_pointer_cast<RadarStandIn>(module(interface_ids::kRadar))) {
        // The radars are announced before the ticking starts, so the module can know them when the
        // first timed report comes.
        radar->publishAll();
        // Counted in microseconds so that fractions of a millisecond survive: 1000 becomes
        // 1000000, 0.5 becomes 500, and 0 stays 0.
        radar->startTicking(std::chrono::microseconds(static_cast<int64_t>(m_options.radarReportMs * 1000)));
    }
#endif
#ifdef ECS_HOST_WITH_NAVTEX
    // A warning comes in a while after the start, as the receiver would deliver it; a store
    // that received it on an earlier run drops the repeat.
    if (std::dynamic_pointer_cast<NavtexStandIn>(module(interface_ids::kNavtex))) {
        m_navtexTimer = std::make_unique<QTimer>();
        m_navtexTimer->setSingleShot(true);
        m_navtexTimer->setInterval(kNavtexArrivalMs);
        QObject::connect(m_navtexTimer.get(), &QTimer::timeout, [this] {
            if (auto navtex = std::dynamic_pointer_cast<NavtexStandIn>(module(interface_ids::kNavtex))) {
                velmora::NavtexMessage message = NavtexStandIn::arrivalSample();
                message.time = QDateTime::currentSecsSinceEpoch();
                navtex->addMessage(std::move(message));
            }
        });
        m_navtexTimer->start();
    }
#endif
#ifdef ECS_HOST_WITH_BRIDGE
    // The bridge of a console: the other consoles beat every two seconds, and this console is
    // made master a while after it has started unless the options say otherwise.
    if (auto bridge = std::dynamic_pointer_cast<BridgeStandIn>(module(interface_ids::kBridge))) {
        for (int peer = 0; peer < m_options.bridgePeers; ++peer) {
            NodeInfo node;
            // Numbering starts at 2: peer 0 becomes ws2 with the SFI EC0002 and the name WS2, peer
            // 1 becomes ws3. The first is placed to starboard and those after it to port.
            node.id = "ws" + std::to_string(peer + 2);
            node.sfi = "EC000" + std::to_string(peer + 2);
            node.name = L"WS" + std::to_wstring(peer + 2);
            node.location = peer == 0 ? L"Bridge, starboard" : L"Bridge, port";
            node.ips = {"192.168.10." + std::to_string(peer + 2)};
            node.syncAvailability = 3;
            bridge->addNode(node);
        }
        // The peers are added before the beats start, so the first round can cover them.
        bridge->startHeartbeats(std::chrono::milliseconds(2000));
        if (m_options.bridgeMasterAfterSeconds >= 0) {
            std::weak_ptr<BridgeStandIn> weak = bridge;
            // The timer is tied to no object and may fire after the bridge is gone; the weak
            // pointer then turns it into nothing. 3.0 seconds become 3000 ms, and 0 fires on a
            // coming turn of the event loop, not inside start().
            QTimer::singleShot(static_cast<int>(m_options.bridgeMasterAfterSeconds * 1000), [weak] {
                if (auto target = weak.lock()) {
                    target->setMaster(BridgeStandIn::kOwnId);
                }
            });
        }
    }
#endif
    // These come last because they depend on the module's window. The first looks for it at once
    // and gives up when it is missing; the other two can wait for it with a timer.
    tellFirstFrameAfterScenesReady();
    startSensorSourcesWhenReady();
    startDriverWhenShown();
    return true;
}

// Logs one line at the first swapped frame that follows the module's own message about its scenes.
// Whoever reads the log can then tell that the charts have been drawn and not just prepared.
void ModuleHost::tellFirstFrameAfterScenesReady()
{
    // topLevelWindows() belongs to a GUI application; under a plain QCoreApplication there is no
    // window to watch.
    if (qobject_cast<QGuiApplication*>(QCoreApplication::instance()) == nullptr) {
        return;
    }
    QQuickWindow* window = nullptr;
    // The loop has no early exit, so with several windows of that name the last one counts.
    for (QWindow* candidate : QGuiApplication::topLevelWindows()) {
        if (candidate->objectName() == QLatin1String("EcsWindow")) {
            window = qobject_cast<QQuickWindow*>(candidate);
        }
    }
    if (window == nullptr) {
        return;
    }
    // The module's window is made while it is registered and draws its first frame once the
    // event loop runs, so no frame is missed. The module tells its scenes ready in its log;
    // frames are swapped on the render thread, after the line or before it.
    m_firstFrameConnection = QObject::connect(window, &QQuickWindow::frameSwapped, [this] {
        // The connection names no receiver object, so the handler runs on the thread that emits
        // the signal. The flag is read first, which spares the search through the log on each
        // frame once the line has been written.
        if (m_firstFrameTold.load() || !m_logger || !m_logger->contains("Chart scenes ready")) {
            return;
        }
        // exchange() hands back the old value in one step, so a single caller sees false and the
        // line is written once even if two calls overlap.
        if (!m_firstFrameTold.exchange(true)) {
            hostLog(m_logger.get(), velmora::logger::INFO, "first frame after the chart scenes are ready");
        }
    });
}

#ifdef ECS_HOST_WITH_SENSORS
// Prepares the sensor manager for other stations before it is registered: its own SFI first, then
// the socket it listens on, then the links out. A failure to listen is logged and the host goes
// on, with the outgoing links still made.
void ModuleHost::linkStations(SensorManagerStandIn& sensors)
{
    if (!m_options.ownSfi.isEmpty()) {
        sensors.setOwnSfi(m_options.ownSfi.toStdString());
    }
    if (!m_options.peerSocket.isEmpty() && !sensors.listenForPeers(m_options.peerSocket.toStdString())) {
        hostLog(m_logger.get(), velmora::logger::ERROR, "cannot listen for peers on " + m_options.peerSocket);
    }
    for (const QString& peer : m_options.linkPeers) {
        // Both halves come from the same split: EC0002=/tmp/b links the station EC0002 over
        // /tmp/b. The dispatcher's link in createStandIns() uses that socket's name with .events
        // added.
        const int split = peer.indexOf('=');
        sensors.linkPeer(peer.left(split).toStdString(), peer.mid(split + 1).toStdString());
    }
    // A station with no links keeps its sensor configuration untouched.
    if (m_options.linkPeers.isEmpty()) {
        return;
    }
    // A station linked to others exchanges routes through a route sensor.
    std::vector<velmora::sensors::SensorConfig> configs;
    sensors.getSensorConfigs(configs);
    // A route sensor that is disabled does not count, so an enabled one is then added next to it.
    const bool haveRouteSensor = std::any_of(configs.begin(), configs.end(), [](const auto& config) {
        return config.type == velmora::sensors::SensorType::Route && config.enabled;
    });
    if (!haveRouteSensor) {
        velmora::sensors::SensorConfig route;
        route.type = velmora::sensors::SensorType::Route;
        route.id = "route-exchange";
        route.name = "Route exchange";
        route.portType = 2;
        route.enabled = true;
        // The new sensor is appended to the list just read and the whole list is handed back, so
        // the sensors configured before are still in it.
        configs.push_back(route);
        sensors.setSensors(configs);
    }
}
#endif

// Waits for the module's window by polling and then creates the driver file inside it. The timer
// has no limit of its own: while no window is exposed it keeps asking each 200 ms.
void ModuleHost::startDriverWhenShown()
{
    if (m_options.driver.isEmpty()) {
        return;
    }
    m_driverTimer = std::make_unique<QTimer>();
    m_driverTimer->setInterval(200);
    QObject::connect(m_driverTimer.get(), &QTimer::timeout, [this] {
        for (QWindow* window : QGuiApplication::topLevelWindows()) {
            auto* quick = qobject_cast<QQuickWindow*>(window);
            // qmlEngine() is null for a window that no QML engine made. Such a window is passed
            // over, as is one that is not on the screen yet, and the next tick looks again.
            QQmlEngine* engine = quick != nullptr ? qmlEngine(quick) : nullptr;
            if (engine == nullptr || !quick->isExposed()) {
                continue;
            }
            // Stopped before the driver is made, so it is created once; a file with an error is
            // logged and not tried again.
            m_driverTimer->stop();
            // A context of its own over the window's: the driver sees the module's names and
            // "Driver" to find, click and picture the window's items.
            auto* context = new QQmlContext(engine->rootContext(), quick);
            auto* control = new DriverControl(quick, context);
#ifdef ECS_HOST_WITH_SDK
            std::weak_ptr<SdkWrapperStandIn> weakSdk =
                std::dynamic_pointer_cast<SdkWrapperStandIn>(module(interface_ids::kChartEngine));
            control->setMainSceneCentreSource([weakSdk]() -> QVariantList {
                auto sdk = weakSdk.lock();
                auto scene = sdk ? sdk->scene(QStringLiteral("main")) : nullptr;
                QGeoCoordinate centre;
                // An empty list means that no centre is known: the engine is gone or was left out,
                // there is no scene called main, or its coordinates are not valid.
                if (!scene || !scene->getSceneCenter(centre) || !centre.isValid()) {
                    return {};
                }
                return {centre.latitude(), centre.longitude()};
            });
#endif
            std::weak_ptr<DispatcherStandIn> weakDispatcher = m_dispatcher;
            // Both counters answer -1 when the dispatcher is gone, which a driver can tell from 0,
            // an event that has not come yet.
            control->setEventCounters(
                [weakDispatcher](int id) {
                    auto dispatcher = weakDispatcher.lock();
                    return dispatcher ? static_cast<int>(dispatcher->sent(id).size()) : -1;
                },
                [weakDispatcher](int id) {
                    auto dispatcher = weakDispatcher.lock();
                    return dispatcher ? dispatcher->receivedFromPeers(id) : -1;
                });
            // Set before create() below, so that bindings in the driver file can use the name from
            // their first evaluation. Names that this context lacks are sought in the engine's
            // root context.
            context->setContextProperty(QStringLiteral("Driver"), control);
#ifdef ECS_HOST_WITH_BRIDGE
            context->setContextProperty(
                QStringLiteral("Bridge"),
                new BridgeControl(std::dynamic_pointer_cast<BridgeStandIn>(module(interface_ids::kBridge)), context));
#endif
            auto* component = new QQmlComponent(engine, QUrl::fromLocalFile(m_options.driver), quick);
            QObject* driver = component->create(context);
            if (driver == nullptr) {
                hostLog(m_logger.get(), velmora::logger::ERROR, "driver " + m_options.driver + ": " + component->errorString());
                return;
            }
            // The object that create() returns belongs to the caller. With the window as its
            // parent it is deleted along with it.
            driver->setParent(quick);
            // A driver that is an item lies over the window's content: it can find the pages
            // there and grab the window's picture.
            if (auto* item = qobject_cast<QQuickItem*>(driver)) {
                // The QObject parent settles ownership alone; an item is drawn and gets input
                // through its visual parent, which has to be set as well.
                item->setParentItem(quick->contentItem());
            }
            return;
        }
    });
    m_driverTimer->start();
}

// Starts the data at once or after a few drawn frames. With a window it polls, first for the
// window itself and then for the frame count that a handler on that window raises.
void ModuleHost::startSensorSourcesWhenReady()
{
    // The module starts its components when its chart scenes are ready, some frames after it
    // subscribed; a replay at full speed sent before then would reach no own ship. Without a
    // window to wait for (no chart engine, no GUI) the data flows at once.
    if (!isWanted("chart-engine") || qobject_cast<QGuiApplication*>(QCoreApplication::instance()) == nullptr) {
        startSensorSources();
        return;
    }
    constexpr int kPollMs = 50;
    constexpr int kFramesBeforeData = 3;
    // The limit is reached after 600 polls of 50 ms. The data then starts anyway, so a window that
    // is hidden or missing does not hold it back for good.
    constexpr int kGiveUpMs = 30000;
    m_sourcesTimer = std::make_unique<QTimer>();
    m_sourcesTimer->setInterval(kPollMs);
    // The count has to outlast this method and to change inside a lambda whose captures are
    // constant, so it is held through a shared pointer.
    auto waited = std::make_shared<int>(0);
    QObject::connect(m_sourcesTimer.get(), &QTimer::timeout, [this, waited] {
        *waited += kPollMs;
        QQuickWindow* window = nullptr;
        for (QWindow* candidate : QGuiApplication::topLevelWindows()) {
            if (candidate->objectName() == QLatin1String("EcsWindow")) {
                window = qobject_cast<QQuickWindow*>(candidate);
            }
        }
        // The window may turn up at a later poll than the first. Testing the connection makes sure
        // that it is made once; a second one would count each frame twice.
        if (window != nullptr && !m_framesConnection) {
            // Frames are swapped on the render thread.
            m_framesConnection = QObject::connect(window, &QQuickWindow::frameSwapped, [this] { ++m_framesDrawn; });
        }
        // The counter is raised on another thread than the one that reads it here, so it has to
        // stay atomic.
        if (m_framesDrawn.load() >= kFramesBeforeData || *waited >= kGiveUpMs) {
            m_sourcesTimer->stop();
            // The timer and the frame counter are both off before the sources start, so a later
            // tick cannot start them a second time.
            QObject::disconnect(m_framesConnection);
            startSensorSources();
        }
    });
    m_sourcesTimer->start();
}

// Gives the sensor manager its data. A scenario and a replay may both be named, and then both are
// handed over. Without a sensor manager there is nothing to feed and the method returns.
void ModuleHost::startSensorSources()
{
#ifdef ECS_HOST_WITH_SENSORS
    auto sensors = std::dynamic_pointer_cast<SensorManagerStandIn>(m_sensorManager);
    if (!sensors) {
        return;
    }
    if (!m_options.scenario.isEmpty()) {
        platform::Scenario scenario;
        std::string error;
        // The file is read anew here, so it can have changed since checkSources() or not have been
        // checked at all. A failure is logged, and a replay is still started.
        if (!ScenarioParser::parseFile(m_options.scenario.toStdString(), scenario, error)) {
            hostLog(m_logger.get(), velmora::logger::ERROR, QString::fromStdString(error));
        } else {
            if (scenario.antennaForward != 0.0 || scenario.antennaStarboard != 0.0) {
                // Set before the source is added, so the offset is in place when the first data
                // comes.
                sensors->setAntennaOffset(scenario.antennaForward, scenario.antennaStarboard);
            }
            hostLog(m_logger.get(), velmora::logger::INFO, "sailing the scenario " + m_options.scenario);
            // The scenario is moved into the source, so code below this point must not read it.
            sensors->addSource(std::make_unique<ScenarioSource>(std::move(scenario),
                                                                QDateTime::currentMSecsSinceEpoch()));
        }
    }
    if (!m_options.replay.isEmpty()) {
        sensors->replayFile(m_options.replay.toStdString(), 10.0, m_options.replaySpeed);
    }
#endif
}

// Takes the module down from the sources inward: the frame watcher and timers, sensor data, radar
// and bridge, then the plug-in with its fini call, and last the events still pending. Objects are
// tested before use, so it also runs after a start() that broke off half-way.
void ModuleHost::stop()
{
    // The handler captures this and runs on the render thread, so it is cut off before the things
    // it reads go.
    QObject::disconnect(m_firstFrameConnection);
    if (m_navtexTimer) {
        // The loops at the end of this method still serve timers, so a pending one could otherwise
        // add its message after the module has gone.
        m_navtexTimer->stop();
    }
    if (m_sourcesTimer) {
        m_sourcesTimer->stop();
        QObject::disconnect(m_framesConnection);
    }
#ifdef ECS_HOST_WITH_SENSORS
    // No more sensor data once the module goes: the dispatcher can then drain.
    if (auto sensors = std::dynamic_pointer_cast<SensorManagerStandIn>(m_sensorManager)) {
        sensors->stopSources();
        sensors->waitIdle(2000);
    }
#endif
#ifdef ECS_HOST_WITH_RADAR
    if (auto radar = std::dynamic_pointer_cast<RadarStandIn>(module(interface_ids::kRadar))) {
        radar->stopTicking();
    }
#endif
#ifdef ECS_HOST_WITH_BRIDGE
    if (auto bridge = std::dynamic_pointer_cast<BridgeStandIn>(module(interface_ids::kBridge))) {
        bridge->startHeartbeats(std::chrono::milliseconds(0));
    }
#endif
    // The plug-in object's code lies in the module, so the host gives up its reference before it
    // calls m_fini().
    m_plugin.reset();
    if (m_fini != nullptr) {
        m_fini();
        // Cleared so that a second stop(), or the destructor after this one, does not repeat the
        // call.
        m_fini = nullptr;
    }
    // Let pending events reach the module before its objects go, then run the deferred deletions.
    // The GUI thread keeps serving its loop meanwhile: the dispatcher's thread may hold the last
    // reference to the plug-in and be waiting for the GUI thread to run the shutdown.
    if (m_dispatcher) {
        // There are at most 100 rounds. Each gives the dispatcher its 20 and then serves the GUI
        // loop for up to 20 ms more, so the wait can take about twice the 2000 that is counted. It
        // ends as soon as flush() reports success.
        for (int waited = 0; waited < 2000 && !m_dispatcher->flush(20); waited += 20) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        }
    }
    for (int i = 0; i < 5; ++i) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        // Without a running event loop processEvents() leaves objects marked by deleteLater()
        // alone, so their deletion is sent by hand. There are five rounds because a destructor may
        // post new events or mark further objects.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

// Tries the windows in turn until one is grabbed and saved. A hidden window is passed over, and a
// null image or a failed save moves on to the next. save() picks the picture format from the
// suffix of the path, so a path ending in .png gives PNG.
bool ModuleHost::writeScreenshot(const QString& path) const
{
    for (QWindow* window : QGuiApplication::topLevelWindows()) {
        auto* quickWindow = qobject_cast<QQuickWindow*>(window);
        if (quickWindow != nullptr && quickWindow->isVisible()) {
            const QImage image = quickWindow->grabWindow();
            if (!image.isNull() && image.save(path)) {
                hostLog(m_logger.get(), velmora::logger::INFO, "screenshot written to " + path);
                return true;
            }
        }
    }
    hostLog(m_logger.get(), velmora::logger::ERROR, "no visible window for the screenshot " + path);
    return false;
}

} // namespace platform
