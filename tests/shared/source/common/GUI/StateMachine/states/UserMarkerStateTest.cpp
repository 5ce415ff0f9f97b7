#include <gtest/gtest.h>

#include <QSignalSpy>
#include <QTest>

#include <functional>
#include <memory>
#include <vector>

#include "GUI/StateMachine/StateMachine.h"
#include "layers/MarkersLayerStandIn.h"
#include "support/ChartWindowFixture.h"
#include "support/RecordingMarkersClient.h"

using velmora::ecs::gui::VLMWindow;

namespace {

// Markers 1 to 3 on the main item; the overview covers the lower right corner.
const QPoint kMarkers[] = {{200, 150}, {400, 150}, {300, 300}};
const QPoint kUserMarkerOpenChart(120, 450);

class UserMarkerStateTest : public ecs_test::ChartWindowFixture {
protected:
    void SetUp() override
    {
        ecs_test::ChartWindowFixture::SetUp();
        if (HasFatalFailure()) {
            return;
        }
        main = scene("main");
        overview = scene("overview");
        ASSERT_TRUE(main != nullptr && overview != nullptr);
        mainLayer = dynamic_cast<platform::MarkersLayerStandIn*>(main->layer(VLMWindow::MarkersLayer));
        overviewLayer = dynamic_cast<platform::MarkersLayerStandIn*>(overview->layer(VLMWindow::MarkersLayer));
        ASSERT_TRUE(mainLayer != nullptr && overviewLayer != nullptr);
        std::vector<Marker> markers;
        for (int i = 0; i < 3; ++i) {
            Marker marker;
            marker.index = i + 1;
            marker.position = geo(*main, kMarkers[i]);
            markers.push_back(marker);
        }
        mainLayer->setMarkers(QGeoCoordinate(), markers);
        overviewLayer->setMarkers(QGeoCoordinate(), markers);
        gui->setMarkersClient(&model);
        window->activateState(static_cast<int>(VLMWindow::UserMarkerState));
        ASSERT_EQ(window->getCurrentStateType(), 8);
    }
    void TearDown() override
    {
        if (gui) {
            gui->setMarkersClient(nullptr);
        }
        ecs_test::ChartWindowFixture::TearDown();
    }

    static QGeoCoordinate geo(platform::SdkScene& scene, const QPointF& p)
    {
        const QPointF g = geoAt(scene, p);
        return QGeoCoordinate(g.y(), g.x());
    }
    int overviewCalls(const char* operation) const
    {
        int count = 0;
        for (const auto& call : overview->calls()) {
            count += call.operation == operation ? 1 : 0;
        }
        return count;
    }
    double overviewScale() const
    {
        double scale = 0.0;
        EXPECT_TRUE(overview->getScale(scale));
        return scale;
    }
    QGeoCoordinate overviewCentre() const
    {
        QGeoCoordinate centre;
        EXPECT_TRUE(overview->getSceneCenter(centre));
        return centre;
    }

    std::shared_ptr<platform::SdkScene> main;
    std::shared_ptr<platform::SdkScene> overview;
    platform::MarkersLayerStandIn* mainLayer = nullptr;
    platform::MarkersLayerStandIn* overviewLayer = nullptr;
    ecs_test::RecordingMarkersClient model;
};

TEST_F(UserMarkerStateTest, AClickPlacesAMarkerOnOpenChartOnlyAndNeverOnAMarker)
{
    QTest::mouseClick(window, Qt::LeftButton, {}, kMarkers[1]);
    EXPECT_TRUE(model.created.empty());
    QTest::mouseClick(window, Qt::LeftButton, {}, kUserMarkerOpenChart);
    ASSERT_EQ(model.created.size(), 1u);
    EXPECT_LT(model.created[0].distanceTo(geo(*main, kUserMarkerOpenChart)), 1.0);
}

TEST_F(UserMarkerStateTest, TheOverviewFollowsADraggedMarkerZoomedInAndReturnsAfterIt)
{
    // The fourth marker the model allows, away from the dragged one.
    std::vector<Marker> four = mainLayer->markers();
    Marker fourth;
    fourth.index = 4;
    fourth.position = geo(*main, QPointF(600, 200));
    four.push_back(fourth);
    mainLayer->setMarkers(QGeoCoordinate(), four);
    overviewLayer->setMarkers(QGeoCoordinate(), four);
    const double scaleBefore = overviewScale();
    const QGeoCoordinate centreBefore = overviewCentre();
    double best = 0.0;
    ASSERT_TRUE(overview->getBestScale(best));
    const QPoint steps[] = {{310, 300}, {330, 320}, {350, 340}};
    QTest::mousePress(window, Qt::LeftButton, {}, kMarkers[2]);
    for (const QPoint& p : steps) {
        QTest::mouseMove(window, p);
        const QGeoCoordinate at = geo(*main, p);
        EXPECT_NEAR(overviewScale(), best / 1.5, 1e-6 * best);
        EXPECT_LT(overviewCentre().distanceTo(at), 1.0);
        EXPECT_LT(mainLayer->hovered().distanceTo(at), 1.0);
    }
    ASSERT_EQ(model.moved.size(), 3u);
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(model.moved[i].first, 3);
        EXPECT_LT(model.moved[i].second.distanceTo(geo(*main, steps[i])), 1.0);
    }
    EXPECT_LT(mainLayer->markers()[2].position.distanceTo(geo(*main, steps[2])), 1.0);
    screenshot("user-marker-dragged-overview-zoomed");
    QTest::mouseRelease(window, Qt::LeftButton, {}, steps[2]);
    EXPECT_DOUBLE_EQ(overviewScale(), scaleBefore);
    EXPECT_LT(overviewCentre().distanceTo(centreBefore), 0.01);
    EXPECT_TRUE(model.created.empty());
}

TEST_F(UserMarkerStateTest, AShortPressOnAMarkerPlacesNothingAndRestoresNothing)
{
    overview->clearCalls();
    QTest::mousePress(window, Qt::LeftButton, {}, kMarkers[0]);
    QTest::mouseRelease(window, Qt::LeftButton, {}, kMarkers[0]);
    EXPECT_TRUE(model.created.empty());
    EXPECT_TRUE(model.moved.empty());
    EXPECT_EQ(overviewCalls("setScale"), 0);
    EXPECT_EQ(overviewCalls("setSceneCenter"), 0);
}

TEST_F(UserMarkerStateTest, APanOfTheChartLeavesTheOverviewAlone)
{
    overview->clearCalls();
    QTest::mousePress(window, Qt::LeftButton, {}, kUserMarkerOpenChart);
    QTest::mouseMove(window, kUserMarkerOpenChart + QPoint(10, 0));
    QTest::mouseMove(window, kUserMarkerOpenChart + QPoint(40, 0));
    QTest::mouseRelease(window, Qt::LeftButton, {}, kUserMarkerOpenChart + QPoint(40, 0));
    EXPECT_EQ(overviewCalls("setScale"), 0);
    EXPECT_TRUE(model.moved.empty());
}

TEST_F(UserMarkerStateTest, DeleteRemovesExactlyItsMarkerOnce)
{
    QSignalSpy shown(window, &VLMWindow::showCustomButton);
    QTest::mouseClick(window, Qt::RightButton, {}, kUserMarkerOpenChart);
    EXPECT_EQ(shown.count(), 0);
    emit window->customButtonClicked();
    EXPECT_TRUE(model.deleted.empty());

    QTest::mouseClick(window, Qt::RightButton, {}, kMarkers[1]);
    ASSERT_EQ(shown.count(), 1);
    EXPECT_EQ(shown.at(0).at(0).toPointF(), QPointF(kMarkers[1]));
    EXPECT_EQ(shown.at(0).at(1).toString(), QStringLiteral("Delete"));
    emit window->customButtonClicked();
    EXPECT_EQ(model.deleted, std::vector<int>({2}));
    emit window->customButtonClicked();
    EXPECT_EQ(model.deleted, std::vector<int>({2})) << "a second click does nothing";
}

TEST_F(UserMarkerStateTest, HoveringAMarkerOnEitherSceneHighlightsItOnTheMainLayer)
{
    QTest::mouseMove(window, kMarkers[0]);
    EXPECT_LT(mainLayer->hovered().distanceTo(geo(*main, kMarkers[0])), 1.0);
    QTest::mouseMove(window, kUserMarkerOpenChart);
    EXPECT_FALSE(mainLayer->hovered().isValid());

    // The overview draws the same markers at its own scale.
    const QGeoCoordinate onOverview = geo(*overview, QPointF(100, 100));
    std::vector<Marker> markers = overviewLayer->markers();
    markers[0].position = onOverview;
    overviewLayer->setMarkers(QGeoCoordinate(), markers);
    QTest::mouseMove(window, QPoint(700, 500));
    EXPECT_LT(mainLayer->hovered().distanceTo(onOverview), 1.0);
}

TEST_F(UserMarkerStateTest, LeavingTheStateWithdrawsTheButton)
{
    QTest::mouseClick(window, Qt::RightButton, {}, kMarkers[0]);
    window->deactivateState();
    emit window->customButtonClicked();
    EXPECT_TRUE(model.deleted.empty());
}

// "Delete" acts on the marker picked by the right click only while the chart still shows it
// there: between the click and the button the markers may have changed on the markers page.
TEST_F(UserMarkerStateTest, DeleteChecksThePickedMarkerAgainstTheMarkersShownNow)
{
    struct Case {
        const char* what;
        // What happens to the markers between the right click on marker 1 and "Delete".
        std::function<void(std::vector<Marker>&)> change;
        std::vector<int> deleted;
    };
    const Case cases[] = {
        {"unchanged", [](std::vector<Marker>&) {}, {1}},
        {"deleted meanwhile", [](std::vector<Marker>& m) { m.erase(m.begin()); }, {}},
        {"deleted, its index given to a new marker elsewhere",
         [this](std::vector<Marker>& m) { m[0].position = geo(*main, kUserMarkerOpenChart); }, {}},
        {"another marker placed at the same spot", [](std::vector<Marker>& m) { m[0].index = 4; }, {}},
    };
    const std::vector<Marker> initial = mainLayer->markers();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        mainLayer->setMarkers(QGeoCoordinate(), initial);
        model.deleted.clear();
        QTest::mouseClick(window, Qt::RightButton, {}, kMarkers[0]);
        std::vector<Marker> now = initial;
        c.change(now);
        mainLayer->setMarkers(QGeoCoordinate(), now);
        emit window->customButtonClicked();
        EXPECT_EQ(model.deleted, c.deleted);
    }
}

// The model numbers its markers itself: whatever index the shown marker carries is the one
// deleted.
TEST_F(UserMarkerStateTest, DeleteTakesTheIndexOfTheShownMarker)
{
    for (int index : {0, 7}) {
        std::vector<Marker> markers = mainLayer->markers();
        markers[0].index = index;
        mainLayer->setMarkers(QGeoCoordinate(), markers);
        model.deleted.clear();
        QTest::mouseClick(window, Qt::RightButton, {}, kMarkers[0]);
        emit window->customButtonClicked();
        EXPECT_EQ(model.deleted, std::vector<int>({index}));
    }
}

TEST_F(UserMarkerStateTest, AFingerTapPlacesAMarkerAndAFingerOnAMarkerDragsIt)
{
    QTouchDevice* touch = QTest::createTouchDevice();
    QTest::touchEvent(window, touch).press(0, kUserMarkerOpenChart, static_cast<QWindow*>(window));
    QTest::touchEvent(window, touch).release(0, kUserMarkerOpenChart, static_cast<QWindow*>(window));
    QCoreApplication::processEvents();
    ASSERT_EQ(model.created.size(), 1u);

    const double scaleBefore = overviewScale();
    const QPoint to = kMarkers[1] + QPoint(30, 30);
    QTest::touchEvent(window, touch).press(0, kMarkers[1], static_cast<QWindow*>(window));
    QTest::touchEvent(window, touch).move(0, kMarkers[1] + QPoint(15, 15), static_cast<QWindow*>(window));
    QTest::touchEvent(window, touch).move(0, to, static_cast<QWindow*>(window));
    QTest::touchEvent(window, touch).release(0, to, static_cast<QWindow*>(window));
    QCoreApplication::processEvents();
    ASSERT_FALSE(model.moved.empty());
    EXPECT_EQ(model.moved.back().first, 2);
    EXPECT_LT(model.moved.back().second.distanceTo(geo(*main, to)), 1.0);
    EXPECT_EQ(model.created.size(), 1u);
    EXPECT_FALSE(mainLayer->hovered().isValid());
    EXPECT_DOUBLE_EQ(overviewScale(), scaleBefore) << "the lift gives the overview back";
}

} // namespace
