#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QTemporaryDir>

#include <memory>
#include <string>
#include <vector>

#include "RouteFixtures.h"
#include "TestUtils.h"
#include "Voyage/Routes.h"
#include "app/App.h"
#include "logger/Log.h"
#include "logger/LoggerStandIn.h"
#include "routesdb/RoutesStandIn.h"

using velmora::ecs::App;
using velmora::ecs::Routes;
using velmora::ecs::RouteSP;

namespace {

// Three routes that between them set every field of the route records, the second a great
// circle with a long stay and no event marks, the third with the defaults where it may.
std::vector<Route> threeRoutes()
{
    std::vector<Route> routes;
    routes.push_back(routesdb_test::fullRoute(L"1700000100", L"Tarnvik in"));
    Route second = routesdb_test::fullRoute(L"1700000200", L"Tarnvik out");
    for (Waypoint& waypoint : second.waypoints) {
        waypoint.legGeometry = 1;
        waypoint.isStreamUp = true;
        waypoint.eventMarks.clear();
    }
    second.waypoints[1].stayTime = 30 * 3600;
    second.checkStatus = 4;
    second.checkSettings.filters[NAVIGATIONAL_HAZARDS] = false;
    routes.push_back(second);
    Route third = routesdb_test::twoWaypointRoute(L"1700000300", L"Skarvholmen");
    third.waypoints[0].legGeometry = 0;
    routes.push_back(third);
    return routes;
}

std::shared_ptr<platform::RoutesStandIn> openDatabase(const QString& configRoot,
                                                      const std::shared_ptr<platform::LoggerStandIn>& logger)
{
    auto database =
        std::make_shared<platform::RoutesStandIn>(platform::RoutesStandIn::defaultLocation(configRoot), logger);
    App::GetInstance()->setRoutesDatabaseManager(database->getRoutesDatabaseManager());
    return database;
}

// The routes come back after a restart of the routes database and the store over the same
// configuration root: in stored order, every field as it was stored; one whose stored text was
// spoilt is left out, logged with its uid, and the others load.
TEST(RoutesPersistenceTest, StoredRoutesComeBackInOrderAfterARestart)
{
    QTemporaryDir root;
    auto logger = std::make_shared<platform::LoggerStandIn>();
    velmora::logger::LOG::setLogger(logger);
    const std::vector<Route> routes = threeRoutes();
    {
        auto database = openDatabase(root.path(), logger);
        Routes store;
        ASSERT_TRUE(store.addRoute(std::make_shared<Route>(routes[0])));
        ASSERT_TRUE(store.addRoute(std::make_shared<Route>(routesdb_test::twoWaypointRoute(L"1700000150", L"Spoilt"))));
        ASSERT_TRUE(store.addRoute(std::make_shared<Route>(routes[1])));
        ASSERT_TRUE(store.addRoute(std::make_shared<Route>(routes[2])));
        ASSERT_TRUE(database->corrupt("1700000150"));
        App::GetInstance()->setRoutesDatabaseManager({});
    }

    auto database = openDatabase(root.path(), logger);
    Routes store;
    std::vector<QString> added;
    QObject::connect(&store, &Routes::routeAdded, [&added](const QString& uid) { added.push_back(uid); });
    store.asyncLoadRoutes();
    ASSERT_TRUE(ecs_test::waitUntil([&] { return added.size() == 3; }, 20000));
    ecs_test::waitUntil([] { return false; }, 200);
    ASSERT_EQ(added, (std::vector<QString>{"1700000100", "1700000200", "1700000300"}));
    const std::vector<RouteSP> cached = store.getRoutes();
    ASSERT_EQ(cached.size(), 3u);
    for (size_t i = 0; i < routes.size(); ++i) {
        SCOPED_TRACE("route " + std::to_string(i));
        routesdb_test::expectSameRoute(routes[i], *cached[i]);
    }
    RouteSP spoilt;
    EXPECT_FALSE(store.getRoute("1700000150", spoilt));
    EXPECT_TRUE(logger->contains("stored route uid:1700000150"));
    EXPECT_TRUE(logger->contains("routes.sqlite"));
    App::GetInstance()->setRoutesDatabaseManager({});
    velmora::logger::LOG::setLogger({});
}

} // namespace
