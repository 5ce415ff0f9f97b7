/*
 * Drives radar mode through the shared application and checks how a range in nautical miles
 * becomes a scene scale, how stepping it reaches the radar, and what entering and leaving the mode
 * does to scene, settings and main window. Some tests build a RadarModeManager of their own,
 * others take the application's through radarMode(); both kinds act on the same main scene and
 * settings. Tests that count range messages call chooseRadar() first, because it also drops what
 * was sent before. The fixture returns to chart mode and empties the radar settings after each
 * test.
 */
#include <gtest/gtest.h>

#include <QGeoCoordinate>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QTest>
#include <QTouchDevice>
#include <QWheelEvent>

#include <cmath>
#include <limits>

#include "GUI/GuiBase.h"
#include "GUI/Radar/RadarSensorSettingsModel.h"
#include "Mode/AppModeManager.h"
#include "Mode/RadarMode/DynamicPainter.h"
#include "Mode/RadarMode/RadarModeManager.h"
#include "ModeTestApplication.h"
#include "Settings/ChartSettings.h"
#include "Vessel/OwnShip.h"
#include "event_dispatch/payloads/RadarSettingMsg.h"
#include "SdkManagerStandIn.h"
#include "managers/OwnShipManagerStandIn.h"
#include "managers/OwnShipObjectStandIn.h"
#include "scene/SdkScene.h"
#include "sdk/ILayer.h"
#include "sdk/IScene.h"

using velmora::ecs::App;
using velmora::ecs::AppModeManager;
using velmora::ecs::RadarModeManager;
using velmora::ecs::settings::ChartSettings;
using velmora::ecs::settings::EcsSettings;
using RadarModel = velmora::ecs::gui::RadarSensorSettingsModel;

namespace {

class RadarModeManagerTest : public ecs_test::ModeTest {
protected:
    void SetUp() override
    {
        ecs_test::ModeTest::SetUp();
        ASSERT_NE(scene(), nullptr);
        // On the equator a range's scale equals its reference scale. The longitude 10 also serves
        // later as the sign that nothing has moved the scene.
        scene()->setSceneCenter(QGeoCoordinate(0.0, 10.0));
    }
    void TearDown() override
    {
        // The application outlives the test, so the next one would otherwise start in radar mode
        // with a radar still chosen.
        modes()->activateMode(AppModeManager::ECS);
        model()->setSettingsMap({});
    }

    static AppModeManager* modes() { return App::GetInstance()->GetAppModeManager(); }
    static RadarModeManager* radarMode()
    {
        return dynamic_cast<RadarModeManager*>(modes()->getManager(AppModeManager::Radar));
    }
    static RadarModel* model() { return App::GetInstance()->GetGui()->m_radarSensorSettingsModel; }
    static IScene* sceneItem() { return App::GetInstance()->GetGui()->getScene("main", 0); }
    // Null when there is no main scene; SetUp() stops the test in that case, so the bodies use the
    // result unchecked.
    static ISDKScene* scene() { return sceneItem() != nullptr ? sceneItem()->getSDKScene() : nullptr; }
    static platform::SdkScene* standIn() { return dynamic_cast<platform::SdkScene*>(scene()); }
    static ChartSettings* chart() { return App::GetInstance()->GetSettings()->chartSettings(); }
    static double sceneScale()
    {
        double scale = 0;
        scene()->getScale(scale);
        return scale;
    }
    static int palette() { return standIn()->displaySettings()[1].toInt(); }
    // The scale of a radar range at the latitude the scene is centred on.
    static double scaleAtCentre(double range)
    {
        QGeoCoordinate centre;
        scene()->getSceneCenter(centre);
        // Uses the centre at the moment of the call, so it has to be called after the scene has
        // been moved. For 3 NM it gives 49500 at the equator and 70003 at 45 degrees.
        return radarMode()->refScaleToScale(radarMode()->getRefScale(range), centre.latitude());
    }
    static void chooseRadar(const QStringList& ranges)
    {
        // Entry -1 names the current radar and entry 0 holds that radar's own settings. With an
        // empty range list the radar has no range to align, so steps send it nothing.
        model()->setSettingsMap({{-1, {{"RadarCurrentId", 0}}},
                                 {0, {{"DisplayedName", "Demo"}, {"RadarHandlerType", 0}, {"RangeNm_list", ranges}}}});
        // Choosing a radar may itself queue events; they are delivered and then forgotten, so that
        // later counts start at zero.
        app->dispatcher->flush();
        app->dispatcher->clearSent();
    }
    static std::vector<RadarSettingMsg> sentRangeIds()
    {
        std::vector<RadarSettingMsg> out;
        for (const auto& event : app->dispatcher->sent(48)) {
            // any_cast throws on another type, so whatever is sent under 48 has to carry a
            // RadarSettingMsg.
            const auto msg = std::any_cast<RadarSettingMsg>(event.payload);
            if (msg.key == RadarModel::RangeNm_id) {
                out.push_back(msg);
            }
        }
        return out;
    }
};

TEST_F(RadarModeManagerTest, ReferenceScalesWithTheMargin)
{
    RadarModeManager manager;
    // One reference scale for each table range, from the smallest up; 24640 belongs to 1.5 NM,
    // 49500 to 3 NM and 396000 to 24 NM.
    const int expected[] = {2062, 4125, 8250, 12320, 24640, 49500, 99000, 198000, 396000};
    const auto table = manager.ranges();
    ASSERT_EQ(table.size(), 9);
    for (int i = 0; i < table.size(); ++i) {
        EXPECT_EQ(manager.getRefScale(table[i].first), expected[i]) << table[i].first;
    }
    // A range that is not in the table has no reference scale; this lookup does not snap, unlike
    // setRange().
    EXPECT_EQ(manager.getRefScale(2.0), 0);
    EXPECT_EQ(manager.marginOffset(), 10);
    // The expected values are the reference scale divided by the cosine of the latitude, with the
    // fraction cut off: 49500 / cos 45 is 70003.57 and gives 70003. At 60 degrees the computed
    // cosine lies a hair above 0.5, which gives 98999 and not 99000.
    EXPECT_EQ(manager.refScaleToScale(49500, 0.0), 49500);
    EXPECT_EQ(manager.refScaleToScale(49500, 45.0), 70003);
    EXPECT_EQ(manager.refScaleToScale(49500, 60.0), 98999);
    // At the poles the scale stays that of 89 degrees, and never leaves the int range.
    for (double latitude : {90.0, -90.0, 89.9999}) {
        EXPECT_EQ(manager.refScaleToScale(49500, latitude), manager.refScaleToScale(49500, 89.0)) << latitude;
    }
    EXPECT_GT(manager.refScaleToScale(49500, 89.0), 0);
    // Dividing by cos 80, about 0.17, would exceed int almost six times over, so the result is
    // held at the maximum.
    EXPECT_EQ(manager.refScaleToScale(std::numeric_limits<int>::max(), 80.0), std::numeric_limits<int>::max());
}

TEST_F(RadarModeManagerTest, RangeSetsTheScaleAtTheCentresLatitude)
{
    RadarModeManager manager;
    const struct {
        double latitude;
        double scale;
    } cases[] = {{0.0, 49500}, {45.0, 70003}, {60.0, 98999}};
    for (const auto& c : cases) {
        // The centre has to be moved before setRange(), which takes the latitude for the scale
        // from it.
        scene()->setSceneCenter(QGeoCoordinate(c.latitude, 10.0));
        manager.setRange(3.0, false);
        EXPECT_DOUBLE_EQ(sceneScale(), c.scale) << c.latitude;
        EXPECT_DOUBLE_EQ(manager.range(), 3.0);
    }
}

TEST_F(RadarModeManagerTest, OffTableRangeIsSnappedAndZeroDoesNothing)
{
    RadarModeManager manager;
    QSignalSpy changed(&manager, &RadarModeManager::rangeChanged);
    // Zero is refused outright instead of being snapped to the smallest range: no signal, and the
    // range stays unset.
    manager.setRange(0.0, true);
    EXPECT_EQ(changed.count(), 0);
    EXPECT_DOUBLE_EQ(manager.range(), 0.0);

    // A stored value other than the expected one, so that 1.5 below can only come from setRange().
    ecs()->setSetting(EcsSettings::RADAR_MODE_RANGE, 3.0, false);
    manager.setRange(2.0, true);
    // 2.0 lies 0.5 from 1.5 and 1.0 from 3.0, so the nearer table range wins. The snapped value is
    // what gets stored, not the one passed in.
    EXPECT_DOUBLE_EQ(manager.range(), 1.5);
    EXPECT_DOUBLE_EQ(sceneScale(), 24640);
    EXPECT_DOUBLE_EQ(ecs()->getSetting(EcsSettings::RADAR_MODE_RANGE).toDouble(), 1.5);
    manager.setRange(100.0, false);
    // Beyond the table's end the largest range is taken.
    EXPECT_DOUBLE_EQ(manager.range(), 24.0);
    EXPECT_DOUBLE_EQ(sceneScale(), 396000);
}

TEST_F(RadarModeManagerTest, SteppingTheRange)
{
    chooseRadar({});
    RadarModeManager manager;
    // From no range: "+" does nothing, "-" goes to the smallest.
    manager.setRangeStep(true);
    EXPECT_DOUBLE_EQ(manager.range(), 0.0);
    manager.setRangeStep(false);
    EXPECT_DOUBLE_EQ(manager.range(), 0.125);

    const struct {
        double from;
        bool next;
        double to;
    } cases[] = {{0.5, true, 0.25}, {0.25, true, 0.25}, {24.0, false, 24.0},
                 {0.25, false, 0.5}, {3.0, false, 6.0},  {3.0, true, 1.5}, {0.125, false, 0.25}};
    for (const auto& c : cases) {
        manager.setRange(c.from, false);
        manager.setRangeStep(c.next);
        EXPECT_DOUBLE_EQ(manager.range(), c.to) << c.from << (c.next ? " +" : " -");
    }
    // The radar was chosen without ranges, so none of the steps above produced a message.
    EXPECT_TRUE(sentRangeIds().empty());
}

TEST_F(RadarModeManagerTest, StepAlignsTheRadarsOwnRange)
{
    // The message carries a position in this list, not a distance. The largest entry not above the
    // new range is chosen: 0.75 NM gives 0.5 at position 0, and 3 NM gives 3 at position 2.
    chooseRadar({"0.5", "1", "3", "6"});
    RadarModeManager manager;
    manager.setRange(0.5, false);
    manager.setRangeStep(false);
    ASSERT_DOUBLE_EQ(manager.range(), 0.75);
    manager.setRange(1.5, false);
    manager.setRangeStep(false);
    ASSERT_DOUBLE_EQ(manager.range(), 3.0);
    // Below the radar's first range nothing fits.
    manager.setRange(0.25, false);
    manager.setRangeStep(true);
    const auto sent = sentRangeIds();
    // Two messages from three steps. The setRange() calls in between sent nothing either; aligning
    // the radar is part of stepping.
    ASSERT_EQ(sent.size(), 2U);
    EXPECT_EQ(sent[0].radarId, 0);
    EXPECT_EQ(sent[0].value.toInt(), 0);
    EXPECT_EQ(sent[1].value.toInt(), 2);
}

TEST_F(RadarModeManagerTest, RangeFromQmlIsNotSavedAStepIs)
{
    chooseRadar({});
    ecs()->setSetting(EcsSettings::RADAR_MODE_RANGE, 3.0, false);
    RadarModeManager* manager = radarMode();
    ASSERT_NE(manager, nullptr);
    // Writes through the Qt property as QML does, which changes the range but leaves the stored
    // one at 3.
    ASSERT_TRUE(manager->setProperty("range", 6.0));
    EXPECT_DOUBLE_EQ(manager->range(), 6.0);
    EXPECT_DOUBLE_EQ(ecs()->getSetting(EcsSettings::RADAR_MODE_RANGE).toDouble(), 3.0);
    manager->setRangeStep(false);
    // The step goes on from the unsaved 6 to 12 and stores that.
    EXPECT_DOUBLE_EQ(ecs()->getSetting(EcsSettings::RADAR_MODE_RANGE).toDouble(), 12.0);
}

TEST_F(RadarModeManagerTest, EnteringAndLeavingRadarMode)
{
    ecs()->setSetting(EcsSettings::SYSTEM_DISPLAY_PALETTE, 0, false);
    ecs()->setSetting(EcsSettings::RADAR_MODE_RANGE, 3.0, false);
    ecs()->setSetting(EcsSettings::RADAR_MODE_SHOW_RANGES, true, false);
    ecs()->setSetting(EcsSettings::RADAR_MODE_CHART_VISIBLE, false, false);
    // Offsets other than zero and a heading line switched off, so that the changes made on
    // entering can be seen.
    ecs()->setSetting(EcsSettings::FIXING_POSITION_X, 40, false);
    ecs()->setSetting(EcsSettings::FIXING_POSITION_Y, -25, false);
    chart()->setSetting(ChartSettings::OWNSHIP_HDG_LINE, false, false);
    RadarModeManager* manager = radarMode();
    ASSERT_NE(manager, nullptr);
    QSignalSpy on(manager, &RadarModeManager::isRadarModeOnChanged);

    ASSERT_TRUE(modes()->activateMode(AppModeManager::Radar));
    EXPECT_TRUE(manager->isRadarModeOn());
    EXPECT_EQ(on.count(), 1);
    // The setting still says 0; radar mode overrides the palette of the main scene without a
    // change to the setting.
    EXPECT_EQ(palette(), 1);
    const QGeoCoordinate ship = App::GetInstance()->GetOwnShip()->position();
    ASSERT_TRUE(ship.isValid());
    QGeoCoordinate centre;
    ASSERT_TRUE(scene()->getSceneCenter(centre));
    // Entering centres on the ship before the scale is compared, since the scale depends on the
    // latitude of the centre.
    EXPECT_NEAR(centre.latitude(), ship.latitude(), 1e-6);
    EXPECT_NEAR(centre.longitude(), ship.longitude(), 1e-6);
    EXPECT_DOUBLE_EQ(manager->range(), 3.0);
    EXPECT_DOUBLE_EQ(sceneScale(), scaleAtCentre(3.0));
    EXPECT_TRUE(manager->isRRVisible());
    EXPECT_FALSE(manager->isChartVisible());
    // In radar mode layer 16 follows the chart switch: hidden here, shown after
    // setIsChartVisible(true). Leaving the mode hides it again even though the switch was on.
    EXPECT_FALSE(scene()->getSceneLayer(16)->isVisible());
    EXPECT_EQ(ecs()->getSetting(EcsSettings::FIXING_POSITION_X).toInt(), 0);
    EXPECT_EQ(ecs()->getSetting(EcsSettings::FIXING_POSITION_Y).toInt(), 0);
    EXPECT_TRUE(chart()->getSetting(ChartSettings::OWNSHIP_HDG_LINE).toBool());

    // Night while in radar mode keeps the main scene dusk; leaving shows night.
    ecs()->setSetting(EcsSettings::SYSTEM_DISPLAY_PALETTE, 2, false);
    EXPECT_EQ(palette(), 1);
    manager->setIsChartVisible(true);
    EXPECT_TRUE(scene()->getSceneLayer(16)->isVisible());
    EXPECT_TRUE(ecs()->getSetting(EcsSettings::RADAR_MODE_CHART_VISIBLE).toBool());

    ASSERT_TRUE(modes()->activateMode(AppModeManager::ECS));
    EXPECT_FALSE(manager->isRadarModeOn());
    EXPECT_EQ(palette(), 2);
    EXPECT_FALSE(scene()->getSceneLayer(16)->isVisible());
    // The heading line was off before entering; leaving does not put that back.
    EXPECT_TRUE(chart()->getSetting(ChartSettings::OWNSHIP_HDG_LINE).toBool());
    // Once left, a palette change is the chart window's alone.
    ecs()->setSetting(EcsSettings::SYSTEM_DISPLAY_PALETTE, 0, false);
    EXPECT_EQ(palette(), 0);
}

// Radar mode restored before the first position fix: the display centres on the own ship when
// its first valid fix after activation arrives, and then leaves the scene to the navigator.
TEST_F(RadarModeManagerTest, EnteredBeforeTheFirstFixItCentresOnIt)
{
    auto sdk = std::dynamic_pointer_cast<platform::SdkManagerStandIn>(app->sdk->getSdkManager());
    ASSERT_TRUE(sdk);
    auto ship = sdk->ownShipManager()->object(0);
    ASSERT_TRUE(ship);
    // The ship belongs to the shared application, so its position is kept here and put back at the
    // end of the test.
    QGeoCoordinate kept;
    ASSERT_TRUE(ship->getPosition(kept));
    velmora::ecs::vessel::OwnShip* ownShip = App::GetInstance()->GetOwnShip();
    const auto fix = [&](const QGeoCoordinate& at) {
        // A fix arrives through SetPosition(), while restored() below sets the position and emits
        // positionChanged alone. Both change the position, but just the fix may use up the pending
        // centring.
        ownShip->SetPosition(at.latitude(), at.longitude(), 0.0f, 0.0f, 0.0, 0.0);
        QCoreApplication::processEvents();
    };
    // The last position stored before the console stopped, as the start puts it back.
    const auto restored = [&](const QGeoCoordinate& at) {
        ship->setPosition(at);
        QMetaObject::invokeMethod(ownShip, "positionChanged", Q_ARG(double, at.latitude()),
                                  Q_ARG(double, at.longitude()));
        QCoreApplication::processEvents();
    };
    const auto centre = [] {
        QGeoCoordinate at;
        // EXPECT and not ASSERT, because a fatal assertion can't be used in a function that
        // returns a value.
        EXPECT_TRUE(scene()->getSceneCenter(at));
        return at;
    };

    // No position at all when radar mode comes back.
    ship->setPosition(QGeoCoordinate());
    // A default QGeoCoordinate is invalid, so radar mode has nothing to centre on and leaves the
    // scene at longitude 10.
    ASSERT_FALSE(ownShip->position().isValid());
    ASSERT_TRUE(modes()->activateMode(AppModeManager::Radar));
    EXPECT_NEAR(centre().longitude(), 10.0, 1e-9);
    ownShip->setNoPosition(); // the loss of a position is no fix
    QCoreApplication::processEvents();
    EXPECT_NEAR(centre().longitude(), 10.0, 1e-9);
    fix(QGeoCoordinate(59.86, 10.625));
    EXPECT_NEAR(centre().latitude(), 59.86, 1e-6);
    EXPECT_NEAR(centre().longitude(), 10.625, 1e-6);
    // Only the first: the next fixes leave the scene where it is.
    scene()->setSceneCenter(QGeoCoordinate(59.9, 10.7));
    fix(QGeoCoordinate(59.861, 10.626));
    EXPECT_NEAR(centre().latitude(), 59.9, 1e-6);

    // The stored last position 872 NM away when radar mode comes back: centred there first,
    // which is no fix, and on the first fix after activation again.
    ASSERT_TRUE(modes()->activateMode(AppModeManager::ECS));
    restored(QGeoCoordinate(56.27, 37.5));
    ASSERT_TRUE(modes()->activateMode(AppModeManager::Radar));
    EXPECT_NEAR(centre().latitude(), 56.27, 1e-6);
    // The stored position is announced once more after activation. It must not count as the fix,
    // or the real one below would no longer centre the scene.
    restored(QGeoCoordinate(56.27, 37.5));
    EXPECT_NEAR(centre().latitude(), 56.27, 1e-6);
    fix(QGeoCoordinate(59.86, 10.625));
    EXPECT_NEAR(centre().latitude(), 59.86, 1e-6);
    EXPECT_NEAR(centre().longitude(), 10.625, 1e-6);

    // Left before any fix came: a later fix moves nothing.
    ASSERT_TRUE(modes()->activateMode(AppModeManager::ECS));
    ship->setPosition(QGeoCoordinate());
    ASSERT_TRUE(modes()->activateMode(AppModeManager::Radar));
    // Leaving drops the pending centring; otherwise the fix below would pull the chart away from
    // longitude 10.
    ASSERT_TRUE(modes()->activateMode(AppModeManager::ECS));
    scene()->setSceneCenter(QGeoCoordinate(0.0, 10.0));
    fix(QGeoCoordinate(59.86, 10.625));
    EXPECT_NEAR(centre().longitude(), 10.0, 1e-9);
    ship->setPosition(kept);
}

TEST_F(RadarModeManagerTest, TransmitFollowsTheCurrentRadar)
{
    RadarModeManager* manager = radarMode();
    ASSERT_NE(manager, nullptr);
    EXPECT_FALSE(manager->isTransmitEnabled());
    ASSERT_TRUE(modes()->activateMode(AppModeManager::Radar));
    QSignalSpy transmit(manager, &RadarModeManager::isTransmitEnabledChanged);
    chooseRadar({});
    // Choosing a radar signals once although the value stays false.
    EXPECT_EQ(transmit.count(), 1);
    EXPECT_FALSE(manager->isTransmitEnabled());

    manager->setIsTransmitEnabled(true);
    EXPECT_TRUE(manager->isTransmitEnabled());
    EXPECT_EQ(transmit.count(), 2);
    // chooseRadar() cleared the record, so the single message is the one caused by switching the
    // transmission on.
    ASSERT_EQ(app->dispatcher->sent(48).size(), 1U);
    const auto msg = std::any_cast<RadarSettingMsg>(app->dispatcher->sent(48)[0].payload);
    EXPECT_EQ(msg.key, 1214);
    EXPECT_EQ(msg.value, QVariant(true));
    // The module's answer for another radar is not this radar's transmission.
    model()->setRadarSetting({3, RadarModel::TALVO_transmit, true});
    EXPECT_EQ(transmit.count(), 2);

    // With no current radar the value reads false again, yet this change comes without a signal.
    model()->setCurrentRadarIndex(-1);
    EXPECT_FALSE(manager->isTransmitEnabled());
    EXPECT_EQ(transmit.count(), 2);
}

TEST_F(RadarModeManagerTest, WheelOverTheMainSceneStepsTheRangeInRadarMode)
{
    chooseRadar({"0.5", "1.5", "3", "6"});
    ecs()->setSetting(EcsSettings::RADAR_MODE_RANGE, 3.0, false);
    ASSERT_TRUE(modes()->activateMode(AppModeManager::Radar));
    RadarModeManager* manager = radarMode();
    auto* item = dynamic_cast<QQuickItem*>(sceneItem());
    ASSERT_NE(item, nullptr);
    QQuickWindow* window = item->window();
    // The event goes to the window, which looks up the item under the pointer itself; the point is
    // therefore given in window coordinates.
    const QPointF at = item->mapToScene(QPointF(item->width() / 2, item->height() / 2));
    const auto wheel = [&](int delta) {
        QWheelEvent event(at, window->mapToGlobal(at.toPoint()), QPoint(), QPoint(0, delta), Qt::NoButton,
                          Qt::NoModifier, Qt::NoScrollPhase, false);
        // sendEvent() returns after delivery, so the range can be checked at once.
        QCoreApplication::sendEvent(window, &event);
    };
    // 120 is one notch of a usual mouse wheel. From 3 NM the three notches lead to 1.5, back to 3
    // and on to 6, which are positions 1, 2 and 3 of the radar's list.
    wheel(120);
    EXPECT_DOUBLE_EQ(manager->range(), 1.5);
    EXPECT_DOUBLE_EQ(sceneScale(), scaleAtCentre(1.5));
    wheel(-120);
    wheel(-120);
    EXPECT_DOUBLE_EQ(manager->range(), 6.0);
    EXPECT_DOUBLE_EQ(sceneScale(), scaleAtCentre(6.0));
    const auto sent = sentRangeIds();
    ASSERT_EQ(sent.size(), 3U);
    EXPECT_EQ(sent[0].value.toInt(), 1);
    EXPECT_EQ(sent[2].value.toInt(), 3);

    // In chart mode the wheel zooms again.
    ASSERT_TRUE(modes()->activateMode(AppModeManager::ECS));
    const double before = sceneScale();
    wheel(120);
    EXPECT_NE(sceneScale(), before);
    // Leaving the mode keeps the last range; the wheel now changes the scale alone.
    EXPECT_DOUBLE_EQ(manager->range(), 6.0);
}

// The radar range belongs to the main scene: over the overview the wheel zooms the overview.
TEST_F(RadarModeManagerTest, WheelOverTheOverviewZoomsTheOverviewInRadarMode)
{
    chooseRadar({"0.5", "1.5", "3", "6"});
    ecs()->setSetting(EcsSettings::RADAR_MODE_RANGE, 3.0, false);
    ASSERT_TRUE(modes()->activateMode(AppModeManager::Radar));
    auto* overview = dynamic_cast<QQuickItem*>(App::GetInstance()->GetGui()->getScene("overview", 0));
    ASSERT_NE(overview, nullptr);
    ISDKScene* overviewScene = dynamic_cast<IScene*>(overview)->getSDKScene();
    ASSERT_NE(overviewScene, nullptr);
    // A known scale to start from, distinct from the main scene's, whose own scale must stay
    // untouched.
    overviewScene->setScale(100000.0);
    const double mainBefore = sceneScale();
    const auto wheel = [&](int delta) {
        const QPointF at(overview->width() / 2, overview->height() / 2);
        QWheelEvent event(at, overview->mapToGlobal(at), QPoint(), QPoint(0, delta), Qt::NoButton, Qt::NoModifier,
                          Qt::NoScrollPhase, false);
        // Sent straight to the overview item, so the position is in its own coordinates and not in
        // those of the window.
        QCoreApplication::sendEvent(overview, &event);
    };
    struct Case {
        int delta;
        double factor;
    };
    for (const Case c : {Case{120, 1.1}, Case{-120, 0.9}}) {
        double before = 0.0;
        ASSERT_TRUE(overviewScene->getScale(before));
        wheel(c.delta);
        double after = 0.0;
        ASSERT_TRUE(overviewScene->getScale(after));
        // Each notch divides the scale it finds: 100000 / 1.1 is about 90909, and that / 0.9 is
        // about 101010. One notch in and one out therefore do not return to the start.
        EXPECT_NEAR(after, before / c.factor, before * 1e-9) << c.delta;
        EXPECT_DOUBLE_EQ(radarMode()->range(), 3.0) << "the range stays";
        EXPECT_DOUBLE_EQ(sceneScale(), mainBefore) << "the main scene stays";
    }
    EXPECT_TRUE(sentRangeIds().empty());
}

} // namespace

namespace {

QQuickWindow* mainWindow() { return App::GetInstance()->GetGui()->getQuickWindow(0); }

template <class T = QObject>
T* windowChild(const char* name)
{
    // Searches the whole object tree by objectName and returns null when no object has both that
    // name and the type T.
    return mainWindow()->findChild<T*>(QString::fromLatin1(name));
}

TEST_F(RadarModeManagerTest, MainWindowFollowsRadarMode)
{
    auto* painter = windowChild<velmora::ecs::gui::DynamicPainter>("azimuthCircle");
    ASSERT_NE(painter, nullptr);
    auto* button = windowChild<QQuickItem>("buttonRadarMode");
    ASSERT_NE(button, nullptr);
    QObject* rangeText = windowChild("radarRangeText");
    ASSERT_NE(rangeText, nullptr);
    EXPECT_FALSE(painter->isVisible());
    // No radar is chosen yet, so there is nothing to switch to; chooseRadar() below enables the
    // button.
    EXPECT_FALSE(button->isEnabled());

    chooseRadar({});
    EXPECT_TRUE(button->isEnabled());
    ecs()->setSetting(EcsSettings::RADAR_MODE_RANGE, 3.0, false);
    ecs()->setSetting(EcsSettings::UNITS_DISTANCE, 0, false);
    ecs()->setSetting(EcsSettings::RADAR_MODE_SHOW_RANGES, false, false);
    // The button's own action: the window asks for radar mode by the QML enum.
    QObject* radial = windowChild("radialStateMenu");
    ASSERT_NE(radial, nullptr);
    const QVariantList chartStates{1, 4, 5, 6, 7, 14};
    EXPECT_EQ(radial->property("buttons").toList(), chartStates);
    // The call toggles: this one enters radar mode and the one at the end of the test leaves it.
    QMetaObject::invokeMethod(mainWindow(), "switchRadarMode");
    ASSERT_EQ(modes()->mode(), AppModeManager::Radar);
    // Viewing, object inspector, ERBL and ARPA.
    EXPECT_EQ(radial->property("buttons").toList(), QVariantList({1, 6, 4, 14}));
    EXPECT_TRUE(painter->isVisible());
    EXPECT_TRUE(button->property("checked").toBool());
    EXPECT_DOUBLE_EQ(painter->range(), 3.0);
    EXPECT_EQ(rangeText->property("text").toString(), "3.00 NM");
    // Set on the manager and read from the painter, which shows that the window passes the value
    // on.
    radarMode()->setIsRRVisible(true);
    EXPECT_TRUE(painter->isRRVisible());
    radarMode()->setRangeStep(true);
    EXPECT_DOUBLE_EQ(painter->range(), 1.5);
    EXPECT_EQ(rangeText->property("text").toString(), "1.50 NM");
    ecs()->setSetting(EcsSettings::UNITS_DISTANCE, 1, false);
    // 1.5 NM x 1.852 is 2.778 km. The text follows the unit although the range has not changed.
    EXPECT_EQ(rangeText->property("text").toString(), "2.78 km");
    ecs()->setSetting(EcsSettings::UNITS_DISTANCE, 0, false);

    QMetaObject::invokeMethod(mainWindow(), "switchRadarMode");
    EXPECT_EQ(modes()->mode(), AppModeManager::ECS);
    EXPECT_FALSE(painter->isVisible());
    EXPECT_EQ(radial->property("buttons").toList(), chartStates);
}

TEST_F(RadarModeManagerTest, NoPinchZoomInRadarMode)
{
    chooseRadar({});
    ecs()->setSetting(EcsSettings::RADAR_MODE_RANGE, 3.0, false);
    ASSERT_TRUE(modes()->activateMode(AppModeManager::Radar));
    auto* item = dynamic_cast<QQuickItem*>(sceneItem());
    ASSERT_NE(item, nullptr);
    QQuickWindow* window = item->window();
    const QPoint middle = item->mapToScene(QPointF(item->width() / 2, item->height() / 2)).toPoint();
    QTouchDevice* touch = QTest::createTouchDevice();
    const double before = sceneScale();
    int frames = 0;
    // The connection has no context object and the lambda refers to a local counter, so it has to
    // be cut before the test ends.
    const auto counting = QObject::connect(window, &QQuickWindow::frameSwapped, [&frames] { ++frames; });
    // Both points travel in one event, sent when the temporary sequence is destroyed. The fingers
    // start 100 pixels apart and end 200 apart, enough for a pinch to change the scale visibly.
    QTest::touchEvent(window, touch).press(0, middle - QPoint(50, 0), window).press(1, middle + QPoint(50, 0), window);
    QTest::touchEvent(window, touch).move(0, middle - QPoint(100, 0), window).move(1, middle + QPoint(100, 0), window);
    // The window hands touch updates on with its next frame; two frames later nothing has zoomed.
    window->update();
    ASSERT_TRUE(ecs_test::waitUntil([&] {
        // Asked for again on each round, because a window with nothing to redraw may swap no
        // further frame.
        window->update();
        return frames >= 3;
    }));
    QObject::disconnect(counting);
    EXPECT_DOUBLE_EQ(sceneScale(), before);
    EXPECT_DOUBLE_EQ(radarMode()->range(), 3.0);
    // Lifts both fingers, so that the shared window is not left with pressed touch points.
    QTest::touchEvent(window, touch).release(0, middle - QPoint(100, 0), window).release(1, middle + QPoint(100, 0), window);
}

} // namespace
