#pragma once

#include <QGeoCoordinate>
#include <QObject>
#include <QVariant>

#include <functional>

#include "Settings/EcsSettings.h"
#include "utils/BurstCall.h"

class ISDKScene;

namespace velmora::ecs::gui {

// Drives the overview chart scene: course-up tracking of the own ship a third of the item
// height below the centre while the overview tracking setting is on, course-up with the loupe
// display while the loupe tool is the interaction state, and north-up with nothing followed
// otherwise. One routine at a time runs at every course, heading or position of the own ship.
// GUI thread only.
class OverviewSceneMotionModeStrategy : public QObject {
    Q_OBJECT
public:
    static constexpr int kLoupeState = 7;

    OverviewSceneMotionModeStrategy(ISDKScene* scene, QObject* parent);

    void exec();
    // North-up and no routine.
    void resetOverview();
    void turnOnTrack();
    bool ownship_track();
    bool loupe();
    void sceneResized();
    bool getProjectionForRelativeMotion(double latitude, double longitude, double rotation, QGeoCoordinate& out);

    // The interaction state's change, with the new state's type: the state machine's
    // stateChanged is connected here.
    void onOverviewStateChanged(int stateType);

    bool hasRoutine() const { return static_cast<bool>(m_currentStrategy); }
    int fixedPointX() const { return m_fixedPointX; }
    int fixedPointY() const { return m_fixedPointY; }

private:
    using Routine = std::function<bool()>;

    void onOverviewTrackSettingChanged(settings::EcsSettings::E_EcsSettings setting, QVariant value);

    ISDKScene* m_scene = nullptr;
    Routine m_currentStrategy;
    int m_fixedPointX = 0;
    int m_fixedPointY = 0;
    utils::BurstCall m_ownShipBurst{this, [this] { exec(); }};
};

} // namespace velmora::ecs::gui
