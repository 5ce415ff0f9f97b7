#include <gtest/gtest.h>

#include <QTest>

#include <cmath>
#include <limits>

#include "GUI/StateMachine/StateMachine.h"
#include "GUI/StateMachine/states/ARPAState.h"
#include "ais/AisEncoder.h"
#include "managers/AisManagerStandIn.h"
#include "managers/ArpaManagerStandIn.h"
#include "support/ChartWindowFixture.h"

using velmora::ecs::gui::ARPAState;
using velmora::ecs::gui::VLMWindow;

namespace {

struct Request {
    bool cancel = false;
    QGeoCoordinate position;
    double radius = 0.0;
};

class ARPAStateTest : public ecs_test::ChartWindowFixture {
protected:
    void SetUp() override
    {
        ecs_test::ChartWindowFixture::SetUp();
        if (HasFatalFailure()) {
            return;
        }
        main = scene("main");
        ASSERT_NE(main, nullptr);
        window->activateState(static_cast<int>(VLMWindow::ARPAState));
        ASSERT_EQ(window->getCurrentStateType(), 14);
        ASSERT_NE(arpa(), nullptr);
        arpa()->setTrackerRequest([this](bool cancel, const QGeoCoordinate& position, double radius) {
            requests.push_back({cancel, position, radius});
            return true;
        });
    }

    ARPAState* arpa() const
    {
        for (auto* state : window->stateMachine()->states()) {
            if (auto* found = qobject_cast<ARPAState*>(state)) {
                return found;
            }
        }
        return nullptr;
    }
    QGeoCoordinate geo(const QPointF& point) const
    {
        const QPointF lonLat = geoAt(*main, point);
        return QGeoCoordinate(lonLat.y(), lonLat.x());
    }
    void hover(const QPoint& at) { QTest::mouseMove(window, at); }
    void addAisTarget(const QGeoCoordinate& at)
    {
        platform::ais::PositionReport report;
        report.messageType = 1;
        report.mmsi = 244123456;
        report.navStatus = 0;
        report.lat = static_cast<int32_t>(std::lround(at.latitude() * 600000));
        report.lon = static_cast<int32_t>(std::lround(at.longitude() * 600000));
        std::vector<std::string> lines;
        ASSERT_TRUE(platform::ais::AisEncoder::encodeSentences(report, lines, 'A', 1, false));
        sdk->sdkManager()->aisManager()->processSentences(lines);
    }

    std::shared_ptr<platform::SdkScene> main;
    std::vector<Request> requests;
    QTouchDevice* touch = QTest::createTouchDevice();
};

TEST_F(ARPAStateTest, TheCursorAndTheClickFollowWhatLiesUnderThePointer)
{
    sdk->sdkManager()->arpaManager()->addTarget(7, geo(QPointF(300, 300)));
    addAisTarget(geo(QPointF(500, 200)));
    struct Case {
        QPoint at;
        bool cancels;
        const char* cursor;
        const char* what;
    };
    const Case cases[] = {
        {{300, 300}, true, "cursor_arpa_remove.png", "over the ARPA target"},
        {{100, 450}, false, "cursor_arpa_add.png", "over open water"},
        {{303, 298}, true, "cursor_arpa_remove.png", "back near the ARPA target"},
        {{500, 200}, false, "cursor_arpa_add.png", "over an AIS target"},
    };
    for (const Case& c : cases) {
        hover(c.at + QPoint(1, 0));
        hover(c.at);
        EXPECT_EQ(arpa()->getCursorFileName(), QString::fromLatin1(c.cursor)) << c.what;
        requests.clear();
        QTest::mouseClick(window, Qt::LeftButton, {}, c.at);
        ASSERT_EQ(requests.size(), 1u) << c.what;
        EXPECT_EQ(requests[0].cancel, c.cancels) << c.what;
        EXPECT_NEAR(requests[0].position.distanceTo(geo(QPointF(c.at))), 0.0, 1e-3) << c.what;
    }
}

TEST_F(ARPAStateTest, TheRadiusIsAQuarterOfThePickSquareAndShrinksWhenZoomingIn)
{
    double pixelsPerMile = 0.0;
    ASSERT_TRUE(main->getOneNmInPixels(pixelsPerMile));
    QTest::mouseClick(window, Qt::LeftButton, {}, QPoint(400, 300));
    double scale = 0.0;
    ASSERT_TRUE(main->getScale(scale));
    main->setScale(scale / 4.0);
    QTest::mouseClick(window, Qt::LeftButton, {}, QPoint(400, 300));
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_NEAR(requests[0].radius, 10.0 / pixelsPerMile, 1e-12);
    EXPECT_NEAR(requests[1].radius, requests[0].radius / 4.0, 1e-9 * requests[0].radius);
}

TEST_F(ARPAStateTest, ATouchTapAcquiresAtTheTap)
{
    QTest::touchEvent(window, touch).press(0, QPoint(250, 350), static_cast<QWindow*>(window));
    QTest::touchEvent(window, touch).release(0, QPoint(250, 350), static_cast<QWindow*>(window));
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_FALSE(requests[0].cancel);
    EXPECT_NEAR(requests[0].position.distanceTo(geo(QPointF(250, 350))), 0.0, 1e-3);
}

TEST_F(ARPAStateTest, OverviewAndRightClicksAskNothingOfTheTracker)
{
    QTest::mouseClick(window, Qt::LeftButton, {}, QPoint(700, 500));
    QTest::mouseClick(window, Qt::RightButton, {}, QPoint(300, 300));
    EXPECT_TRUE(requests.empty());
}

TEST_F(ARPAStateTest, WithoutTheTargetsComponentTheClickIsLogged)
{
    arpa()->setTrackerRequest({});
    QTest::mouseClick(window, Qt::LeftButton, {}, QPoint(400, 300));
    EXPECT_TRUE(logger->contains("targets nullptr"));
}

} // namespace
