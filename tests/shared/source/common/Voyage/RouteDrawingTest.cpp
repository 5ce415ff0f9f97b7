#include <gtest/gtest.h>

#include <QDir>
#include <QImage>
#include <QQuickItem>
#include <QQuickWindow>

#include "FakeRoutesDb.h"
#include "GUI/GuiBase.h"
#include "StartedApplication.h"
#include "Voyage/Routes.h"
#include "managers/RoutesManagerStandIn.h"
#include "sdk/IScene.h"
#include "render/Palette.h"
#include "scene/SdkScene.h"

using velmora::ecs::App;
using velmora::ecs::RouteSP;

namespace {

// The chart engine shows a stored route on the main chart: its legs, their corridor and the
// waypoints with their names.
class RouteDrawingTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        db = ecs_test::FakeRoutesDb::create();
        Route route;
        route.uid = L"1700000000";
        route.name = L"Tarnvik in";
        const struct {
            double lat, lon;
            const wchar_t* name;
        } points[] = {{59.8350, 10.6900, L"Pilot"},
                      {59.8800, 10.6900, L"Lead"},
                      {59.9045, 10.7400, L"Harbour"},
                      {59.9000, 10.7700, L"Quay"}};
        uint32_t id = 0;
        for (const auto& p : points) {
            Waypoint waypoint;
            waypoint.id = id++;
            waypoint.name = p.name;
            waypoint.position = QGeoCoordinate(p.lat, p.lon);
            waypoint.xtdPort = 0.1;
            waypoint.xtdStbd = 0.15;
            // The id has already moved on here, so 2 means the second waypoint: the one stored
            // with id 1 gets geometry 1 and the other three get 0.
            waypoint.legGeometry = id == 2 ? 1 : 0;
            route.waypoints.push_back(waypoint);
        }
        db->seed(route);
        app = new ecs_test::StartedApplication;
        App::GetInstance()->setRoutesDatabaseManager(db);
        app->start([] {
            auto* routes = App::GetInstance()->GetRoutes();
            return routes != nullptr && routes->getRoutes().size() == 1;
        });
    }
    static void TearDownTestSuite()
    {
        delete app;
        app = nullptr;
        db.reset();
    }

    static QQuickWindow* window() { return App::GetInstance()->GetGui()->getQuickWindow(0); }
    static std::shared_ptr<platform::SdkScene> mainScene() { return app->sdk->scene("main"); }
    static std::shared_ptr<platform::RoutesManagerStandIn> engineRoutes()
    {
        return app->sdk->sdkManager()->routesManager();
    }
    // The window pixel of a chart position.
    static QPoint at(double lat, double lon)
    {
        QPointF inItem;
        // The position goes in with longitude as x and latitude as y, and comes back in the item's
        // own coordinates, which mapToScene then turns into window pixels.
        EXPECT_TRUE(mainScene()->convertCoordinate(5, QPointF(lon, lat), inItem));
        auto* item = dynamic_cast<QQuickItem*>(App::GetInstance()->GetGui()->getScene("main"));
        EXPECT_NE(item, nullptr);
        return item != nullptr ? item->mapToScene(inItem).toPoint() : QPoint();
    }
    // Adds up the differences of the three channels, which allows for blended edges: 29 off in
    // each gives 87 and passes, 30 in each gives 90 and does not.
    static bool routeColoured(const QColor& pixel)
    {
        const QColor route = platform::Palette::forIndex(0).role(platform::GeoPicture::Role::Route);
        return std::abs(pixel.red() - route.red()) + std::abs(pixel.green() - route.green()) +
                   std::abs(pixel.blue() - route.blue()) <
               90;
    }
    // Whether some pixel within two of the point has the route's colour.
    static bool routeNear(const QImage& image, const QPoint& point)
    {
        for (int dx = -2; dx <= 2; ++dx) {
            for (int dy = -2; dy <= 2; ++dy) {
                if (routeColoured(image.pixelColor(point + QPoint(dx, dy)))) {
                    return true;
                }
            }
        }
        return false;
    }

    static std::shared_ptr<ecs_test::FakeRoutesDb> db;
    static ecs_test::StartedApplication* app;
};

std::shared_ptr<ecs_test::FakeRoutesDb> RouteDrawingTest::db;
ecs_test::StartedApplication* RouteDrawingTest::app = nullptr;

TEST_F(RouteDrawingTest, AShownRouteIsDrawnOnTheMainChartUntilItIsHidden)
{
    RouteSP route;
    ASSERT_TRUE(App::GetInstance()->GetRoutes()->getRoute("1700000000", route));
    // The view is set before any point is converted, as the pixels found by at() belong to this
    // scale and centre.
    mainScene()->setScale(40000);
    mainScene()->setSceneCenter(QGeoCoordinate(59.872, 10.720));
    // Half way between the first two waypoints, 59.8350 and 59.8800 on the same meridian, so it
    // lies on the leg and away from both ends.
    const QPoint legMiddle = at(59.8575, 10.6900);
    const QPoint waypoint = at(59.8800, 10.6900);
    ASSERT_TRUE(ecs_test::waitUntil([&] { return !window()->grabWindow().isNull(); }));
    EXPECT_FALSE(routeNear(window()->grabWindow(), legMiddle));

    ASSERT_TRUE(engineRoutes()->showRoute(route));
    EXPECT_EQ(engineRoutes()->shownRoutes(), std::vector<std::wstring>{L"1700000000"});
    QImage shown;
    const bool drawn = ecs_test::waitUntil([&] {
        shown = window()->grabWindow();
        return routeNear(shown, legMiddle) && routeNear(shown, waypoint);
    });
    ASSERT_TRUE(drawn);
    const QString dir = qEnvironmentVariable("ECS_SCREENSHOT_DIR");
    if (!dir.isEmpty()) {
        QDir().mkpath(dir);
        EXPECT_TRUE(shown.save(dir + "/route_shown.png"));
    }

    ASSERT_TRUE(engineRoutes()->hideRoute(route.get()));
    EXPECT_TRUE(engineRoutes()->shownRoutes().empty());
    // A second hide has nothing left to remove and answers false.
    EXPECT_FALSE(engineRoutes()->hideRoute(route.get()));
    ASSERT_TRUE(ecs_test::waitUntil([&] { return !routeNear(window()->grabWindow(), legMiddle); }));
}

} // namespace
