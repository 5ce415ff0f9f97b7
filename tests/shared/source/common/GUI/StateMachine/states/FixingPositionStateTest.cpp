#include <gtest/gtest.h>

#include <QTest>

#include "GUI/StateMachine/StateMachine.h"
#include "Settings/EcsSettings.h"
#include "support/ChartWindowFixture.h"

using velmora::ecs::gui::VLMWindow;
using velmora::ecs::settings::EcsSettings;

namespace {

class FixingPositionStateTest : public ecs_test::ChartWindowFixture {
protected:
    void SetUp() override
    {
        ecs_test::ChartWindowFixture::SetUp();
        if (HasFatalFailure()) {
            return;
        }
        ecs()->setSetting(EcsSettings::FIXING_POSITION_X, 55.0, true);
        ecs()->setSetting(EcsSettings::FIXING_POSITION_Y, 66.0, true);
        window->activateState(3);
        ASSERT_EQ(window->getCurrentStateType(), 3);
    }
    EcsSettings* ecs() const { return settings->ecsSettings(); }
    double stored(EcsSettings::E_EcsSettings key) const { return ecs()->getSetting(key).toDouble(); }
};

TEST_F(FixingPositionStateTest, AClickStoresItsOffsetFromTheCentreWithYUpAndReturnsToViewing)
{
    struct Case {
        QPoint at;
        double x;
        double y;
    };
    const Case cases[] = {{{400, 300}, 0.0, 0.0}, {{100, 50}, -300.0, 250.0}, {{700, 350}, 300.0, -50.0}};
    for (const Case& c : cases) {
        window->activateState(3);
        ASSERT_EQ(window->getCurrentStateType(), 3);
        QTest::mouseClick(window, Qt::LeftButton, {}, c.at);
        EXPECT_DOUBLE_EQ(stored(EcsSettings::FIXING_POSITION_X), c.x) << c.at.x() << "," << c.at.y();
        EXPECT_DOUBLE_EQ(stored(EcsSettings::FIXING_POSITION_Y), c.y) << c.at.x() << "," << c.at.y();
        EXPECT_EQ(window->getCurrentStateType(), 1);
    }
}

TEST_F(FixingPositionStateTest, RightClicksAndOverviewClicksStoreNothingAndTheStateStays)
{
    QSignalSpy radial(window, &VLMWindow::openRadialMenu);
    QTest::mouseClick(window, Qt::RightButton, {}, QPoint(300, 300));
    QTest::mouseClick(window, Qt::LeftButton, {}, QPoint(700, 500));
    EXPECT_DOUBLE_EQ(stored(EcsSettings::FIXING_POSITION_X), 55.0);
    EXPECT_DOUBLE_EQ(stored(EcsSettings::FIXING_POSITION_Y), 66.0);
    EXPECT_EQ(window->getCurrentStateType(), 3);
    EXPECT_EQ(radial.count(), 0);
}

} // namespace
