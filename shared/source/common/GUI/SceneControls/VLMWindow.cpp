/*
 * Brings up the main and overview chart scenes in a Qt Quick window and keeps them supplied with
 * data. The first OpenGL context leads to start(), which prepares layers and parameters, then
 * strategies and managers, then the state machine and the application mode; a later context is
 * only handed to the scene items. From then on, render signals drive the items, and settings and
 * own-ship signals write to the engine scenes. In window 0 a timer also starts scene-information
 * runs on a pool thread, which fill the status and navigation models and the logbook. A flag under
 * m_sceneInfoMutex allows one run at a time, and the destructor waits for it.
 */
#include "GUI/SceneControls/VLMWindow.h"

#include <QDateTime>
#include <QOpenGLContext>
#include <QQuickItem>
#include <QThread>
#include <QThreadPool>
#include <QTimeZone>
#include <QTimer>

#include <cmath>
#include <limits>
#include <new>
#include <vector>

#include "Dev/Methods/SceneMethods.h"
#include "Dev/Methods/SceneServices.h"
#include "GUI/GuiBase.h"
#include "GUI/Navigation/NavigationWidgetModel.h"
#include "GUI/Radar/RadarSensorSettingsModel.h"
#include "GUI/StateMachine/StateMachine.h"
#include "GUI/SceneControls/MotionModeStrategies/MainSceneMotionModeStrategy.h"
#include "GUI/SceneControls/MotionModeStrategies/OverviewSceneMotionModeStrategy.h"
#include "GUI/Status/SystemStatusModel.h"
#include "Mode/AppModeManager.h"
#include "logbook/ILogBook.h"
#include "logbook/LogRecords.h"
#include "sdk/IChartDataSet.h"
#include "Settings/ChartSettings.h"
#include "Settings/Settings.h"
#include "Vessel/OwnShip.h"
#include "Voyage/VoyageProcessor.h"
#include "app/App.h"
#include "utils/TimeSource.h"
#include "utils/ecsUtils.h"
#include "logger/Log.h"
#include "sdk/Codes.h"
#include "sdk/IAisManager.h"
#include "sdk/IArpaManager.h"
#include "sdk/IChartCell.h"
#include "sdk/ILayer.h"
#include "sdk/IManualUpdateManager.h"
#include "sdk/IOwnShipManager.h"
#include "sdk/IRadarOverlayManager.h"
#include "sdk/IRoutesManager.h"
#include "sdk/ISDKScene.h"
#include "sdk/IScene.h"
#include "sdk/ISceneInfo.h"
#include "sdk/ISdkManager.h"
#include "sdk/ISencManager.h"

namespace velmora::ecs::gui {

namespace {

const QString kMainScene = QStringLiteral("main");
const QString kOverviewScene = QStringLiteral("overview");

constexpr int kCompilationScaleAttribute = 33;
constexpr int kDisplayPalette = 1;
constexpr int kDisplayDistanceUnits = 3;
constexpr int kDisplaySmallDistanceUnits = 4;

settings::Settings* servicesSettingsRoot() { return SceneServices::settings(); }

// Folds a missing item and an item without an engine scene into one null result, so that callers
// need a single check.
ISDKScene* engineScene(IScene* item) { return item != nullptr ? item->getSDKScene() : nullptr; }

} // namespace

// The non-throwing new gives null when memory runs out, which is why the methods that use the
// state machine test it first.
VLMWindow::VLMWindow(QWindow* parent)
    : QQuickWindow(parent)
    , m_stateMachine(new (std::nothrow) StateMachine(this))
{
    // Automatic connection: under a threaded render loop the start runs on the GUI thread.
    connect(this, &QQuickWindow::openglContextCreated, this, &VLMWindow::onOpenGLContextCreated);
}

VLMWindow::~VLMWindow()
{
    // The base window still emits its render and context signals while it is being torn
    // down, after this part of the object is gone: no slot of ours may run from then on.
    disconnect(this, nullptr, this, nullptr);
    // A scene-information run still uses this window and its scene.
    if (isSceneInfoRunning()) {
        ECS_LOG(INFO) << "Window closing: waiting for the scene-information run";
    }
    // No further run can begin during the wait: the timer that starts runs is served by this
    // thread's event loop, which is held up here.
    waitForSceneInfo();
}

void VLMWindow::onOpenGLContextCreated(QOpenGLContext* context)
{
    if (m_started) {
        // A new context (the scene graph was invalidated and rebuilt): the scene items draw
        // with it; layers, parameters, timers and connections of the first start stay as
        // they are, and scenesReady is not emitted again.
        ECS_LOG(INFO) << "OpenGL context created again; handing it to the chart scenes";
        for (IScene* item : {m_mainScene.load(), m_overviewScene.load()}) {
            if (item != nullptr) {
                item->setOpenGLContext(context);
            }
        }
        return;
    }
    start(context);
}

// Runs to its end once per window. The order of the steps matters: the scene items get their
// context first, then layers, parameters, strategies and managers, and the state machine and
// application mode come when the scenes are set up.
void VLMWindow::start(QOpenGLContext* context)
{
    GuiBase* gui = SceneServices::gui();
    if (gui == nullptr) {
        ECS_LOG(ERROR) << "gui nullptr";
        return;
    }
    // Set only after the gui was found, so a start that failed for want of it is tried again with
    // the next context.
    m_started = true;
    m_mainScene = gui->getScene(kMainScene, 0);
    m_overviewScene = gui->getScene(kOverviewScene, 0);
    // The render signals are taken from window 0 of the gui, whichever window this object is.
    QQuickWindow* renderWindow = gui->getWindow(0);

    if (IScene* main = m_mainScene) {
        main->setOpenGLContext(context);
        if (renderWindow != nullptr) {
            // The direct connection makes the slot run inside the render step, on the thread that
            // renders. A queued call would arrive later on the GUI thread, outside the frame it
            // belongs to.
            connect(renderWindow, &QQuickWindow::beforeRendering, this, &VLMWindow::onMainSceneBeforeRendering,
                    Qt::DirectConnection);
            connect(renderWindow, &QQuickWindow::afterRendering, this, &VLMWindow::onMainSceneAfterRendering,
                    Qt::DirectConnection);
        }
    }
    if (IScene* overview = m_overviewScene) {
        overview->setOpenGLContext(context);
        if (renderWindow != nullptr) {
            connect(renderWindow, &QQuickWindow::beforeRendering, this, &VLMWindow::onOverviewSceneBeforeRendering,
                    Qt::DirectConnection);
            connect(renderWindow, &QQuickWindow::afterRendering, this, &VLMWindow::onOverviewSceneAfterRendering,
                    Qt::DirectConnection);
        }
    }

    // Layers come before parameters, because loading the parameters also sets the visibility of a
    // scene layer, and a layer that is not there yet would be passed over.
    createMainSceneCustomLayers();
    createOverviewSceneCustomLayers();
    loadScenesParameters();

    ISDKScene* main = engineScene(m_mainScene);
    ISDKScene* overview = engineScene(m_overviewScene);

    // Without the sdk only the strategies, the attaching and the first update are left out; the
    // timer, the state machine and the application mode still follow.
    if (App::GetInstance()->getSDKManager() == nullptr) {
        ECS_LOG(ERROR) << "sdk is nullptr";
    } else {
        createMotionModeStrategies(main, overview);
        attachScenesToManagers(main, overview);
        for (ISDKScene* scene : {main, overview}) {
            if (scene != nullptr) {
                scene->update();
            }
        }
    }

    if (m_number == 0) {
        m_sceneInfoTimer = new QTimer(this);
        connect(m_sceneInfoTimer, &QTimer::timeout, this, &VLMWindow::startSceneInfoCollection);
        m_sceneInfoTimer->setInterval(kSceneInfoIntervalMs);
        m_sceneInfoTimer->start();
    }

    // Initialised after the strategies exist, so that a state change made from here on can already
    // reach the overview strategy.
    if (m_stateMachine != nullptr) {
        m_stateMachine->initialize();
    }
    restoreApplicationMode();

    ECS_LOG(INFO) << "Chart scenes ready";
    // Sent even when a scene or the sdk was missing, so a listener must still check the scene it
    // wants to use.
    emit gui->scenesReady();
}

// The mode belongs to the whole application, as its manager comes from the App instance, so only
// window 0 restores it.
void VLMWindow::restoreApplicationMode()
{
    if (m_number != 0) {
        return;
    }
    App* app = App::GetInstance();
    AppModeManager* modes = app->GetAppModeManager();
    settings::EcsSettings* ecs = app->ecsSettings();
    if (modes == nullptr || ecs == nullptr) {
        return;
    }
    const int mode = ecs->getSetting(settings::EcsSettings::APPLICATION_MODE).toInt();
    modes->activateMode(static_cast<AppModeManager::AppModeEnum>(mode));
}

// Both strategies are children of this window and are deleted with it. Each is created only if its
// engine scene exists, so either pointer can stay unset.
void VLMWindow::createMotionModeStrategies(ISDKScene* main, ISDKScene* overview)
{
    if (main != nullptr) {
        m_mainStrategy = new MainSceneMotionModeStrategy(main, this);
        // The strategy works on the engine scene, but size changes are signalled by the Qt Quick
        // item, which is reached by this cast. If the cast fails, the strategy still exists but
        // hears nothing of a resize.
        if (auto* item = dynamic_cast<QQuickItem*>(m_mainScene.load())) {
            connect(item, &QQuickItem::widthChanged, m_mainStrategy, &MainSceneMotionModeStrategy::sceneResized);
            connect(item, &QQuickItem::heightChanged, m_mainStrategy, &MainSceneMotionModeStrategy::sceneResized);
        }
    }
    if (overview != nullptr) {
        m_overviewStrategy = new OverviewSceneMotionModeStrategy(overview, this);
        if (auto* item = dynamic_cast<QQuickItem*>(m_overviewScene.load())) {
            connect(item, &QQuickItem::widthChanged, m_overviewStrategy,
                    &OverviewSceneMotionModeStrategy::sceneResized);
            connect(item, &QQuickItem::heightChanged, m_overviewStrategy,
                    &OverviewSceneMotionModeStrategy::sceneResized);
        }
    }
}

// A manager that is missing is logged and skipped, and the others are still attached.
void VLMWindow::attachScenesToManagers(ISDKScene* main, ISDKScene* overview)
{
    const std::shared_ptr<ISdkManager> sdk = App::GetInstance()->getSDKManager();
    if (!sdk) {
        return;
    }
    // Charts, manual updates and the own ship go to both scenes; routes, AIS, ARPA and the radar
    // overlay go to the main scene alone.
    const std::vector<ISDKScene*> both{main, overview};
    const std::vector<ISDKScene*> mainOnly{main};

    if (auto senc = sdk->getSencManager()) {
        senc->attachScenes(both);
        ECS_LOG(INFO) << "Scenes attached to sencManager";
    } else {
        ECS_LOG(ERROR) << "sencManager is nullptr";
    }
    if (auto userObjects = sdk->getManualUpdateManager()) {
        userObjects->attachScenes(both);
        ECS_LOG(INFO) << "Scenes attached to uoManager";
    } else {
        ECS_LOG(ERROR) << "uoManager is nullptr";
    }
    if (auto ownShip = sdk->getOwnShipManager()) {
        ownShip->attachScenes(both);
        ECS_LOG(INFO) << "Scenes attached to ownshipManager";
    } else {
        ECS_LOG(ERROR) << "ownshipManager is nullptr";
    }
    if (auto routes = sdk->getRoutesManager()) {
        routes->attachScenes(mainOnly);
        ECS_LOG(INFO) << "Scenes attached to routesManager";
    } else {
        ECS_LOG(ERROR) << "routesManager is nullptr";
    }
    if (auto ais = sdk->getAisManager()) {
        ais->attachScenes(mainOnly);
        ECS_LOG(INFO) << "Scenes attached to aisManager";
    } else {
        ECS_LOG(ERROR) << "aisManager is nullptr";
    }
    if (auto arpa = sdk->getArpaManager()) {
        arpa->attachScenes(mainOnly);
        ECS_LOG(INFO) << "Scenes attached to arpaManager";
    } else {
        ECS_LOG(ERROR) << "arpaManager is nullptr";
    }
    if (auto radarOverlay = sdk->getRadarOverlayManager()) {
        radarOverlay->attachScenes(mainOnly);
        ECS_LOG(INFO) << "Scenes attached to radarOverlayManager";
    } else {
        ECS_LOG(ERROR) << "radarOverlayManager is nullptr";
    }
}

// Called by the timer on the GUI thread. It gathers what the run needs from the item, claims the
// run flag and hands the slow work to the pool.
void VLMWindow::startSceneInfoCollection()
{
    IScene* item = m_mainScene;
    if (item == nullptr) {
        return;
    }
    // The item and its size are read here, on the GUI thread: the item may be gone by the
    // time a pool thread would read it.
    auto* quickItem = dynamic_cast<QQuickItem*>(item);
    ISDKScene* scene = item->getSDKScene();
    if (scene == nullptr) {
        ECS_LOG(ERROR) << "sdk scene is nullptr";
        return;
    }
    // If the item is no Qt Quick item the size is 0 by 0, and the four screen corners tested later
    // fall together in one point.
    const int width = quickItem != nullptr ? static_cast<int>(quickItem->width()) : 0;
    const int height = quickItem != nullptr ? static_cast<int>(quickItem->height()) : 0;
    {
        std::lock_guard<std::mutex> lock(m_sceneInfoMutex);
        if (m_sceneInfoRunning) {
            // A slow engine: the next tick tries again rather than piling runs up.
            return;
        }
        // Claimed before the job is queued, so the destructor also waits for a run that has not
        // begun yet.
        m_sceneInfoRunning = true;
    }
    m_sceneInfoJobs.start([this, scene, width, height] {
        // No exception may leave the job: the flag below would stay set, later ticks would start
        // nothing and the destructor would wait for ever.
        try {
            asyncCollectSceneInfo(scene, width, height);
        } catch (const std::exception& e) {
            ECS_LOG(ERROR) << "scene information failed: " << e.what();
        } catch (...) {
            ECS_LOG(ERROR) << "scene information failed";
        }
        // Cleared and notified under the lock. The waiting destructor needs the same lock to wake
        // up, so it cannot go on to destroy the condition variable while notify_all() is still
        // using it.
        std::lock_guard<std::mutex> lock(m_sceneInfoMutex);
        m_sceneInfoRunning = false;
        m_sceneInfoDone.notify_all();
    });
}

bool VLMWindow::isSceneInfoRunning() const
{
    std::lock_guard<std::mutex> lock(m_sceneInfoMutex);
    return m_sceneInfoRunning;
}

// Returns at once when no run is active. The predicate is tested under the lock, so a spurious
// wake-up does not end the wait early.
void VLMWindow::waitForSceneInfo()
{
    std::unique_lock<std::mutex> lock(m_sceneInfoMutex);
    m_sceneInfoDone.wait(lock, [this] { return !m_sceneInfoRunning; });
}

namespace {

constexpr int kOfficialAttribute = 55;
constexpr int kPermitExpiryAttribute = 60;
constexpr int kEditionAttribute = 6;
constexpr int kUpdateNumberAttribute = 7;
constexpr int kUpdateDateAttribute = 8;
constexpr int kIssueDateAttribute = 9;
constexpr int kCornerLatAttribute = 43;
constexpr int kCornerLonAttribute = 44;
constexpr unsigned kAreaNameParameter = 48;
constexpr double kPolarLatitude = 85.0;

// A cell attribute as a double; false when the cell lacks it or the engine throws.
bool cellDouble(const IChartCell& cell, int id, double& out)
{
    try {
        QVariant value;
        if (!cell.getAttribute(id, value)) {
            return false;
        }
        bool converted = false;
        const double number = value.toDouble(&converted);
        // An attribute that exists but is not a number counts as found, with the value 0.
        out = converted ? number : 0.0;
        return true;
    } catch (...) {
        return false;
    }
}

// Treats an engine exception as a missing attribute, as cellDouble() does, but hands the value on
// unconverted for callers that want a flag, a date or an integer.
bool cellVariant(const IChartCell& cell, int id, QVariant& out)
{
    try {
        return cell.getAttribute(id, out);
    } catch (...) {
        return false;
    }
}

} // namespace

// Runs on a pool thread in three parts: the status for the chart at the scene centre, the
// navigation data for the chart under the own ship, and the search for a chart of better scale.
// The first and last are tied together by currentScale. A part whose model or service is missing
// is left out, but without a scene centre or scene information nothing is done at all.
void VLMWindow::asyncCollectSceneInfo(ISDKScene* scene, int width, int height)
{
    GuiBase* gui = App::GetInstance()->GetGui();
    if (gui == nullptr) {
        ECS_LOG(ERROR) << "gui is nullptr";
        return;
    }
    SystemStatusModel* status = gui->m_systemStatusModel;
    NavigationWidgetModel* navigation = gui->m_navigationWidgetModel;
    if (scene == nullptr) {
        ECS_LOG(ERROR) << "sdk scene is nullptr";
        return;
    }
    QGeoCoordinate centre;
    if (!scene->getSceneCenter(centre)) {
        ECS_LOG(ERROR) << "failed to get main scene center";
        return;
    }
    const std::shared_ptr<ISceneInfo> info = scene->getSceneInfo();
    if (!info) {
        return;
    }
    // Stays 0 when there is no readable chart at the centre. The search at the end then finds
    // nothing, because no positive scale is below 0.
    double currentScale = 0.0;

    if (status != nullptr) {
        double sceneScale = 0.0;
        if (!scene->getScale(sceneScale)) {
            ECS_LOG(ERROR) << "failed to get main scene scale";
        } else {
            const QPointF corners[] = {{0.0, 0.0}, {double(width), 0.0}, {double(width), double(height)},
                                       {0.0, double(height)}};
            bool polar = false;
            for (const QPointF& corner : corners) {
                QPointF scenePoint;
                QPointF geo;
                // Each corner is converted twice, from the item to the scene and from there to a
                // geographic point with the latitude in y. One corner is enough, and the absolute
                // value covers both hemispheres: a corner at -86 sets the flag. A corner that
                // cannot be converted does not count.
                if (scene->convertCoordinate(2, corner, scenePoint) && scene->convertCoordinate(8, scenePoint, geo) &&
                    std::abs(geo.y()) >= kPolarLatitude) {
                    polar = true;
                }
            }
            status->setIsScreenLatAbove85(polar);

            double factor = 0.0;
            if (info->getOverscale(centre, factor)) {
                // A factor of exactly 1 is not over-scale; a factor of 2 is reported as over-scale
                // together with its value.
                status->setOverScaleInfo(factor > 1.0, factor);
            }

            std::vector<std::shared_ptr<IChartCell>> cells;
            info->getCells({centre}, cells);
            // With no chart at the centre the three names are cleared, so that those of the
            // previous chart do not stay on display.
            if (cells.empty() || !cells.front()) {
                status->setEncInUse(QString());
                status->setSse25EncName(QString());
                status->setSse27EncName(QString());
            } else {
                const IChartCell& cell = *cells.front();
                QString name = QStringLiteral("unknown");
                QString read;
                if (cell.getName(read)) {
                    name = read;
                }
                QVariant official;
                if (cellVariant(cell, kOfficialAttribute, official)) {
                    status->setIsEncUnderOwnshipOfficial(official.toBool());
                }
                // Fills currentScale, the value that the search at the end has to beat.
                if (cellDouble(cell, kCompilationScaleAttribute, currentScale)) {
                    bool outOfDate = false;
                    if (cell.isOutOfDate(outOfDate)) {
                        status->setSse27EncName(outOfDate ? name : QString());
                    }
                }
                QVariant expiry;
                if (cellVariant(cell, kPermitExpiryAttribute, expiry)) {
                    // Uses the time source when one is set and the system clock otherwise. The
                    // expiry is compared in milliseconds since the epoch, and an empty name
                    // withdraws an earlier notice.
                    utils::TimeSource* time = m_sceneInfoTime.load();
                    const qint64 now = (time != nullptr ? time->now() : QDateTime::currentDateTime()).toMSecsSinceEpoch();
                    status->setSse25EncName(expiry.toLongLong() < now ? name : QString());
                }
                status->setEncInUse(name);
            }
        }
    }

    vessel::OwnShip* ownShip = App::GetInstance()->GetOwnShip();
    if (navigation != nullptr && ownShip != nullptr) {
        const QGeoCoordinate position = ownShip->position();
        std::vector<std::shared_ptr<IChartCell>> cells;
        // The tests run from left to right: the scene information is asked only about a valid
        // position, and for cells only if that position is covered.
        if (position.isValid() && info->isPositionCovered(position) && info->getCells({position}, cells) &&
            !cells.empty() && cells.front()) {
            // May be called at every run, because a chart with the same name as the last one is
            // not logged again.
            writeEncUnderOwnship(cells.front());
            QVariant flagValue;
            // When the scene does not give the parameter, the flag counts as true.
            const bool flag = scene->getParameter(kAreaNameParameter, flagValue) ? flagValue.toBool() : true;
            QString areaName;
            if (info->getAreaName(flag, position, areaName)) {
                navigation->setAreaName(areaName);
            }
            DistanceMarkInfo mark;
            if (info->getDistanceMark(position, mark)) {
                navigation->setDistMark(mark);
            }
        }
    }

    // The shared pointers keep the sdk and its manager alive until the run has finished with them.
    std::shared_ptr<ISdkManager> sdk = App::GetInstance()->getSDKManager();
    std::shared_ptr<ISencManager> senc = sdk ? sdk->getSencManager() : nullptr;
    if (status == nullptr || !senc) {
        return;
    }
    std::vector<std::shared_ptr<IChartDataSet>> datasets;
    if (!senc->getDatasets(datasets)) {
        return;
    }
    // The search starts from the scale of the chart in use, so only a strictly smaller number
    // replaces it. With 50000 in use and cells of 25000 and 12500 at the centre, the result is
    // 12500. Among cells of equal scale the first one found stays.
    double best = currentScale;
    std::shared_ptr<IChartCell> bestCell;
    for (const auto& dataset : datasets) {
        std::vector<std::shared_ptr<IChartCell>> cells;
        // A dataset that is null or cannot give its cells is passed over without ending the
        // search.
        if (!dataset || !dataset->getCells({centre}, cells)) {
            continue;
        }
        for (const auto& cell : cells) {
            double scale = 0.0;
            if (cell && cell->getKind() == 1 && cellDouble(*cell, kCompilationScaleAttribute, scale) && scale < best) {
                best = scale;
                bestCell = cell;
            }
        }
    }
    QString name;
    // The name is read only for a chart that was really found; otherwise it stays empty.
    if (best < currentScale && bestCell) {
        bestCell->getName(name);
    }
    // The two scales differ only if the search found a smaller one, so the comparison serves as
    // the flag. Sent in either case, which also withdraws an earlier hint.
    status->setBetterScaleInfo(best != currentScale, name, static_cast<int>(best));
}

// Adds a logbook record when the chart under the own ship has changed. Returns true without
// writing when the name is the same as last time, and otherwise the result of the insert. An
// attribute that cannot be read is logged and leaves its field as the record sets it up, and the
// record is still written.
bool VLMWindow::writeEncUnderOwnship(const std::shared_ptr<IChartCell>& cell)
{
    std::shared_ptr<ILogBook> logBook = App::GetInstance()->getLogBook();
    if (!logBook) {
        ECS_LOG(ERROR) << "logbook is nullptr";
        return false;
    }
    // Tested before the name is remembered: a chart met while the logbook is closed is therefore
    // still logged by the first run after it opens.
    if (!logBook->isOpen()) {
        ECS_LOG(ERROR) << "LogBook is closed";
        return false;
    }
    if (!cell) {
        return false;
    }
    // Cells without a readable name share this text, so several of them in a row count as the same
    // chart.
    QString name = tr("n/d");
    QString read;
    if (cell->getName(read)) {
        name = read;
    }
    {
        // Remembered before the write, so a failed write is not retried for the same cell.
        std::lock_guard<std::mutex> lock(m_lastEncMutex);
        if (name == m_lastEncName) {
            return true;
        }
        m_lastEncName = name;
    }
    LogRecordEnc record;
    double value = 0.0;
    if (cellDouble(*cell, kCornerLatAttribute, value)) {
        record.lat = value;
    } else {
        ECS_LOG(WARNING) << "failed to get lat";
    }
    if (cellDouble(*cell, kCornerLonAttribute, value)) {
        record.lon = value;
    } else {
        ECS_LOG(WARNING) << "failed to get lon";
    }
    QVariant attribute;
    if (cellVariant(*cell, kIssueDateAttribute, attribute)) {
        // Cuts milliseconds down to seconds, which fit the 32-bit field: 1700000000000 becomes
        // 1700000000.
        record.issueDate = static_cast<uint32_t>(attribute.toULongLong() / 1000);
    } else {
        ECS_LOG(WARNING) << "failed to get issue date";
    }
    if (cellVariant(*cell, kUpdateNumberAttribute, attribute)) {
        record.updateNumber = static_cast<uint16_t>(attribute.toUInt());
    } else {
        ECS_LOG(WARNING) << "failed to get update number";
    }
    if (cellVariant(*cell, kUpdateDateAttribute, attribute)) {
        record.updateDate = static_cast<uint32_t>(attribute.toULongLong() / 1000);
    } else {
        ECS_LOG(WARNING) << "failed to get update date";
    }
    if (cellVariant(*cell, kEditionAttribute, attribute)) {
        record.edition = attribute.toUInt();
    } else {
        ECS_LOG(WARNING) << "failed to get edition number";
    }
    record.chartName = name.toStdString();
    const QDateTime now = QDateTime::currentDateTime();
    record.time = static_cast<uint64_t>(now.toMSecsSinceEpoch());
    // Qt gives the offset in seconds and the record takes minutes. It is the standard offset
    // without daylight saving time, so a zone one hour ahead of UTC gives 3600 / 60 = 60 in summer
    // too.
    record.timeZoneOffset = QTimeZone::systemTimeZone().standardTimeOffset(now) / 60;
    uint64_t newId = 0;
    return logBook->insertEncRecord(record, newId);
}

// Called directly on the rendering thread, which need not be the GUI thread. The pointer is copied
// once, so the check and the call refer to the same item.
void VLMWindow::onMainSceneBeforeRendering()
{
    if (IScene* item = m_mainScene) {
        item->beforeRendering();
    }
}

void VLMWindow::onMainSceneAfterRendering()
{
    if (IScene* item = m_mainScene) {
        item->afterRendering();
    }
}

// Both scenes are drawn within the same frame of the same window; each has its own pair of slots,
// so one can be missing without affecting the other.
void VLMWindow::onOverviewSceneBeforeRendering()
{
    if (IScene* item = m_overviewScene) {
        item->beforeRendering();
    }
}

void VLMWindow::onOverviewSceneAfterRendering()
{
    if (IScene* item = m_overviewScene) {
        item->afterRendering();
    }
}

// Needs the engine scene and returns false without it. Must run before the parameters are loaded,
// as start() does.
bool VLMWindow::createMainSceneCustomLayers()
{
    IScene* item = m_mainScene;
    if (item == nullptr) {
        ECS_LOG(ERROR) << "main scene is nullptr";
        return false;
    }
    ISDKScene* scene = item->getSDKScene();
    if (scene == nullptr) {
        ECS_LOG(ERROR) << "sdk scene is nullptr";
        return false;
    }
    // Counts through the identifiers, so the enumerators from CustomLayer0 up to CustomLayerCount
    // have to stay consecutive.
    for (int id = CustomLayer0; id < CustomLayerCount; ++id) {
        scene->createCustomLayer(id);
    }
    return true;
}

bool VLMWindow::createOverviewSceneCustomLayers()
{
    IScene* item = m_overviewScene;
    if (item == nullptr) {
        ECS_LOG(ERROR) << "overview scene is nullptr";
        return false;
    }
    ISDKScene* scene = item->getSDKScene();
    if (scene == nullptr) {
        ECS_LOG(ERROR) << "sdk scene is nullptr";
        return false;
    }
    // The overview gets this one custom layer only, so code that looks up another one there must
    // allow for null, as onEcsSettingsChanged() does.
    scene->createCustomLayer(MarkersLayer);
    return true;
}

// Brings both scenes to the stored state and then connects the signals that keep them there.
// Without the settings root it stops early, and the own ship is not connected either. The other
// sources are independent of each other: a missing one is passed over and the rest still apply.
void VLMWindow::loadScenesParameters()
{
    ISDKScene* main = engineScene(m_mainScene);
    ISDKScene* overview = engineScene(m_overviewScene);

    settings::Settings* root = servicesSettingsRoot();
    if (root == nullptr) {
        ECS_LOG(ERROR) << "settings is nullptr";
        return;
    }
    if (settings::ChartSettings* chart = root->chartSettings()) {
        chart->loadSettings();
    } else {
        ECS_LOG(ERROR) << "chartSettings is nullptr";
    }
    if (settings::EcsSettings* ecs = root->ecsSettings()) {
        using E = settings::EcsSettings;
        // The change signal says nothing about values that were stored earlier, so these are
        // passed through the same handler once by hand.
        for (E::E_EcsSettings key : {E::SYSTEM_DISPLAY_PALETTE, E::UNITS_DISTANCE, E::UNITS_SMALL_DISTANCE,
                                     E::SORREL_TARGETS_SHOW}) {
            onEcsSettingsChanged(key, ecs->getSetting(key));
        }
        connect(ecs, &settings::EcsSettings::settingChanged, this, &VLMWindow::onEcsSettingsChanged,
                Qt::UniqueConnection);
    }
    if (settings::CommonData* common = root->commonData()) {
        const QVariantMap scales = common->getCommonData(settings::CommonData::SCENES_SCALES).toMap();
        for (auto it = scales.constBegin(); it != scales.constEnd(); ++it) {
            // The stored map is keyed by scene name; an entry with another name, or one whose
            // scene is missing, is ignored.
            ISDKScene* scene = it.key() == kMainScene ? main : it.key() == kOverviewScene ? overview : nullptr;
            if (scene != nullptr) {
                scene->setScale(it.value().toDouble());
            }
        }
        const QVariantMap positions = common->getCommonData(settings::CommonData::SCENES_POSITION).toMap();
        for (auto it = positions.constBegin(); it != positions.constEnd(); ++it) {
            ISDKScene* scene = it.key() == kMainScene ? main : it.key() == kOverviewScene ? overview : nullptr;
            // A position is stored as latitude and longitude with a semicolon between them, such
            // as 59.5;10.25. Text that does not split into exactly two parts leaves the centre as
            // it is.
            const QStringList parts = it.value().toString().split(QLatin1Char(';'), Qt::KeepEmptyParts);
            if (scene != nullptr && parts.size() == 2) {
                scene->setSceneCenter(QGeoCoordinate(parts[0].toDouble(), parts[1].toDouble()));
            }
        }
    } else {
        ECS_LOG(ERROR) << "commonSettings is nullptr";
    }
    if (vessel::OwnShip* ownShip = App::GetInstance()->GetOwnShip()) {
        const double a = ownShip->ccrpA();
        const double b = ownShip->ccrpB();
        if (main != nullptr) {
            main->setParameter(sdk_codes::ParamStartFlag, true);
            main->setParameter(sdk_codes::ParamOwnShipPosition, QVariant::fromValue(ownShip->position()));
            // The length is the sum of the two ccrp distances; applyOwnshipCcrpToScene() forms the
            // same sum again when the dimensions change.
            main->setParameter(sdk_codes::ParamOwnShipLength, a + b);
            // The window as context; positions from the dispatcher's thread wait as the newest
            // one and reach the scene once per burst.
            if (!m_ownShipPositionConnection) {
                // Qt::UniqueConnection does not work with lambdas, so the stored handle is what
                // prevents a second connection if the parameters are loaded again.
                m_ownShipPositionConnection = connect(
                    ownShip, &vessel::OwnShip::positionChanged, this,
                    [this](double latitude, double longitude) {
                        // The direct connection runs this in the emitting thread. Only when the
                        // burst allows a call at once is the scene written from here; otherwise
                        // the position is left for applyNewestPosition().
                        if (m_positionBurst.canCallAtOnce()) {
                            applyOwnshipPositionToScene(latitude, longitude);
                            return;
                        }
                        keepNewestPosition(latitude, longitude);
                    },
                    Qt::DirectConnection);
            }
            connect(ownShip, &vessel::OwnShip::dimensionsChanged, this, &VLMWindow::applyOwnshipCcrpToScene,
                    Qt::UniqueConnection);
        }
    } else {
        ECS_LOG(ERROR) << "ownship nullptr";
    }
    GuiBase* gui = SceneServices::gui();
    RadarSensorSettingsModel* radar = gui != nullptr ? gui->m_radarSensorSettingsModel : nullptr;
    if (radar != nullptr && main != nullptr) {
        main->setParameter(sdk_codes::ParamRadarOverlay, radar->isRadarLayerOn());
    }
    if (main != nullptr) {
        main->update();
    }
}

void VLMWindow::applyOwnshipPositionToScene(double latitude, double longitude)
{
    if (ISDKScene* main = engineScene(m_mainScene)) {
        main->setParameter(sdk_codes::ParamOwnShipPosition, QVariant::fromValue(QGeoCoordinate(latitude, longitude)));
    }
}

// Overwrites a position that has not been applied yet: if three arrive before the burst runs, only
// the third reaches the scene.
void VLMWindow::keepNewestPosition(double latitude, double longitude)
{
    {
        std::lock_guard<std::mutex> lock(m_newestPositionMutex);
        m_newestPosition = QGeoCoordinate(latitude, longitude);
    }
    // Requested after the position is stored, so the run that follows finds this position or a
    // newer one.
    m_positionBurst.request();
}

void VLMWindow::applyNewestPosition()
{
    // Copies the position under the lock and calls the engine outside it, so the thread that
    // delivers positions never waits for the scene.
    QGeoCoordinate newest;
    {
        std::lock_guard<std::mutex> lock(m_newestPositionMutex);
        newest = m_newestPosition;
    }
    applyOwnshipPositionToScene(newest.latitude(), newest.longitude());
}

// Renews the length alone; the position reaches the scene by its own path.
void VLMWindow::applyOwnshipCcrpToScene()
{
    IScene* item = m_mainScene;
    vessel::OwnShip* ownShip = App::GetInstance()->GetOwnShip();
    if (item == nullptr || ownShip == nullptr) {
        return;
    }
    const double length = ownShip->ccrpA() + ownShip->ccrpB();
    if (ISDKScene* main = item->getSDKScene()) {
        main->setParameter(sdk_codes::ParamOwnShipLength, length);
    }
}

// Serves both the first load, where loadScenesParameters() calls it for each stored value, and
// later changes from the signal. The scenes are looked up at each call and a missing one is
// skipped. Settings without a case here are ignored.
void VLMWindow::onEcsSettingsChanged(settings::EcsSettings::E_EcsSettings setting, QVariant value)
{
    using E = settings::EcsSettings;
    switch (setting) {
    case E::SYSTEM_DISPLAY_PALETTE:
        for (IScene* item : {m_mainScene.load(), m_overviewScene.load()}) {
            if (ISDKScene* scene = engineScene(item)) {
                scene->setDisplaySetting(kDisplayPalette, value);
            }
        }
        break;
    case E::UNITS_DISTANCE:
    case E::UNITS_SMALL_DISTANCE: {
        // The two units differ only in the display setting they write, so one case handles both.
        const int id = setting == E::UNITS_DISTANCE ? kDisplayDistanceUnits : kDisplaySmallDistanceUnits;
        for (const QString& name : {kMainScene, kOverviewScene}) {
            if (ISDKScene* scene = getSDKScene(name)) {
                scene->setDisplaySetting(id, value);
            }
        }
        break;
    }
    case E::SORREL_TARGETS_SHOW:
        for (IScene* item : {m_mainScene.load(), m_overviewScene.load()}) {
            ISDKScene* scene = engineScene(item);
            // Not every scene need have this layer, so a missing one is skipped without a log
            // line.
            ILayer* layer = scene != nullptr ? scene->getSceneLayer(SorrelTargetsLayer) : nullptr;
            if (layer != nullptr) {
                layer->setVisible(value.toBool());
            }
        }
        break;
    default:
        break;
    }
}

// For callers that hold the state as a number. The cast does not check the range, so the number
// has to be a value of StateType.
void VLMWindow::activateState(int state)
{
    if (m_stateMachine == nullptr) {
        ECS_LOG(ERROR) << "state machine nullptr";
        return;
    }
    m_stateMachine->activateState(static_cast<StateType>(state));
    ECS_LOG(TRACE) << "ACTIVATE STATE:" << state;
}

void VLMWindow::activateState(StateType state)
{
    if (m_stateMachine == nullptr) {
        ECS_LOG(ERROR) << "state machine nullptr";
        return;
    }
    m_stateMachine->activateState(state);
}

void VLMWindow::deactivateState()
{
    if (m_stateMachine == nullptr) {
        ECS_LOG(ERROR) << "state machine nullptr";
        return;
    }
    m_stateMachine->deactivateState();
}

// Without a state machine the answer is NoState, and only the log line tells this apart from a
// machine that reports no state.
StateType VLMWindow::getCurrentStateType() const
{
    if (m_stateMachine == nullptr) {
        ECS_LOG(ERROR) << "state machine nullptr";
        return NoState;
    }
    return m_stateMachine->getCurrentStateType();
}

// Reports the cursor's place together with its bearing and distance as seen from the own ship, not
// the other way round. The distance is converted from metres, so 1852 becomes 1 nautical mile.
void VLMWindow::setCursorGeoPosition(const QGeoCoordinate& position)
{
    // Looked up on first use and then kept. While there is no own ship, each call tries again and
    // no signal is sent.
    if (m_ownShip == nullptr) {
        m_ownShip = App::GetInstance()->GetOwnShip();
    }
    if (m_ownShip == nullptr) {
        return;
    }
    const QGeoCoordinate ownPosition = m_ownShip->position();
    const double bearing = ownPosition.azimuthTo(position);
    const double distance = ecsUtils::convertMetersToNm(ownPosition.distanceTo(position));
    emit cursorGeoPositionChanged(position, bearing, distance);
}

// Steps through 0, 1, 2, 3 and back to 0. Value 3 needs an active voyage and is skipped without
// one, so 2 leads to 0. A stored 4 falls back into the cycle, as (4 + 1) % 4 = 1.
int VLMWindow::nextChartOrientation(int current, bool voyageActive)
{
    int next = (current + 1) % 4;
    if (next == 3 && !voyageActive) {
        next = 0;
    }
    return next;
}

// Changes only the setting and does not touch the scene itself.
void VLMWindow::checkoutChartOrientation()
{
    settings::Settings* root = servicesSettingsRoot();
    if (root == nullptr || root->ecsSettings() == nullptr) {
        return;
    }
    // Leg-up needs to know whether a voyage is active: without the voyage processor nothing
    // is stepped.
    voyage::VoyageProcessor* voyage = App::GetInstance()->GetVoyageProcessor();
    if (voyage == nullptr) {
        return;
    }
    settings::EcsSettings* ecs = root->ecsSettings();
    const int current = ecs->getSetting(settings::EcsSettings::CHART_ORIENTATION).toInt();
    const int next = nextChartOrientation(current, voyage->isVoyageActivated());
    // Saved: the change signal turns the chart through the motion-mode strategies.
    ecs->setSetting(settings::EcsSettings::CHART_ORIENTATION, next, true);
}

// Returns NaN when the object is null, is not a scene or has no engine scene. NaN is not equal
// even to itself, so a caller has to test for it with isnan().
double VLMWindow::getSceneBestScale(QObject* sceneObject)
{
    double best = std::numeric_limits<double>::quiet_NaN();
    IScene* item = qobject_cast<IScene*>(sceneObject);
    if (item == nullptr) {
        ECS_LOG(ERROR) << "iscene nullptr";
        return best;
    }
    ISDKScene* scene = item->getSDKScene();
    if (scene == nullptr) {
        ECS_LOG(ERROR) << "sdkScene nullptr";
        return best;
    }
    scene->getBestScale(best);
    return best;
}

// Fixes the chart scale to the compilation scale of the chart at the centre of the main scene. The
// scale is read once, at the time of the call, and does not follow the chart when it is moved
// later. A false result means that the setting was left as it was.
bool VLMWindow::setChartFixScaleEnabled(bool enabled)
{
    if (!enabled) {
        // A stored scale of 0 stands for no fixed scale. Switching off needs neither a scene nor a
        // chart, so it succeeds even when they are missing.
        setChartSetting(settings::ChartSettings::FIX_CHART_SCALE, 0.0);
        return true;
    }
    ISDKScene* scene = getSDKScene(kMainScene);
    if (scene == nullptr) {
        return false;
    }
    const std::shared_ptr<ISceneInfo> info = scene->getSceneInfo();
    if (!info) {
        return false;
    }
    QGeoCoordinate centre;
    if (!scene->getSceneCenter(centre)) {
        return false;
    }
    std::vector<std::shared_ptr<IChartCell>> cells;
    if (!info->getCells({centre}, cells)) {
        ECS_LOG(ERROR) << "failed to get cells";
        return false;
    }
    // The first cell at the centre decides, the same choice that the scene information makes for
    // the chart in use.
    if (cells.empty() || !cells.front()) {
        return false;
    }
    QVariant compilationScale;
    if (!cells.front()->getAttribute(kCompilationScaleAttribute, compilationScale)) {
        return false;
    }
    bool converted = false;
    double scale = compilationScale.toDouble(&converted);
    if (!converted) {
        scale = 0.0;
    }
    setChartSetting(settings::ChartSettings::FIX_CHART_SCALE, scale);
    return true;
}

} // namespace velmora::ecs::gui
