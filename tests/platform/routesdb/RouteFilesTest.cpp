/*
 * Exports routes to RTZ files and RTZP packages, imports them again, and checks what is stored,
 * what is refused and what is left on disk. Most tests go through RoutesStandIn: an import reads
 * the file, gives the route a new uid and stores it in the database, from which the test fetches
 * it by that uid. A refused import or export returns false, keeps its reason in lastRefusal and
 * logs it. Files written by the tests lie below one temporary directory, so that a search of it
 * finds stray ones too. The package reader and writer are also tested alone under another locale.
 */
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QTemporaryDir>

#include <archive.h>
#include <archive_entry.h>
#include <gtest/gtest.h>

#include <clocale>
#include <memory>
#include <string>
#include <utility>

#include "RouteFixtures.h"
#include "logger/LoggerStandIn.h"
#include "routesdb/RoutesStandIn.h"
#include "routesdb/RtzpPackage.h"

using platform::LoggerStandIn;
using platform::RoutesDbOperation;
using platform::RoutesStandIn;
using namespace routesdb_test;

namespace {

// The macro is set by the build; the directory it names holds "samples" and "errors".
const QString kRtzData = QStringLiteral(ECS_RTZ_TESTDATA);

std::wstring w(const QString& text)
{
    return text.toStdWString();
}

// A zip written entry by entry as given, names and all, for packages no honest writer makes.
bool writeZip(const QString& path, const std::vector<std::pair<std::string, QByteArray>>& entries)
{
    // ok gathers the result of each step: after a failure no more is written, but the entries and
    // the archive are still freed. A short archive_write_data counts as a failure too.
    archive* zip = archive_write_new();
    archive_write_set_format_zip(zip);
    bool ok = archive_write_open_filename(zip, QFile::encodeName(path).constData()) == ARCHIVE_OK;
    for (const auto& [name, data] : entries) {
        archive_entry* entry = archive_entry_new();
        archive_entry_set_pathname(entry, name.c_str());
        archive_entry_set_filetype(entry, AE_IFREG);
        archive_entry_set_perm(entry, 0644);
        // The size goes into the entry's header, so it has to be set before archive_write_header.
        archive_entry_set_size(entry, data.size());
        ok = ok && archive_write_header(zip, entry) == ARCHIVE_OK &&
             archive_write_data(zip, data.constData(), data.size()) == data.size();
        archive_entry_free(entry);
    }
    // Closing writes the zip's central directory, so the package is complete only after it has
    // succeeded.
    ok = ok && archive_write_close(zip) == ARCHIVE_OK;
    archive_write_free(zip);
    return ok;
}

QStringList filesBelow(const QString& directory)
{
    QStringList files;
    // Hidden files are included, so that a leftover with a leading dot is found as well. The
    // iterator promises no order: sort the list before comparing it with a written one.
    QDirIterator it(directory, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        files << it.next();
    }
    return files;
}

class RouteFilesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(QDir().mkpath(out()));
        // The lambda reads the member now at each call, so a test knows which second an import
        // will see. The database lives below "config", apart from the exports in "out".
        routes = std::make_shared<RoutesStandIn>(RoutesStandIn::defaultLocation(root.filePath("config")), logger,
                                                 [this] { return now; });
        // getRoutesDb gives a weak pointer; store holds on to the database for the whole test.
        store = routes->getRoutesDb().lock();
    }

    QString out() const { return root.filePath(QStringLiteral("out")); }

    std::vector<std::wstring> storedUids()
    {
        std::vector<std::wstring> uids;
        EXPECT_TRUE(store->getRouteIds(uids));
        return uids;
    }

    // Imports and gives the stored route back.
    bool importFile(const QString& path, bool zipped, Route& route, const QString& newName = {})
    {
        std::wstring uid;
        // An empty newName keeps the name the file gives. uid is used only after the import has
        // succeeded.
        if (!routes->importRouteFile(w(path), uid, zipped, w(newName))) {
            return false;
        }
        return store->getRoute(uid, route);
    }

    // Declared first and so destroyed last: the directory is removed after the members that may
    // hold files open in it are gone.
    QTemporaryDir root;
    std::shared_ptr<LoggerStandIn> logger = std::make_shared<LoggerStandIn>();
    int64_t now = 1760000000;
    std::shared_ptr<RoutesStandIn> routes;
    std::shared_ptr<IRoutesDb> store;
};

Route longitude180Route()
{
    Route route = fullRoute(L"1700000400", L"Date line");
    // 180 and -180 are the same meridian, so this shows whether the sign survives a round trip.
    route.waypoints[1].position = at(-16.5, 180.0);
    return route;
}

Route specialNamesRoute()
{
    // Markup characters and Cyrillic letters in attribute values, which have to be escaped and
    // encoded. The route's name also becomes the file's name, so it keeps to what isSafeFileName
    // accepts.
    Route route = fullRoute(L"1700000500", L"Рейс <&\"'> Мурманск");
    route.author = L"Капитан <&\"'>";
    route.waypoints[0].name = L"Причал <1> & \"A\" 'B'";
    route.waypoints[1].eventMarks[0].description = L"Лоцман <&\"'>";
    return route;
}

Route longStayRoute()
{
    Route route = fullRoute(L"1700000600", L"Long stay");
    // 108000 s, more than a day, so a stay worked out from times of day alone would come back as 6
    // h.
    route.waypoints[1].stayTime = 30 * 3600;
    return route;
}

TEST_F(RouteFilesTest, ExportThenImportInEachVersionGivesTheSameRouteButItsUidAndCheckStatus)
{
    // Each route goes through each of the four formats, which makes 20 round trips.
    const std::vector<std::pair<const char*, Route>> cases{{"every field", fullRoute()},
                                                           {"two waypoints", twoWaypointRoute()},
                                                           {"longitude 180", longitude180Route()},
                                                           {"names", specialNamesRoute()},
                                                           {"30 h stay", longStayRoute()}};
    for (const char* version : {"1.0", "1.1", "1.2", "rtzp"}) {
        const bool zipped = QByteArray(version) == "rtzp";
        // "rtzp" is no export version but the packaged form, so the version set last is left alone
        // for it.
        if (!zipped) {
            ASSERT_TRUE(routes->setExportVersion(QString::fromLatin1(version)));
        }
        for (const auto& [label, route] : cases) {
            SCOPED_TRACE(std::string(label) + " as " + version);
            // A new directory for each round, so the file found below cannot be left over from the
            // version before.
            QTemporaryDir dir;
            ASSERT_TRUE(routes->exportRouteFile(route, w(dir.path()), zipped));
            // The export does not report its path; a caller puts it together from directory, route
            // name and extension, as is done here.
            const QString path = dir.path() + "/" + QString::fromStdWString(route.name) + (zipped ? ".rtzp" : ".rtz");
            ASSERT_TRUE(QFile::exists(path)) << path.toStdString();
            int fileVersion = 0;
            int64_t changed = 0;
            ASSERT_TRUE(routes->readRouteFile(w(path), zipped, fileVersion, changed));
            EXPECT_EQ(fileVersion, route.version);
            EXPECT_EQ(changed, route.timeChanged);
            Route imported;
            ASSERT_TRUE(importFile(path, zipped, imported));
            // An import is a new route even if the file came from this very store, so the uid must
            // differ.
            EXPECT_NE(imported.uid, route.uid);
            // The check status written in the file is not taken over.
            EXPECT_EQ(imported.checkStatus, 0);
            // The expected route gets status 0 by hand, so that the comparison can cover the
            // remaining fields.
            Route unchecked = route;
            unchecked.checkStatus = 0;
            expectSameRoute(unchecked, imported, false, 1e-9);
        }
    }
}

TEST_F(RouteFilesTest, ExportsAreWrittenExactlyWhereTheCallerRebuildsTheirPath)
{
    const Route route = twoWaypointRoute(L"1", L"Kiel outbound");
    // The same route in both forms: the extensions differ, so neither export overwrites the other.
    ASSERT_TRUE(routes->exportRouteFile(route, w(out()), true));
    ASSERT_TRUE(routes->exportRouteFile(route, w(out()), false));
    // A directory that does not exist is refused and not created, as it would be for a medium that
    // is not plugged in.
    ASSERT_TRUE(routes->exportRouteToMedia(w(out() + "/medium"), route, false) == false); // no such medium
    ASSERT_TRUE(QDir().mkpath(out() + "/medium"));
    ASSERT_TRUE(routes->exportRouteToMedia(w(out() + "/medium"), route, false));
    QStringList files = filesBelow(out());
    // Sorted, ".rtz" comes before ".rtzp", and "K" before the "m" of "medium".
    files.sort();
    EXPECT_EQ(files, (QStringList{out() + "/Kiel outbound.rtz", out() + "/Kiel outbound.rtzp",
                                  out() + "/medium/Kiel outbound.rtz"}));
    QFile plain(out() + "/Kiel outbound.rtz");
    ASSERT_TRUE(plain.open(QIODevice::ReadOnly));
    // No version was set in this test, so the namespace shows the default.
    EXPECT_TRUE(plain.readAll().contains("http://www.cirm.org/RTZ/1/0")) << "plain exports are RTZ 1.0";
}

TEST_F(RouteFilesTest, AForeignFileHasVersionOneAndNoChangeTime)
{
    int version = 0;
    // Starts at -1 so that the 0 checked below must have been written by the call.
    int64_t changed = -1;
    ASSERT_TRUE(routes->readRouteFile(w(kRtzData + "/samples/RevisionAttribute.rtz"), false, version, changed));
    EXPECT_EQ(version, 1);
    EXPECT_EQ(changed, 0);
    ASSERT_TRUE(routes->readRouteFile(w(kRtzData + "/samples/defaultwaypoint.rtzp"), true, version, changed));
    EXPECT_EQ(version, 1);
    EXPECT_EQ(changed, 0);
}

TEST_F(RouteFilesTest, EverySampleImportsWithItsWaypointsAndNothingOfAnAttachmentReachesTheDisk)
{
    const std::vector<std::tuple<const char*, bool, size_t>> samples{
        {"DefaultWaypoint.rtz", false, 12},
        {"RTZ1.0MandatoryElementsAndAttributes.rtz", false, 6},
        {"RTZ1.1AllOptionalElementsAndAttributes.rtz", false, 6},
        {"RTZ1.2AllOptionalElementsAndAttributes.rtz", false, 6},
        {"RevisionAttribute.rtz", false, 12},
        {"defaultwaypoint.rtzp", true, 12},
        {"rtzp_with_attachments.rtzp", true, 6}};
    // An import that wrote an attachment under a relative name would write it here, below root,
    // where the search at the end finds it.
    const QString workDir = root.filePath("cwd");
    ASSERT_TRUE(QDir().mkpath(workDir));
    const QString previous = QDir::currentPath();
    QDir::setCurrent(workDir);
    for (const auto& [file, zipped, count] : samples) {
        SCOPED_TRACE(file);
        Route route;
        ASSERT_TRUE(importFile(kRtzData + "/samples/" + file, zipped, route)) << routes->lastRefusal().toStdString();
        ASSERT_EQ(route.waypoints.size(), count);
        for (size_t k = 0; k < count; ++k) {
            EXPECT_EQ(route.waypoints[k].id, k) << "ids follow the file order";
        }
    }
    QDir::setCurrent(previous);
    // Each import got a uid of its own, although the clock stands still and they fall in the same
    // second.
    EXPECT_EQ(storedUids().size(), samples.size());
    // Without its first letter the word matches "Attachment" and "attachment" alike.
    for (const QString& written : filesBelow(root.path())) {
        EXPECT_FALSE(written.contains("ttachment")) << written.toStdString();
    }
}

TEST_F(RouteFilesTest, TheMandatorySampleIsRenumberedInFileOrderAndCrossesTheDateLine)
{
    Route route;
    ASSERT_TRUE(importFile(kRtzData + "/samples/RTZ1.0MandatoryElementsAndAttributes.rtz", false, route));
    EXPECT_EQ(route.name, L"RTZ1.0MandatoryElementsAndAttributes");
    ASSERT_EQ(route.waypoints.size(), 6u);
    // File ids 11, 2, 43, 4, 0, 5.
    const double lons[] = {137.17881667, -158.68618600, 150.38398333, 20.64783333, -32.85430000, -56.39596667};
    const double lats[] = {34.25855000, 22.2433308, -45.10568333, -36.93133333, -6.95285000, 44.55386667};
    // The first leg runs from 137.18 E to 158.69 W, 64.1 degrees across the date line. The
    // longitude stays -158.69 as in the file and is not carried on to 201.31.
    for (int k = 0; k < 6; ++k) {
        EXPECT_EQ(route.waypoints[k].id, static_cast<uint32_t>(k));
        EXPECT_DOUBLE_EQ(route.waypoints[k].position.latitude(), lats[k]);
        EXPECT_DOUBLE_EQ(route.waypoints[k].position.longitude(), lons[k]);
    }
}

TEST_F(RouteFilesTest, DefaultWaypointFillsWhatAWaypointLacksAndLegsLeaveTheWaypointBefore)
{
    // The plain file and the package are held to the same values, so what fills the gaps must not
    // depend on how the file was packed.
    for (const auto& [file, zipped] : {std::pair<const char*, bool>{"DefaultWaypoint.rtz", false},
                                       std::pair<const char*, bool>{"defaultwaypoint.rtzp", true}}) {
        SCOPED_TRACE(file);
        Route route;
        ASSERT_TRUE(importFile(kRtzData + "/samples/" + file, zipped, route));
        ASSERT_EQ(route.waypoints.size(), 12u);
        for (const Waypoint& waypoint : route.waypoints) {
            EXPECT_DOUBLE_EQ(waypoint.turnRadius, 0.6);
        }
        // RTZ describes a leg at the waypoint where it ends, while Waypoint holds the leg that
        // leaves it. The first waypoint's speed and XTD therefore come from the leg to the second.
        const Waypoint& first = route.waypoints[0];
        EXPECT_EQ(first.legGeometry, 0);
        EXPECT_DOUBLE_EQ(first.plannedSpeed, 8.0);
        EXPECT_DOUBLE_EQ(first.xtdStbd, 0.2);
        EXPECT_DOUBLE_EQ(first.xtdPort, 0.1);
        // The leg from index 4 to index 5. Its 4.0 NM show that a leg's own XTD goes before the
        // default of 0.2 and 0.1.
        const Waypoint& seasonal = route.waypoints[4];
        EXPECT_EQ(seasonal.name, L"St John's - Seasonal");
        EXPECT_NE(seasonal.legGeometry, 0) << "the transatlantic leg is a great circle";
        EXPECT_DOUBLE_EQ(seasonal.xtdStbd, 4.0);
        EXPECT_DOUBLE_EQ(seasonal.xtdPort, 4.0);
    }
}

TEST_F(RouteFilesTest, TheScheduleGivesTheDepartureAndTheStays)
{
    Route route;
    ASSERT_TRUE(importFile(kRtzData + "/samples/RTZ1.2AllOptionalElementsAndAttributes.rtz", false, route));
    EXPECT_EQ(route.etd, QDateTime::fromString("2020-02-18T00:00:00Z", Qt::ISODate).toSecsSinceEpoch());
    // Index 5 is the last of the sample's six waypoints, so a stay is kept even where no leg
    // follows.
    EXPECT_EQ(route.waypoints[5].stayTime, 2 * 3600);
    EXPECT_EQ(route.author, L"Andy Nibbs");
}

// A route that plans its speeds in the manual schedule, as many planning stations write it:
// where a leg has no speedMax, the first manual schedule's speed at the leg's waypoint is the
// planned speed; a leg's own speedMax comes first, and neither a calculated nor a second manual
// schedule counts.
TEST_F(RouteFilesTest, SpeedsPlannedInTheManualScheduleAreTheLegSpeeds)
{
    // The file name repeats routeName, since an import refuses a route whose name differs from its
    // file.
    const QString path = out() + "/ScheduledSpeeds.rtz";
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(R"(<?xml version="1.0" encoding="UTF-8"?>
<route xmlns="http://www.cirm.org/RTZ/1/1" version="1.1">
  <routeInfo routeName="ScheduledSpeeds"/>
  <waypoints>
    <defaultWaypoint><leg speedMax="4.5"/></defaultWaypoint>
    <waypoint id="10"><position lat="59.80" lon="10.60"/></waypoint>
    <waypoint id="11"><position lat="59.82" lon="10.61"/><leg geometryType="Loxodrome"/></waypoint>
    <waypoint id="12"><position lat="59.84" lon="10.62"/><leg speedMax="7.25"/></waypoint>
    <waypoint id="13"><position lat="59.86" lon="10.63"/></waypoint>
    <waypoint id="14"><position lat="59.88" lon="10.64"/></waypoint>
  </waypoints>
  <schedules>
    <schedule id="1" name="planned">
      <manual>
        <scheduleElement waypointId="10" etd="2026-12-19T08:00:00Z"/>
        <scheduleElement waypointId="11" speed="11.5"/>
        <scheduleElement waypointId="12" speed="9"/>
        <scheduleElement waypointId="13" speed="12.75"/>
      </manual>
      <calculated>
        <scheduleElement waypointId="14" speed="20"/>
      </calculated>
    </schedule>
    <schedule id="2" name="other">
      <manual>
        <scheduleElement waypointId="14" speed="30"/>
      </manual>
    </schedule>
  </schedules>
</route>
)");
    file.close();
    Route route;
    ASSERT_TRUE(importFile(path, false, route)) << (logger->lines().empty() ? std::string() : logger->lines().back().text);
    ASSERT_EQ(route.waypoints.size(), 5u);
    // The leg leaving a waypoint is the one that arrives at the next.
    EXPECT_DOUBLE_EQ(route.waypoints[0].plannedSpeed, 11.5);
    // The leg to id 12 has its own 7.25, which goes before the scheduled 9.
    EXPECT_DOUBLE_EQ(route.waypoints[1].plannedSpeed, 7.25);
    EXPECT_DOUBLE_EQ(route.waypoints[2].plannedSpeed, 12.75);
    // For id 14 there are only the calculated 20 and the second schedule's 30. Neither counts, so
    // the default 4.5 is left.
    EXPECT_DOUBLE_EQ(route.waypoints[3].plannedSpeed, 4.5);
    EXPECT_EQ(route.etd, QDateTime(QDate(2026, 12, 19), QTime(8, 0), Qt::UTC).toSecsSinceEpoch());

    // A speed that is not one is refused like any other bad value.
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    QByteArray text = file.readAll();
    file.close();
    // This speed belongs to id 12, whose leg takes 7.25 instead. It is refused all the same: a
    // value is checked even where it would not be used.
    text.replace(R"(speed="9")", R"(speed="-9")");
    // Another directory and the same file name, so the name check cannot be what refuses it.
    const QString bad = out() + "/bad/ScheduledSpeeds.rtz";
    QDir().mkpath(out() + "/bad");
    QFile badFile(bad);
    ASSERT_TRUE(badFile.open(QIODevice::WriteOnly));
    badFile.write(text);
    badFile.close();
    EXPECT_FALSE(importFile(bad, false, route));
}

TEST_F(RouteFilesTest, EveryErrorFileIsRefusedWithOneLineNamingTheFileAndItsReason)
{
    // Each file is paired with a part of the message it must give, so a refusal for some other
    // reason fails the test.
    const std::vector<std::pair<const char*, const char*>> errors{
        {"DuplicateWaypointIdError.rtz", "duplicate waypoint id 11"},
        {"GeometryTypeError.rtz", "geometry type \"GreatCircle\""},
        {"NonsenseGeometryTypeError.rtz", "geometry type \"Nonsense\""},
        {"MissingWaypointIdError.rtz", "has no id"},
        {"NegativeRevisionError.rtz", "negative revision -1"},
        {"RouteNameDoesNotMatchFilenameError.rtz", "differs from the file name"},
        {"ScheduleError.rtz", "schedule"}};
    // Ties the table to the directory: an error file added there without an expected reason fails
    // here.
    ASSERT_EQ(QDir(kRtzData + "/errors").entryList(QDir::Files).size(), static_cast<int>(errors.size()));
    for (const auto& [file, reason] : errors) {
        SCOPED_TRACE(file);
        const QString path = kRtzData + "/errors/" + file;
        std::wstring uid;
        // Cleared for each file, so that the count of 1 below is about this import alone.
        logger->clear();
        EXPECT_FALSE(routes->importRouteFile(w(path), uid, false, {}));
        EXPECT_EQ(logger->count(path.toStdString()), 1);
        EXPECT_TRUE(logger->contains(reason)) << routes->lastRefusal().toStdString();
        EXPECT_TRUE(routes->lastRefusal().contains(path));
    }
    EXPECT_TRUE(storedUids().empty());
}

TEST_F(RouteFilesTest, TheBrokenScheduleIsRefusedForItsTimesItsIdsAndItsDates)
{
    // One fault at a time, cut out of the error sample.
    QFile sample(kRtzData + "/errors/ScheduleError.rtz");
    ASSERT_TRUE(sample.open(QIODevice::ReadOnly));
    const QByteArray text = sample.readAll();
    // The sample's schedules are cut at these three marks: a manual part, then a calculated part,
    // then a second schedule.
    const int schedules = text.indexOf("<schedules>");
    const int calculated = text.indexOf("<calculated>");
    const int second = text.indexOf("<schedule id=\"996\"");
    ASSERT_GT(schedules, 0);
    const QByteArray head = text.left(schedules);
    // Ends just before the calculated part, so the elements left open have to be closed by hand.
    const QByteArray manualOnly = head + text.mid(schedules, calculated - schedules) + "</schedule></schedules></route>";
    // The calculated part alone, in a new schedule; 13 is the length of "</calculated>", so the
    // closing tag is taken along.
    const QByteArray badIds = head + "<schedules><schedule id=\"1\">" +
                              text.mid(calculated, text.indexOf("</calculated>") + 13 - calculated) +
                              "</schedule></schedules></route>";
    // From the second schedule up to the closing tag of the list, which is then added again with
    // the end of the route.
    const QByteArray badDate = head + "<schedules>" + text.mid(second, text.indexOf("</schedules>") - second) +
                               "</schedules></route>";
    const std::vector<std::pair<QByteArray, const char*>> cases{
        {manualOnly, "the times go back at waypoint id 5"},
        {badIds, "names unknown waypoint id 1"},
        {badDate, "\"2020-02-30T00:00:00Z\" is not a date and time"}};
    for (const auto& [content, reason] : cases) {
        SCOPED_TRACE(reason);
        // Each case overwrites the same file: the route is still called ScheduleError, and the
        // name must go on matching.
        QFile file(out() + "/ScheduleError.rtz");
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(content);
        file.close();
        std::wstring uid;
        EXPECT_FALSE(routes->importRouteFile(w(file.fileName()), uid, false, {}));
        EXPECT_TRUE(routes->lastRefusal().contains(reason)) << routes->lastRefusal().toStdString();
    }
}

TEST_F(RouteFilesTest, HostileFilesAreRefusedAndNothingIsWrittenOutsideTheirDirectory)
{
    const QString dir = root.filePath("hostile/inner");
    ASSERT_TRUE(QDir().mkpath(dir));
    QFile sample(kRtzData + "/samples/RTZ1.0MandatoryElementsAndAttributes.rtz");
    ASSERT_TRUE(sample.open(QIODevice::ReadOnly));
    const QByteArray route = sample.readAll();
    // Names the route after its file, so that a file is refused for the fault built into it and
    // not for a mismatched name.
    const auto routeNamed = [&](const QByteArray& name) {
        QByteArray copy = route;
        return copy.replace("RTZ1.0MandatoryElementsAndAttributes", name);
    };
    const QString secret = root.filePath("secret.txt");
    // Creates an empty file for the entity below to point to; the temporary QFile closes it at
    // once.
    QFile(secret).open(QIODevice::WriteOnly);

    struct Case {
        QString file;
        bool zipped;
        const char* reason;
    };
    std::vector<Case> cases;
    {
        // The braces end the QFile's life, and with it flush and close the file, before the
        // imports read it.
        QFile file(dir + "/entity.rtz");
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        QByteArray text = routeNamed("entity");
        text.replace("<route ", "<!DOCTYPE route [<!ENTITY leak SYSTEM \"file://" + secret.toUtf8() + "\">]>\n<route ");
        // Declared above and used here, so a parser that resolved entities would open the other
        // file.
        text.replace("<waypoints>", "<waypoints>&leak;");
        file.write(text);
        cases.push_back({file.fileName(), false, "DOCTYPE"});
    }
    {
        QFile file(dir + "/huge.rtz");
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        QByteArray text = routeNamed("huge");
        // A comment of 20 MiB of spaces: the XML stays well formed and the size alone is at fault.
        text.replace("<waypoints>", "<waypoints><!--" + QByteArray(20 * 1024 * 1024, ' ') + "-->");
        file.write(text);
        cases.push_back({file.fileName(), false, "above the limit"});
    }
    // Unpacked from the directory of the package, this entry would land one level higher, in
    // "hostile".
    ASSERT_TRUE(writeZip(dir + "/slip.rtzp", {{"../x.rtz", routeNamed("x")}}));
    cases.push_back({dir + "/slip.rtzp", true, "unsafe entry name \"../x.rtz\""});
    ASSERT_TRUE(writeZip(dir + "/absolute.rtzp", {{"/tmp/x.rtz", routeNamed("x")}}));
    cases.push_back({dir + "/absolute.rtzp", true, "unsafe entry name"});
    // libarchive reads a DOS-made entry's backslashes as separators.
    ASSERT_TRUE(writeZip(dir + "/backslash.rtzp", {{"..\\x.rtz", routeNamed("x")}}));
    cases.push_back({dir + "/backslash.rtzp", true, "unsafe entry name"});
    ASSERT_TRUE(writeZip(dir + "/two.rtzp", {{"a.rtz", routeNamed("a")}, {"b.rtz", routeNamed("b")}}));
    cases.push_back({dir + "/two.rtzp", true, "more than one route entry"});
    // The route in "sub" does not count: a route entry has to lie at the top of the package.
    ASSERT_TRUE(writeZip(dir + "/none.rtzp", {{"notes.txt", "no route here"}, {"sub/c.rtz", routeNamed("c")}}));
    cases.push_back({dir + "/none.rtzp", true, "no route entry"});
    {
        // 17 MiB of spaces pack into less than 1 MiB, which is checked below. The package's own
        // size gives no hint, so the limit has to hold for the inflated bytes.
        QByteArray bomb = routeNamed("bomb");
        bomb.replace("<waypoints>", "<waypoints><!--" + QByteArray(17 * 1024 * 1024, ' ') + "-->");
        ASSERT_TRUE(writeZip(dir + "/bomb.rtzp", {{"bomb.rtz", bomb}}));
        EXPECT_LT(QFileInfo(dir + "/bomb.rtzp").size(), 1024 * 1024);
        cases.push_back({dir + "/bomb.rtzp", true, "inflates beyond the limit"});
    }
    {
        std::vector<std::pair<std::string, QByteArray>> many;
        // 1001 attachments come before the route, so a reader that goes through the entries in
        // order passes the limit of 1000 before it gets to the route.
        for (int i = 0; i < 1001; ++i) {
            many.emplace_back("attachment" + std::to_string(i) + ".txt", "x");
        }
        many.emplace_back("many.rtz", routeNamed("many"));
        ASSERT_TRUE(writeZip(dir + "/many.rtzp", many));
        cases.push_back({dir + "/many.rtzp", true, "more than 1000 entries"});
    }
    {
        ASSERT_TRUE(writeZip(dir + "/whole.rtzp", {{"truncated.rtz", routeNamed("truncated")}}));
        QFile whole(dir + "/whole.rtzp");
        ASSERT_TRUE(whole.open(QIODevice::ReadOnly));
        QFile cut(dir + "/truncated.rtzp");
        ASSERT_TRUE(cut.open(QIODevice::WriteOnly));
        // Half a zip: the central directory at its end is lost, and the route's data may break
        // off.
        cut.write(whole.readAll().left(static_cast<int>(whole.size() / 2)));
        whole.close();
        whole.remove();
        // Just the general wording is expected, since the exact message depends on where the cut
        // falls.
        cases.push_back({cut.fileName(), true, "refused route file"});
    }

    // Taken after the last case was built, so the list holds the files made by the test itself and
    // no others.
    const QStringList before = filesBelow(root.path());
    const QString previous = QDir::currentPath();
    // Relative entry names would now resolve below root, where the second listing sees them.
    QDir::setCurrent(dir);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file.toStdString());
        std::wstring uid;
        logger->clear();
        EXPECT_FALSE(routes->importRouteFile(w(c.file), uid, c.zipped, {}));
        EXPECT_EQ(logger->count(c.file.toStdString()), 1);
        EXPECT_TRUE(routes->lastRefusal().contains(c.reason)) << routes->lastRefusal().toStdString();
    }
    QDir::setCurrent(previous);
    EXPECT_TRUE(storedUids().empty());
    QStringList after = filesBelow(root.path());
    // The database is taken out of the second list only, so the test counts on its not being there
    // yet when the first was made.
    after.removeAll(root.filePath("config/routes_db/routes.sqlite"));
    EXPECT_EQ(after, before);
}

TEST_F(RouteFilesTest, AForgedExtensionCannotBringInWhatAnExportRefuses)
{
    // A real export is the starting point, so each forged file has a single changed place.
    ASSERT_TRUE(routes->exportRouteFile(fullRoute(L"1", L"Forged"), w(out()), false));
    QFile file(out() + "/Forged.rtz");
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray exported = file.readAll();
    file.close();
    // Two NaNs, a negative infinity and a latitude of 95, beyond 90. They sit in values that the
    // export adds for itself, which need the same checks as the standard ones.
    const std::vector<std::pair<QByteArray, const char*>> forgeries{
        {"auxValue1=\"6.25\"", "auxValue1=\"NaN\""},
        {"auxValue1=\"6.25\"", "lat=\"95\" lon=\"10\" auxValue1=\"6.25\""},
        {"plannedSpeed=\"11.5\"", "plannedSpeed=\"-INF\""},
        {"distAlarm=\"1.5\"", "distAlarm=\"NaN\""}};
    for (const auto& [from, to] : forgeries) {
        SCOPED_TRACE(to);
        QByteArray forged = exported;
        // Without this a renamed attribute would leave the text unchanged, and a good file would
        // be imported in place of a forged one.
        ASSERT_TRUE(forged.contains(from));
        forged.replace(from, to);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(forged);
        file.close();
        std::wstring uid;
        EXPECT_FALSE(routes->importRouteFile(w(file.fileName()), uid, false, {}));
        EXPECT_TRUE(routes->lastRefusal().contains("the velmora extension")) << routes->lastRefusal().toStdString();
    }
    EXPECT_TRUE(storedUids().empty());
}

TEST_F(RouteFilesTest, WhatRtzCannotHoldIsNotExportedAndNoFileIsLeft)
{
    // Each route starts complete and gets a single fault; fewer than two waypoints make no leg.
    Route one = fullRoute(L"1", L"One");
    one.waypoints.resize(1);
    Route radius12 = fullRoute(L"2", L"Radius");
    // Beyond the 5 NM of RTZ 1.2 but within what 1.0 takes, so whether it is refused depends on
    // the version.
    radius12.waypoints[2].turnRadius = 6.0;
    Route radius10 = fullRoute(L"3", L"Radius ten");
    // Exactly on the limit of RTZ 1.0, which excludes 10 itself.
    radius10.waypoints[1].turnRadius = 10.0;
    Route xtd = fullRoute(L"4", L"Wide");
    xtd.waypoints[3].xtdStbd = 10.0;
    Route nan = fullRoute(L"5", L"Lost");
    nan.waypoints[1].position.setLatitude(std::nan(""));
    const Route slip = fullRoute(L"6", L"../x");
    const std::vector<std::tuple<const char*, Route, const char*, const char*>> cases{
        {"1.2", one, "fewer than the 2", "the route has 1 waypoints"},
        {"1.2", radius12, "waypoint 2 \"WP 2\": radius 6 NM outside the limits of RTZ 1.2, 0 to 5 NM", ""},
        {"1.0", radius10, "waypoint 1 \"WP 1\": radius 10 NM outside the limits of RTZ 1.0, 0 to 10 NM exclusive", ""},
        {"1.1", xtd, "waypoint 3 \"WP 3\": XTD to starboard 10 NM outside the limits of RTZ, 0 to 10 NM", ""},
        {"1.0", nan, "waypoint 1 \"WP 1\": latitude is NaN", ""},
        {"1.0", slip, "name \"../x\" is not a safe file name", ""}};
    for (const auto& [version, route, reason, more] : cases) {
        SCOPED_TRACE(reason);
        ASSERT_TRUE(routes->setExportVersion(version));
        logger->clear();
        EXPECT_FALSE(routes->exportRouteFile(route, w(out()), false));
        EXPECT_FALSE(routes->exportRouteToMedia(w(out()), route, false));
        EXPECT_TRUE(routes->lastRefusal().contains(reason)) << routes->lastRefusal().toStdString();
        EXPECT_TRUE(routes->lastRefusal().contains(more));
        // Both exports above log the reason, once each.
        EXPECT_EQ(logger->count(reason), 2);
    }
    // The version set last is 1.0, in which 6 NM would pass. The refusal shows that a package does
    // not follow that setting.
    EXPECT_FALSE(routes->exportRouteFile(radius12, w(out()), true)) << "a package holds RTZ 1.2";
    EXPECT_TRUE(filesBelow(root.filePath("hostile")).isEmpty());
    EXPECT_TRUE(filesBelow(out()).isEmpty());
    // From "out", the name "../x" would have led to this path.
    EXPECT_FALSE(QFile::exists(root.filePath("x.rtz")));
    EXPECT_FALSE(routes->setExportVersion("2.0"));
}

TEST_F(RouteFilesTest, ImportsTakeTheCurrentSecondOrTheNextFreeOneAndTheNewName)
{
    // Occupies 1760000001. The first import takes the current second, 1760000000; the second finds
    // that and the next one taken and gets 1760000002.
    ASSERT_TRUE(routes->seed(twoWaypointRoute(std::to_wstring(now + 1))));
    const QString file = kRtzData + "/samples/RevisionAttribute.rtz";
    std::wstring first;
    std::wstring second;
    ASSERT_TRUE(routes->importRouteFile(w(file), first, false, {}));
    ASSERT_TRUE(routes->importRouteFile(w(file), second, false, L"Received_copy"));
    EXPECT_EQ(first, std::to_wstring(now));
    EXPECT_EQ(second, std::to_wstring(now + 2));
    Route route;
    ASSERT_TRUE(store->getRoute(first, route));
    EXPECT_EQ(route.name, L"RevisionAttribute");
    ASSERT_TRUE(store->getRoute(second, route));
    EXPECT_EQ(route.name, L"Received_copy");
}

TEST_F(RouteFilesTest, AFailedImportStoresNothing)
{
    // Two places to fail: first the import as a whole, then storing the route after the file was
    // read. Neither may leave a route behind.
    routes->failNext(RoutesDbOperation::ImportRouteFile);
    std::wstring uid;
    EXPECT_FALSE(routes->importRouteFile(w(kRtzData + "/samples/RevisionAttribute.rtz"), uid, false, {}));
    routes->failNext(RoutesDbOperation::AddRoute);
    EXPECT_FALSE(routes->importRouteFile(w(kRtzData + "/samples/RevisionAttribute.rtz"), uid, false, {}));
    EXPECT_TRUE(storedUids().empty());
}

// A console started without LANG runs under the C locale, whose charset has no "ä": the route
// entry of a package must still be found under its UTF-8 name, in our own packages and in
// those of others, and the process's locale stays as it was.
TEST(RtzpPackageTest, ARouteNameBeyondAsciiReadsUnderTheCLocale)
{
    // Copied into a string, because a later setlocale may overwrite the text it returned.
    const std::string before = std::setlocale(LC_ALL, nullptr);
    ASSERT_NE(std::setlocale(LC_ALL, "C"), nullptr);
    QTemporaryDir dir;
    const QString name = QString::fromUtf8("Sk\u00e4rg\u00e5rd inlet");
    const QByteArray text = QStringLiteral("<route><routeInfo routeName=\"%1\"/></route>").arg(name).toUtf8();
    QByteArray package;
    QString error;
    ASSERT_TRUE(platform::RtzpPackage::write(name, text, package, error)) << error.toStdString();
    QFile ours(dir.path() + "/ours.rtzp");
    ASSERT_TRUE(ours.open(QIODevice::WriteOnly) && ours.write(package) == package.size());
    ours.close();
    // Another writer's: the name's bytes as UTF-8, with the zip flag that says so.
    archive* zip = archive_write_new();
    archive_write_set_format_zip(zip);
    archive_write_set_format_option(zip, "zip", "hdrcharset", "UTF-8");
    ASSERT_EQ(archive_write_open_filename(zip, QFile::encodeName(dir.path() + "/theirs.rtzp").constData()), ARCHIVE_OK);
    archive_entry* entry = archive_entry_new();
    // The extension is in capitals and readName is expected without it, so the reader must
    // recognise ".RTZ" and cut it off.
    archive_entry_set_pathname_utf8(entry, (name + ".RTZ").toUtf8().constData());
    archive_entry_set_filetype(entry, AE_IFREG);
    archive_entry_set_perm(entry, 0644);
    archive_entry_set_size(entry, text.size());
    ASSERT_EQ(archive_write_header(zip, entry), ARCHIVE_OK);
    ASSERT_EQ(archive_write_data(zip, text.constData(), text.size()), text.size());
    archive_entry_free(entry);
    ASSERT_EQ(archive_write_close(zip), ARCHIVE_OK);
    archive_write_free(zip);

    for (const char* file : {"/ours.rtzp", "/theirs.rtzp"}) {
        QByteArray readText;
        QString readName;
        EXPECT_TRUE(platform::RtzpPackage::read(dir.path() + file, readText, readName, error))
            << file << ": " << error.toStdString();
        EXPECT_EQ(readName, name) << file;
        EXPECT_EQ(readText, text) << file;
    }
    // Reading and writing must leave the locale of the process as they found it; it is set back
    // afterwards for the tests that follow.
    EXPECT_STREQ(std::setlocale(LC_ALL, nullptr), "C");
    std::setlocale(LC_ALL, before.c_str());
}

TEST_F(RouteFilesTest, SafeFileNames)
{
    // A dot inside a name, letters beyond ASCII and markup characters are allowed.
    for (const char* name : {"Kiel - Oslo", "Рейс 1", "a.b", "<&\"'>"}) {
        EXPECT_TRUE(RoutesStandIn::isSafeFileName(QString::fromUtf8(name))) << name;
    }
    // Refused are the empty name, a leading dot, either kind of slash and a control character;
    // "a\\b" is one backslash.
    for (const char* name : {"", ".", "..", ".hidden", "a/b", "a\\b", "tab\there", "../x"}) {
        EXPECT_FALSE(RoutesStandIn::isSafeFileName(QString::fromUtf8(name))) << name;
    }
    // With ".rtzp" behind it this name would take 256 bytes, one more than the 255 that common
    // Linux file systems allow.
    EXPECT_FALSE(RoutesStandIn::isSafeFileName(QString(251, QLatin1Char('a'))));
}

} // namespace
