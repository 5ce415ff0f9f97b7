/*
 * Takes the module from construction to running. acceptInterfaceManager has to come first: it
 * stores the manager, connects logging and subscribes to the event dispatcher.
 * allInterfacesIsRegistered then looks up the other plug-ins through that manager, hands their
 * services to the App and initializes it. Events pass through isEventAcceptable and onEvent to the
 * event processor.
 */
#include "EcsPlugin.h"

#include <new>

#include "ECS/Gui.h"
#include "EventProcessorBase/EventProcessorEcs.h"
#include "app/App.h"
#include "application_settings/IApplicationSettings.h"
#include "bam/IAlertManagerPlugin.h"
#include "host/InterfaceIds.h"
#include "logbook/ILogbookPlugin.h"
#include "logger/ILogger.h"
#include "logger/Log.h"
#include "markers/IMarkers.h"
#include "navtex/INavtex.h"
#include "radar/IRadarPlugin.h"
#include "routes/IRoutes.h"
#include "sdk/ISdkWrapper.h"
#include "sensors/ISensorManager.h"
#include "sync/ISynchronizationPlugin.h"

using velmora::ecs::App;

// With nothrow a failed allocation leaves the processor null instead of throwing, which is why the
// event methods test it before use.
EcsPlugin::EcsPlugin() : m_eventProcessor(new (std::nothrow) velmora::ecs::EventProcessorEcs())
{
    m_app = App::GetInstance();
    if (m_app.load() == nullptr) {
        ECS_LOG(ERROR) << "Ecs app is nullptr";
    }
}

EcsPlugin::~EcsPlugin()
{
    // The App is released while the dispatcher it was given, the event processor and the interface
    // manager are still held here.
    if (m_app.load() != nullptr) {
        App::Release();
        m_app = nullptr;
    }
    m_eventProcessor.reset();
    m_eventDispatcher.reset();
    m_interfaceManager.reset();
}

void EcsPlugin::acceptInterfaceManager(std::shared_ptr<interface_manager::IInterfaceManager> manager)
{
    m_interfaceManager = std::move(manager);
    if (!m_interfaceManager) {
        return;
    }
    const std::string self = interface_ids::kApplication;

    // The logger is connected before the dispatcher is requested, so the messages that follow can
    // already reach it.
    velmora::logger::LOG::setLogger(weak_ptr_cast<velmora::logger::ILogger>(
        m_interfaceManager->requestInterface(interface_ids::kLogger, self)));

    auto dispatcher = weak_ptr_cast<velmora::event_dispatch::IEventDispatcher>(
                          m_interfaceManager->requestInterface(interface_ids::kEventDispatcher, self))
                          .lock();
    if (!dispatcher) {
        return;
    }
    m_eventDispatcher = dispatcher;
    ECS_LOG(TRACE) << "EcsPlugin request event dispatcher OK";

    // shared_from_this needs a plug-in already owned by a shared_ptr, as initInterface makes it;
    // it would throw inside the constructor. The weak pointer means this argument does not keep
    // the plug-in alive.
    m_eventDispatcher->subscribe(std::weak_ptr<velmora::event_dispatch::IEventHandler>(shared_from_this()), 1);
    if (App* app = m_app.load()) {
        app->setEventDispatcher(m_eventDispatcher);
    }
}

void EcsPlugin::interfaceIsRegistered(std::string interfaceId)
{
    // Single registrations are ignored; the lookups wait for allInterfacesIsRegistered, so they
    // don't depend on the order in which plug-ins register.
    Q_UNUSED(interfaceId)
}

void EcsPlugin::allInterfacesIsRegistered()
{
    if (!m_interfaceManager) {
        return;
    }
    const std::string self = interface_ids::kApplication;
    auto request = [this, &self](const char* id) { return m_interfaceManager->requestInterface(id, self); };

    // The chart engine is the one required plug-in: without it start-up ends here and the App is
    // not initialized. The later lookups are optional, and a missing plug-in only skips its own
    // setters.
    auto sdkWrapper = weak_ptr_cast<ISdkWrapper>(request(interface_ids::kChartEngine)).lock();
    if (!sdkWrapper) {
        ECS_LOG(FATAL) << "Failed to load SDK";
        return;
    }

    // Asks again rather than relying on the constructor, whose attempt may have yielded null.
    m_app = App::GetInstance();
    App* const app = m_app.load();
    if (app == nullptr) {
        ECS_LOG(ERROR) << "Ecs app is nullptr";
        return;
    }
    app->setEventDispatcher(m_eventDispatcher);
    app->setSdkManager(sdkWrapper->getSdkManager());

    // Stays default-constructed when the settings plug-in is missing, and is passed to Initialize
    // all the same.
    velmora::application_settings::ApplicationPaths paths;
    if (auto settings =
            weak_ptr_cast<velmora::application_settings::IApplicationSettings>(request(interface_ids::kApplicationSettings))
                .lock()) {
        paths = settings->getApplicationPaths();
        app->m_loggerSettings = settings->getLoggerSettings();
    }
    if (auto alerts = weak_ptr_cast<velmora::bam::IAlertManagerPlugin>(request(interface_ids::kAlertManager)).lock()) {
        alerts->setTalker("EC");
        app->setAlertManager(alerts->getAlertsManager());
    }
    if (auto markers = weak_ptr_cast<IMarkers>(request(interface_ids::kMarkers)).lock()) {
        app->setMarkersDatabase(markers->getMarkersDatabase());
    }
    if (auto routes = weak_ptr_cast<IRoutes>(request(interface_ids::kRoutes)).lock()) {
        app->setRoutesDatabaseManager(routes->getRoutesDatabaseManager());
    }
    if (auto sensors = weak_ptr_cast<velmora::sensors::ISensorManager>(request(interface_ids::kSensorManager)).lock()) {
        app->setSensorManager(sensors);
    }
    if (auto sync = weak_ptr_cast<velmora::sync::ISynchronizationPlugin>(request(interface_ids::kSynchronization)).lock()) {
        app->setSyncPlugin(sync);
    }
    if (auto logbook = weak_ptr_cast<ILogbookPlugin>(request(interface_ids::kLogbook)).lock()) {
        app->setLogBook(logbook->getLogBook());
    }
    if (auto navtex = weak_ptr_cast<INavtexPlugin>(request(interface_ids::kNavtex)).lock()) {
        app->setNavtex(navtex->getNavtex());
    }
    if (auto radar = weak_ptr_cast<IRadarPlugin>(request(interface_ids::kRadar)).lock()) {
        app->setRadarPlugin(radar);
    }

    // Must precede Initialize, because App creates whichever GUI root is registered by then.
    velmora::ecs::gui::Gui::registerAsGuiRoot();
    app->Initialize(App::Tarne_Plover, paths);
}

void EcsPlugin::onEvent(int id, const velmora::event_dispatch::EventIdentity& sender, const std::any& payload)
{
    if (!m_eventProcessor) {
        ECS_LOG(ERROR) << "Event processor is nullptr";
        return;
    }
    // The subscription is made even when there is no App, so an event can get this far without
    // one.
    if (m_app.load() == nullptr) {
        ECS_LOG(ERROR) << "App is nullptr";
        return;
    }
    m_eventProcessor->ProcessEvent(id, sender, payload);
}

std::any EcsPlugin::getSynchronizationContext() const
{
    return {};
}

bool EcsPlugin::isEventAcceptable(int id) const
{
    if (!m_eventProcessor) {
        ECS_LOG(ERROR) << "Event processor is nullptr";
        return false;
    }
    return m_eventProcessor->isEventAcceptable(id);
}
