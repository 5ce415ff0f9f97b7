#pragma once

#include <QGeoCoordinate>
#include <QObject>
#include <QRectF>
#include <QVariant>

#include <functional>

#include "Settings/EcsSettings.h"
#include "utils/BurstCall.h"

class ISDKScene;

namespace velmora::ecs::vessel {
class OwnShip;
}

namespace velmora::ecs::gui {

// Keeps the own ship in view on the main chart scene and turns the chart by the chosen motion
// mode (true or relative) and chart orientation. One member routine per combination; the
// installed one runs at every course, heading or position of the own ship. The settings are
// copies taken at construction and kept up to date by the settings handler. GUI thread only.
class MainSceneMotionModeStrategy : public QObject {
    Q_OBJECT
public:
    MainSceneMotionModeStrategy(ISDKScene* scene, QObject* parent);

    // Installs the routine of the current motion mode and orientation; does not run it.
    bool selectStrategy();
    void exec();
    void sceneResized();
    bool createResetDisplayRect();
    // True while the own ship's screen point lies inside the reset display rectangle; false
    // outside it or when it cannot be placed.
    bool isOwnshipOutOfResetBorder(vessel::OwnShip* ownShip);
    // The scene centre that puts the given point at the fixed point of relative motion.
    bool getProjectionForRelativeMotion(double latitude, double longitude, double rotation, QGeoCoordinate& out);
    // The same on any scene for the fixed point (x, y): an offset in pixels from the centre of
    // the scene item, x to the right, y upward. False when a conversion fails.
    static bool projectForRelativeMotion(ISDKScene* scene, int fixedPointX, int fixedPointY, double latitude,
                                         double longitude, double rotation, QGeoCoordinate& out);

    bool trueMotion_NorthUp();
    bool trueMotion_CourseStUp();
    bool trueMotion_CourseUp();
    bool trueMotion_LegUp();
    bool trueMotion_Arbitrary();
    bool relativeMotion_NorthUp();
    bool relativeMotion_CourseStUp();
    bool relativeMotion_CourseUp();
    bool relativeMotion_LegUp();
    bool relativeMotion_Arbitrary();

    QRectF resetDisplayRect() const { return m_resetDisplayRect; }

private:
    using Routine = std::function<bool()>;

    void onMotionSettingChanged(settings::EcsSettings::E_EcsSettings setting, QVariant value);
    // The heading, else the course over ground, else 0.
    static double headingValue(const vessel::OwnShip& ownShip);
    // The azimuth of the active leg, 0 when it cannot be read. Without a voyage processor or
    // an active voyage, installs true-motion north-up in place of the running routine.
    double legAzimuth();
    // Whether the chart must turn for heading h in course-stabilised mode, and by how much the
    // heading differs from the one the chart is set for.
    bool courseStabilisedTurn(double heading, double& deviation) const;
    void resetBorderCentring(vessel::OwnShip& ownShip);
    void fixedPointCentring(vessel::OwnShip& ownShip, double rotation);
    void install(Routine routine, const char* name);
    // The own ship, or null after the log line every routine gives for a missing one.
    static vessel::OwnShip* requireOwnShip();
    // True motion after the turn: the own ship is brought back once it leaves the reset border.
    bool followInTrueMotion(vessel::OwnShip& ownShip);
    // Relative motion: turns the chart so that azimuth is up and keeps the own ship at the
    // fixed point.
    bool turnAndFollowInRelativeMotion(vessel::OwnShip& ownShip, double azimuth);

    ISDKScene* m_scene = nullptr;
    Routine m_currentStrategy;
    int m_motionMode = 0;
    int m_chartOrientation = 0;
    bool m_tracking = false;
    int m_courseStabilisedDeviation = 10;
    int m_resetEdgePercent = 10;
    QRectF m_resetDisplayRect{0, 0, 0, 0};
    int m_fixedPointX = 0;
    int m_fixedPointY = 0;
    utils::BurstCall m_ownShipBurst{this, [this] { exec(); }};
};

} // namespace velmora::ecs::gui
