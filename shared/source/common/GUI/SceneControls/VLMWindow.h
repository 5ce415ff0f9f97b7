#pragma once

#include <condition_variable>
#include <memory>
#include <mutex>

#include <QGeoCoordinate>
#include <QPointF>
#include <QQuickWindow>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <atomic>

#include "GUI/StateMachine/StateType.h"
#include "Settings/EcsSettings.h"
#include "utils/BurstCall.h"
#include "utils/PoolTasks.h"

class IScene;
class ISDKScene;
class QOpenGLContext;
class QTimer;

class IChartCell;
class ISDKScene;

namespace velmora::ecs::utils {
class TimeSource;
}

namespace velmora::ecs::vessel {
class OwnShip;
}

namespace velmora::ecs::gui {

class StateMachine;
class MainSceneMotionModeStrategy;
class OverviewSceneMotionModeStrategy;

// The module's one full-screen window and the root item of "qrc:/Tarne/MainWindow.qml". When
// its OpenGL context exists it hands the context to the chart engine's "main" and "overview"
// scene items, hooks their rendering into its render passes, creates the module's custom
// layers, restores the saved scene parameters, registers the scenes with the engine's
// managers, starts the scene-information timer and tells the GUI root that the scenes are
// ready. It also carries the chart-area signals that the interaction states raise and QML
// answers.
class VLMWindow : public QQuickWindow {
    Q_OBJECT
public:
    enum RadialMenuButtons {
        ViewingState = 1,
        ERBLState = 4,
        ZoomToolState = 5,
        ObjectinspectorState = 6,
        LoupeToolState = 7,
        UserMarkerState = 8,
        POIState = 10,
        ARPAState = 14,
        Length = 15
    };
    Q_ENUM(RadialMenuButtons)

    // The engine's custom layers that the module creates and every user of a layer cites.
    enum CustomLayerId {
        CustomLayer0 = 0,
        MarkersLayer = 1,
        ErblLayer = 2,
        ZoomToolLayer = 3,
        LogbookTrackLayer = 4,
        LogbookAlertsLayer = 5,
        LoupeContourLayer = 6,
        EventMarksLayer = 7,
        WaterpostsLayer = 8,
        CustomLayer9 = 9,
        CellBoundaryLayer = 10,
        GeometryEditLayer = 11,
        SarLayer = 12,
        ObservationLayer = 13,
        SorrelTargetsLayer = 14,
        RendezvousLayer = 15,
        RadarOverlayLayer = 16,
        GroundingCheckLayer = 17,
        CustomLayerCount = 18
    };

    static constexpr int kSceneInfoIntervalMs = 2000;

    explicit VLMWindow(QWindow* parent = nullptr);
    ~VLMWindow() override;

    unsigned number() const { return m_number; }
    void setNumber(unsigned number) { m_number = number; }

    IScene* mainSceneItem() const { return m_mainScene; }
    IScene* overviewSceneItem() const { return m_overviewScene; }
    QTimer* sceneInfoTimer() const { return m_sceneInfoTimer; }
    // The motion-mode strategies of the two scenes; null until the start has made them.
    MainSceneMotionModeStrategy* mainSceneStrategy() const { return m_mainStrategy; }
    OverviewSceneMotionModeStrategy* overviewSceneStrategy() const { return m_overviewStrategy; }
    // Whether the start sequence has run (it runs once per window).
    bool isStarted() const { return m_started; }

    bool createMainSceneCustomLayers();
    bool createOverviewSceneCustomLayers();
    void loadScenesParameters();
    void onEcsSettingsChanged(settings::EcsSettings::E_EcsSettings setting, QVariant value);

    Q_INVOKABLE void activateState(int state);
    Q_INVOKABLE void deactivateState();
    void activateState(StateType state);
    StateType getCurrentStateType() const;
    // The active state's type for the pages, which leave only the tool they started.
    Q_INVOKABLE int currentStateType() const { return static_cast<int>(getCurrentStateType()); }
    StateMachine* stateMachine() const { return m_stateMachine; }
    // The cursor read-out: the position with its bearing and distance (NM) from own ship.
    void setCursorGeoPosition(const QGeoCoordinate& position);
    Q_INVOKABLE void checkoutChartOrientation();
    Q_INVOKABLE double getSceneBestScale(QObject* scene);
    Q_INVOKABLE bool setChartFixScaleEnabled(bool enabled);

    // One scene-information run over the engine scene with the main item's size in pixels,
    // taken on the GUI thread when the run is started. Runs on a pool thread.
    void asyncCollectSceneInfo(ISDKScene* scene, int width, int height);
    // The logbook entry for the ENC under the own ship, once per cell entered.
    bool writeEncUnderOwnship(const std::shared_ptr<IChartCell>& cell);
    // Where the scene-information run reads the time it compares permit expiries with; the
    // system clock by default. The source must outlive the window.
    void setSceneInfoTimeSource(utils::TimeSource* source) { m_sceneInfoTime = source; }
    // Whether a scene-information run is under way.
    bool isSceneInfoRunning() const;
    void waitForSceneInfo();

    // The next chart orientation: 0 north-up, 1 course-stabilised, 2 course-up, 3 leg-up (only
    // with a voyage active), 4 arbitrary.
    static int nextChartOrientation(int current, bool voyageActive);

public slots:
    void onOpenGLContextCreated(QOpenGLContext* context);
    // Every 2000 ms on window 0: the scene-information collection.
    void startSceneInfoCollection();
    // Follow the own ship on the main scene.
    void applyOwnshipPositionToScene(double latitude, double longitude);
    void applyOwnshipCcrpToScene();

signals:
    void cursorGeoPositionChanged(QGeoCoordinate coordinate, double bearingFromOwnship, double distFromOwnship);
    void showObjectSelectionMenu(QPointF pos, QStringList objects);
    void closeObjectSelectionMenu();
    void showEventEditWidget(QPointF pos, int number, QString name, QString text);
    void showPoiEditWidget(QPointF pos, int number);
    void openRadialMenu(QPointF pos);
    void closeRadialMenu();
    void showCustomButton(QPointF pos, QString text);
    void hideCustomButton();
    void showMFWIndex(uint widgetIndex);
    void increaseSceneScale(QString scene);
    void decreaseSceneScale(QString scene);
    void objectSelectionMenuSelected(uint index);
    void customButtonClicked();

private:
    void start(QOpenGLContext* context);
    // The console returns to the application mode it was left in, once the scenes exist.
    void restoreApplicationMode();
    void attachScenesToManagers(ISDKScene* main, ISDKScene* overview);
    void createMotionModeStrategies(ISDKScene* main, ISDKScene* overview);
    void onMainSceneBeforeRendering();
    void onMainSceneAfterRendering();
    void onOverviewSceneBeforeRendering();
    void onOverviewSceneAfterRendering();

    unsigned m_number = 0;
    // Written once on the GUI thread before the render hooks are connected; read by them on
    // the render thread.
    std::atomic<IScene*> m_mainScene{nullptr};
    // One scene-information run at a time; a tick that finds one busy is skipped.
    mutable std::mutex m_sceneInfoMutex;
    std::condition_variable m_sceneInfoDone;
    bool m_sceneInfoRunning = false;
    std::mutex m_lastEncMutex;
    QString m_lastEncName;
    std::atomic<utils::TimeSource*> m_sceneInfoTime{nullptr};
    std::atomic<IScene*> m_overviewScene{nullptr};
    QTimer* m_sceneInfoTimer = nullptr;
    vessel::OwnShip* m_ownShip = nullptr;
    StateMachine* m_stateMachine = nullptr;
    MainSceneMotionModeStrategy* m_mainStrategy = nullptr;
    OverviewSceneMotionModeStrategy* m_overviewStrategy = nullptr;
    bool m_started = false;
    // The scene-information runs on the pool, with their captures handed over visibly; last, so
    // that it waits for a run's end before any member goes.
    utils::PoolTasks m_sceneInfoJobs;
    // The newest own-ship position from the dispatcher's thread, given to the main scene once
    // per burst.
    void keepNewestPosition(double latitude, double longitude);
    void applyNewestPosition();
    QMetaObject::Connection m_ownShipPositionConnection;
    std::mutex m_newestPositionMutex;
    QGeoCoordinate m_newestPosition;
    utils::BurstCall m_positionBurst{this, [this] { applyNewestPosition(); }};
};

} // namespace velmora::ecs::gui
