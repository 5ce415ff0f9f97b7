/*
 * Puts six routes through one RoutesStandIn and leaves the resulting files on disk: the stored
 * text, three loose exports and a package for each. The assertions here only cover that each step
 * succeeds; the content is left to the checks that follow. A route has to be seeded before its
 * stored text can be fetched by uid, and the export version is set on the shared object before
 * each loose export.
 */
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "RouteFixtures.h"
#include "routesdb/RoutesStandIn.h"

using platform::RoutesStandIn;
using namespace routesdb_test;

namespace {

// Writes every RTZ the routes database makes of the routes RTZ can hold, one file per
// directory <case>/<form>, for the outside checks that ctest runs next: xmllint against the
// schema of the file's namespace, and unzip for the packages.
TEST(WrittenRtzTest, EveryCaseIsWrittenInEveryForm)
{
    QTemporaryDir scratch;
    QString out = qEnvironmentVariable("ECS_WRITTEN_RTZ_DIR");
    // Without the variable the files go below the scratch directory and vanish with it at the end
    // of the test.
    if (out.isEmpty()) {
        out = scratch.filePath(QStringLiteral("written"));
    }
    // Clears what an earlier run left, so that no stale file is checked. The whole tree goes, so
    // the variable must name a directory used for nothing else.
    QDir(out).removeRecursively();

    // The routes all go into one store and are fetched by uid, so each needs a uid of its own.
    Route everyField = fullRoute(L"1700000100", L"Every field");
    Route longitude180 = fullRoute(L"1700000200", L"Date line");
    // Exactly 180 is the end of the longitude range.
    longitude180.waypoints[1].position = at(-16.5, 180.0);
    Route names = fullRoute(L"1700000300", L"Рейс <&\"'> Мурманск");
    names.author = L"Капитан <&\"'>";
    names.waypoints[0].name = L"Причал <1> & \"A\" 'B'";
    names.waypoints[1].eventMarks[0].description = L"Лоцман <&\"'>";
    Route stay30h = fullRoute(L"1700000400", L"Long stay");
    // 108000 seconds, a stay longer than a day, so its hours run past 24.
    stay30h.waypoints[1].stayTime = 30 * 3600;
    Route noSchedule = fullRoute(L"1700000500", L"No schedule");
    noSchedule.etd = 0;
    // Clearing etd alone would leave the stay times that fullRoute may have set.
    for (Waypoint& waypoint : noSchedule.waypoints) {
        waypoint.stayTime = 0;
    }
    // The first member names both directories and files, so it keeps to plain ASCII.
    const std::vector<std::pair<QString, Route>> cases{{"two_waypoints", twoWaypointRoute(L"1700000000", L"Two")},
                                                       {"every_field", everyField},
                                                       {"longitude_180", longitude180},
                                                       {"names", names},
                                                       {"stay_30h", stay30h},
                                                       {"etd_0", noSchedule}};

    auto routes = std::make_shared<RoutesStandIn>(RoutesStandIn::defaultLocation(scratch.filePath("config")),
                                                  std::weak_ptr<velmora::logger::ILogger>());
    for (const auto& [name, route] : cases) {
        SCOPED_TRACE(name.toStdString());
        const QString base = out + QLatin1Char('/') + name;
        for (const char* form : {"stored", "export_1_0", "export_1_1", "export_1_2", "rtzp"}) {
            // Opening a QFile for writing does not create missing directories, so they are made
            // first.
            ASSERT_TRUE(QDir().mkpath(base + QLatin1Char('/') + QLatin1String(form)));
        }
        ASSERT_TRUE(routes->seed(route));
        QByteArray stored;
        ASSERT_TRUE(routes->storedText(QString::fromStdWString(route.uid), stored));
        QFile file(base + QStringLiteral("/stored/") + name + QStringLiteral(".rtz"));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        ASSERT_EQ(file.write(stored), stored.size());
        file.close();
        for (const auto& [version, form] : {std::pair<const char*, const char*>{"1.0", "export_1_0"},
                                            std::pair<const char*, const char*>{"1.1", "export_1_1"},
                                            std::pair<const char*, const char*>{"1.2", "export_1_2"}}) {
            // exportRouteFile takes no version, so it is chosen on the object beforehand. 1.2
            // comes last and is the one set when the package is exported below.
            ASSERT_TRUE(routes->setExportVersion(QString::fromLatin1(version)));
            ASSERT_TRUE(routes->exportRouteFile(route, (base + QLatin1Char('/') + QLatin1String(form)).toStdWString(), false));
        }
        // The flag asks for the package instead of the loose file; the path is the target
        // directory in both cases.
        ASSERT_TRUE(routes->exportRouteFile(route, (base + QStringLiteral("/rtzp")).toStdWString(), true));
    }
}

} // namespace
