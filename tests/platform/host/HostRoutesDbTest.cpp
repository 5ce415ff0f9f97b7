#include <gtest/gtest.h>

#include <QTemporaryDir>

#include "host/InterfaceIds.h"
#include "host/ModuleHost.h"
#include "routesdb/RoutesStandIn.h"

namespace {

TEST(HostRoutesDb, TheOptionTakesAPostgresUrlWithoutAPassword)
{
    QString error;
    const auto options = platform::ModuleHost::parseArguments(
        {"ecs-host", "--routes-db", "postgresql://navigator@127.0.0.1:5433/routes_db"}, &error);
    EXPECT_TRUE(error.isEmpty()) << error.toStdString();
    EXPECT_EQ(options.routesDb, "postgresql://navigator@127.0.0.1:5433/routes_db");
    for (const char* bad : {"postgresql://navigator:secret@127.0.0.1/routes_db", "/tmp/routes.sqlite"}) {
        error.clear();
        platform::ModuleHost::parseArguments({"ecs-host", "--routes-db", bad}, &error);
        EXPECT_TRUE(error.startsWith("--routes-db: ")) << bad;
    }
}

TEST(HostRoutesDb, TheHostRegistersTheRoutesDatabaseOverSqliteUnderTheConfigurationRoot)
{
    QTemporaryDir root;
    platform::HostOptions options;
    options.logToStderr = false;
    options.without = {"chart-engine"};
    options.configRoot = root.path();
    platform::ModuleHost host(options);
    ASSERT_TRUE(host.load());
    ASSERT_TRUE(host.start());
    auto routes = std::dynamic_pointer_cast<platform::RoutesStandIn>(host.module(interface_ids::kRoutes));
    ASSERT_TRUE(routes);
    EXPECT_EQ(routes->interfaceInfo().uuid, interface_ids::kRoutes);
    EXPECT_EQ(routes->dataDir(), root.path() + "/routes_db");
    ASSERT_TRUE(routes->getRoutesDatabaseManager());
    EXPECT_TRUE(routes->getRoutesDatabaseManager()->getRoutesDb().lock());
    host.stop();

    options.without.insert("routes");
    platform::ModuleHost without(options);
    ASSERT_TRUE(without.load());
    ASSERT_TRUE(without.start());
    EXPECT_FALSE(without.module(interface_ids::kRoutes));
    without.stop();
}

} // namespace
