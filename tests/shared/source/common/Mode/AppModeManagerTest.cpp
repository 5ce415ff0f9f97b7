/*
 * Exercises switching between chart mode (ECS) and radar mode through AppModeManager. Each fixture
 * test registers a CountingMode as the radar mode, then calls activateMode and compares the
 * returned result, the current mode, the stored APPLICATION_MODE setting and the emitted signals.
 * The tests cover repeated activation, refusal by the mode object, a manager with no radar object
 * and values that name no mode.
 */
#include <gtest/gtest.h>

#include <QSignalSpy>

#include "Mode/AppModeManager.h"
#include "Mode/IAppMode.h"
#include "ModeTestApplication.h"
#include "Settings/EcsSettings.h"

using velmora::ecs::AppModeManager;
using velmora::ecs::IAppMode;
using velmora::ecs::settings::EcsSettings;

namespace {

class CountingMode : public IAppMode {
public:
    AppModeManager::AppModeEnum type() const override { return AppModeManager::Radar; }
    bool activate() override
    {
        // Counted before the answer is given, so a refused attempt is counted as well.
        ++activations;
        return accept;
    }
    bool deactivate() override
    {
        ++deactivations;
        return true;
    }
    bool accept = true;
    int activations = 0;
    int deactivations = 0;
};

class AppModeManagerTest : public ecs_test::ModeTest {
protected:
    void SetUp() override
    {
        // The base set-up comes first, ahead of any use of the manager by the test.
        ecs_test::ModeTest::SetUp();
        manager.addMode(&radar);
    }
    static int storedMode() { return ecs()->getSetting(EcsSettings::APPLICATION_MODE).toInt(); }

    // Declared before the manager, so it is destroyed after it and the registered pointer stays
    // valid for the manager's whole life.
    CountingMode radar;
    AppModeManager manager;
};

TEST_F(AppModeManagerTest, ChartModeInChartModeIsAppliedAgain)
{
    // 5 is neither mode's stored value, so reading 0 later proves that the activation wrote the
    // setting.
    ecs()->setSetting(EcsSettings::APPLICATION_MODE, 5, false);
    // The spies are attached after the setting was prepared, so they record only what activateMode
    // causes.
    QSignalSpy changed(&manager, &AppModeManager::appModeChanged);
    QSignalSpy saved(ecs(), &EcsSettings::settingChanged);
    EXPECT_TRUE(manager.activateMode(AppModeManager::ECS));
    EXPECT_TRUE(logger()->contains("mode:0 activated"));
    EXPECT_EQ(storedMode(), 0);
    ASSERT_EQ(changed.count(), 1);
    EXPECT_EQ(changed.at(0).at(0).value<AppModeManager::AppModeEnum>(), AppModeManager::ECS);
    ASSERT_GE(saved.count(), 1);
    EXPECT_EQ(radar.deactivations, 0);
}

TEST_F(AppModeManagerTest, RadarModeTwiceActivatesTwiceAndChartModeLeavesIt)
{
    QSignalSpy changed(&manager, &AppModeManager::appModeChanged);
    // Starts at -1, which no mode stores. Finding 1 after the activation shows that the slot ran
    // and that the setting was already written when the signal went out.
    int savedBeforeSignal = -1;
    QObject::connect(&manager, &AppModeManager::appModeChanged, [&] { savedBeforeSignal = storedMode(); });
    EXPECT_TRUE(manager.activateMode(AppModeManager::Radar));
    EXPECT_EQ(savedBeforeSignal, 1);
    EXPECT_TRUE(manager.activateMode(AppModeManager::Radar));
    EXPECT_EQ(radar.activations, 2);
    EXPECT_EQ(changed.count(), 2);
    EXPECT_EQ(manager.mode(), AppModeManager::Radar);
    EXPECT_TRUE(logger()->contains("mode:1 activated"));
    EXPECT_EQ(manager.getManager(AppModeManager::Radar), &radar);
    EXPECT_EQ(manager.getManager(AppModeManager::ECS), nullptr);

    EXPECT_TRUE(manager.activateMode(AppModeManager::ECS));
    // One deactivation in total: the second radar activation did not leave the mode first, only
    // the change to chart mode did.
    EXPECT_EQ(radar.deactivations, 1);
    EXPECT_EQ(manager.mode(), AppModeManager::ECS);
    EXPECT_EQ(storedMode(), 0);
}

TEST_F(AppModeManagerTest, RefusedActivationChangesNothing)
{
    radar.accept = false;
    // Chart mode is settled before the spies exist, so both counts must stay at 0 through the
    // refused call.
    manager.activateMode(AppModeManager::ECS);
    QSignalSpy changed(&manager, &AppModeManager::appModeChanged);
    QSignalSpy saved(ecs(), &EcsSettings::settingChanged);
    EXPECT_FALSE(manager.activateMode(AppModeManager::Radar));
    EXPECT_EQ(manager.mode(), AppModeManager::ECS);
    EXPECT_EQ(changed.count(), 0);
    EXPECT_EQ(saved.count(), 0);
}

TEST_F(AppModeManagerTest, WithoutRadarModeObjectRadarModeIsRefused)
{
    // No addMode call here, so the manager has nothing to activate for radar mode and must stay in
    // chart mode.
    AppModeManager bare;
    EXPECT_FALSE(bare.activateMode(AppModeManager::Radar));
    EXPECT_EQ(bare.mode(), AppModeManager::ECS);
    EXPECT_EQ(bare.getManager(AppModeManager::Radar), nullptr);
}

TEST_F(AppModeManagerTest, AValueThatNamesNoModeLeavesRadarModeInForce)
{
    ASSERT_TRUE(manager.activateMode(AppModeManager::Radar));
    QSignalSpy changed(&manager, &AppModeManager::appModeChanged);
    QSignalSpy saved(ecs(), &EcsSettings::settingChanged);
    // 2 lies just above the stored values 0 and 1, -1 just below them, and 7 further away.
    for (int value : {7, -1, 2}) {
        EXPECT_FALSE(manager.activateMode(static_cast<AppModeManager::AppModeEnum>(value))) << value;
    }
    // Zero shows that a bad value is turned down before the running mode is asked to leave.
    EXPECT_EQ(radar.deactivations, 0);
    EXPECT_EQ(manager.mode(), AppModeManager::Radar);
    EXPECT_EQ(storedMode(), 1);
    EXPECT_EQ(changed.count(), 0);
    EXPECT_EQ(saved.count(), 0);
}

} // namespace
