#include "ECS/Gui.h"

#include <QQmlApplicationEngine>
#include <QQmlComponent>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQuickWindow>
#include <QScreen>
#include <QTimer>
#include <QUrl>

#include <new>

#include "GUI/GuiRootFactory.h"
#include "GUI/ManualUpdates/Editor/ManualUpdatesObjectEditorModel.h"
#include "GUI/ManualUpdates/History/ManualUpdatesHistoryTreeModel.h"
#include "GUI/ManualUpdates/ManualUpdates.h"
#include "GUI/Navtex/NavtexModel.h"
#include "GUI/Routes/RoutePrintModel.h"
#include "GUI/Settings/AccessPointModel.h"
#include "GUI/Routes/RouteTransferModel.h"
#include "GUI/Settings/ObservationModel.h"
#include "GUI/Settings/SensorsListModel.h"
#include "GUI/Shortcuts/ShortcutsManager.h"
#include "ECS/Shortcuts/ShortcutLarkHandlersBuilder.h"
#include "Mode/RadarMode/DynamicPainter.h"
#include "logger/Log.h"

namespace velmora::ecs::gui {

const char* const Gui::kMainWindowUrl = "qrc:/Tarne/MainWindow.qml";

void Gui::registerAsGuiRoot()
{
    GuiRootFactory::setMaker([](QObject* parent) -> GuiBase* { return new (std::nothrow) Gui(parent); });
}

Gui::Gui(QObject* parent) : GuiBase(parent)
{
    qmlRegisterType<DynamicPainter>("RadarModeComponents", 1, 0, "DynamicPainter");

    // The edition's objects, in this order: AccessPointModel, ObservationModel,
    // RouteTransferModel, NavtexModel, ShortcutsManager ("shortcuts.json" with the edition's
    // handler builder), ManualUpdates, RoutePrintModel. Each joins here with its subsystem.
    m_accessPointModel = createModel<AccessPointModel>("AccessPointModel", this);
    m_observationModel = new (std::nothrow) ObservationModel(this);
    // The line-of-position chart state hands its clicks to it through the root.
    setObservationClient(m_observationModel);
    if (m_observationModel != nullptr && m_sensorsListModel != nullptr) {
        connect(m_sensorsListModel, &SensorsListModel::sensorsListChanged, m_observationModel,
                &ObservationModel::rereadAvaliableDevices);
    }
    m_routeTransferModel = new (std::nothrow) RouteTransferModel(this);
    // The sensor processing hands received RRT sentences to it through the root.
    setRouteTransferClient(m_routeTransferModel);
    m_navtexModel = createModel<NavtexModel>("NavtexModel", this);
    m_manualUpdates = createModel<ManualUpdates>("ManualUpdates", this);
    // The geometry-editing chart state hands the drawn points to its object editor.
    if (m_manualUpdates != nullptr) {
        setManualUpdateGeometryClient(m_manualUpdates->getManualUpdatesObjectEditorModel());
        // The chart's manual-update pick hands the picked objects to its history.
        setManualUpdatePickClient(m_manualUpdates->getManualUpdatesHistoryTreeModel());
    }
    // The shortcut manager: installed on the main window once it is shown.
    if (modelCreationAllowed("ShortcutsManager")) {
        m_shortcutsManager = new (std::nothrow)
            ShortcutsManager(this, QStringLiteral("shortcuts.json"), std::make_shared<ShortcutLarkHandlersBuilder>());
    }
    m_routePrintModel = new (std::nothrow) RoutePrintModel(this);

    // Service privileges count down a minute at a time; granting them starts the timer.
    auto* timer = new (std::nothrow) QTimer(this);
    if (timer != nullptr) {
        timer->setInterval(kServicePrivilegesTickMs);
        timer->setSingleShot(false);
        setServicePrivilegesTimer(timer);
    }
}

Gui::~Gui()
{
    setObservationClient(nullptr);
    setRouteTransferClient(nullptr);
    setManualUpdateGeometryClient(nullptr);
    setManualUpdatePickClient(nullptr);
    // Its purge and its search are waited for while the root is still whole.
    delete m_manualUpdates;
    m_manualUpdates = nullptr;
    delete m_routeTransferModel;
    m_routeTransferModel = nullptr;
    // Its parse job is waited for while the root is still whole.
    delete m_navtexModel;
    m_navtexModel = nullptr;
    delete m_observationModel;
    m_observationModel = nullptr;
    // Its print jobs are waited for while the root is still whole.
    delete m_routePrintModel;
    m_routePrintModel = nullptr;
}

bool Gui::initialize(QQmlApplicationEngine* engine)
{
    if (engine == nullptr) {
        ECS_LOG(ERROR) << "enigne is nullptr";
        return false;
    }
    // The edition's models, in publication order; each is null until its subsystem exists.
    if (m_accessPointModel != nullptr) {
        engine->rootContext()->setContextProperty(QStringLiteral("AccessPointModel"), m_accessPointModel);
    } else {
        ECS_LOG(ERROR) << "Failed create network AccessPointModel";
    }
    if (m_observationModel != nullptr) {
        engine->rootContext()->setContextProperty(QStringLiteral("ObservationModel"), m_observationModel);
    } else {
        ECS_LOG(ERROR) << "Failed create observationModel";
    }
    if (m_routeTransferModel != nullptr) {
        engine->rootContext()->setContextProperty(QStringLiteral("RoutesTransferModel"), m_routeTransferModel);
    } else {
        ECS_LOG(ERROR) << "Failed create RoutesTransferModel";
    }
    if (m_navtexModel != nullptr) {
        engine->rootContext()->setContextProperty(QStringLiteral("NavtexModel"), m_navtexModel);
    } else {
        ECS_LOG(ERROR) << "Failed create NavtexModel";
    }
    if (m_manualUpdates != nullptr) {
        m_manualUpdates->setQmlContext(engine->rootContext());
    } else {
        ECS_LOG(ERROR) << "Failed create ManualUpdates";
    }
    if (m_routePrintModel != nullptr) {
        engine->rootContext()->setContextProperty(QStringLiteral("PrintController"), m_routePrintModel);
    } else {
        ECS_LOG(ERROR) << "Failed create Route Printer";
    }

    if (!GuiBase::initialize(engine)) {
        ECS_LOG(ERROR) << "failet ot init gui base";
        return false;
    }
    return true;
}

void Gui::startCompilingWindow(QQmlApplicationEngine* engine)
{
    if (engine == nullptr || m_windowCompilation != nullptr) {
        return;
    }
    // The loader thread compiles the window and every page it imports while this thread
    // loads the settings and creates the components; the load then takes the same types
    // from the engine's type cache, waiting for the rest if the compilation is still running.
    m_windowCompilation = new (std::nothrow)
        QQmlComponent(engine, QUrl(QString::fromLatin1(kMainWindowUrl)), QQmlComponent::Asynchronous, engine);
}

bool Gui::initializeWindow(QQmlApplicationEngine* engine)
{
    engine->load(QUrl(QString::fromLatin1(kMainWindowUrl)));
    // The window's own component holds the types now.
    delete m_windowCompilation.data();
    if (engine->rootObjects().isEmpty()) {
        ECS_LOG(FATAL) << "Qml rootObjects is empty";
        return false;
    }
    auto* window = qobject_cast<QQuickWindow*>(engine->rootObjects().constFirst());
    if (window == nullptr) {
        ECS_LOG(FATAL) << "main window is not a window";
        return false;
    }
    window->showFullScreen();
    // Without a window manager to honour the full-screen request the window keeps its initial
    // size, so it is also given the whole screen.
    if (window->screen() != nullptr) {
        window->setGeometry(window->screen()->geometry());
    }
    // The shortcut manager installs itself on the window here, then starts dispatching.
    if (m_shortcutsManager != nullptr) {
        m_shortcutsManager->initialize(window);
        m_shortcutsManager->m_dispatchEnabled.store(true);
    } else {
        ECS_LOG(ERROR) << "Failed create ShortcutsManager";
    }
    return true;
}

void Gui::postInitialize()
{
    // The edition's models initialise first: AccessPointModel, ObservationModel,
    // RouteTransferModel, NavtexModel, ManualUpdates, RoutePrintModel.
    initializeModel("AccessPointModel", m_accessPointModel);
    if (m_observationModel != nullptr) {
        m_observationModel->initialize();
    }
    if (m_routeTransferModel != nullptr) {
        m_routeTransferModel->initialize();
    }
    initializeModel("NavtexModel", m_navtexModel);
    if (m_manualUpdates != nullptr) {
        m_manualUpdates->initialize();
    }
    if (m_routePrintModel != nullptr) {
        m_routePrintModel->initialize();
    }
    GuiBase::postInitialize();
}

} // namespace velmora::ecs::gui
