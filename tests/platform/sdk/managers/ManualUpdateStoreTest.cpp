#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThreadPool>
#include <QtConcurrent/QtConcurrentRun>

#include <atomic>
#include <memory>
#include <set>

#include "ManualUpdateObjects.h"
#include "SdkCallLog.h"
#include "SdkManagerStandIn.h"
#include "SdkWrapperStandIn.h"
#include "managers/ManualUpdateManagerStandIn.h"

namespace {

using platform::ManualUpdateManagerStandIn;

// Pass a log to inspect its entries afterwards; without one the store gets a fresh log of its own.
std::shared_ptr<ManualUpdateManagerStandIn> makeStore(std::shared_ptr<platform::SdkCallLog> log = nullptr)
{
    return std::make_shared<ManualUpdateManagerStandIn>(log ? log : std::make_shared<platform::SdkCallLog>());
}

// A null cell gives an empty name, so a missing cell fails a comparison instead of crashing the
// test.
QString cellName(const std::shared_ptr<IChartCell>& cell)
{
    QString name;
    if (cell) {
        cell->getName(name);
    }
    return name;
}

QString datasetName(const std::shared_ptr<IChartCell>& cell)
{
    QString name;
    if (cell) {
        cell->getDatasetName(name);
    }
    return name;
}

// A cell of the harbour fixture that manual updates refer to.
std::shared_ptr<IChartCell> harbourCell(platform::SdkWrapperStandIn& sdk, const QString& name)
{
    std::vector<std::shared_ptr<IChartCell>> cells;
    // Nearly the whole world, to list every cell. The corners go in as north-east, then
    // south-west, while the pickObjects calls further down pass north-west, then south-east.
    sdk.sdkManager()->manualUpdateManager()->getCellsInArea(QGeoCoordinate(89, 179), QGeoCoordinate(-89, -179), cells);
    for (const auto& cell : cells) {
        if (cellName(cell) == name) {
            return cell;
        }
    }
    // Callers have to check for null, or let createManualUpdate refuse the object.
    return nullptr;
}

// Code, feature id, operation and time are left unset, as these are for the store to fill in. The
// engine fields get distinct values, one above 32 bits and one negative, to show that they pass
// through unchanged.
MU::MasterObject newBuoy(const std::shared_ptr<IChartCell>& cell)
{
    MU::MasterObject o;
    o.cell = cell;
    o.themeName = L"Buoys";
    o.className = L"BOYLAT";
    o.geometry.type = 1;
    o.geometry.points = {QGeoCoordinate(59.9, 10.75)};
    o.engineReference = 77;
    o.engineValueA = 1234567890123LL;
    o.engineValueB = -5;
    o.geometry.parameter = 2.5;
    o.attributes = {mu_test::attribute(36, L"Category of lateral mark", 2, false, 1)};
    return o;
}

TEST(ManualUpdateStore, OperationsKeepIdsTimesAndEngineFields)
{
    platform::SdkWrapperStandIn sdk;
    auto store = sdk.sdkManager()->manualUpdateManager();
    uint64_t clock = 1000;
    // The clock is captured by reference, so assigning to it sets the time stamped on the
    // operations that follow.
    store->setClock([&clock] { return clock; });
    const auto cell = harbourCell(sdk, "VL400001");
    ASSERT_NE(cell, nullptr);

    // A new object is known by theme and class; the store gives it the class's code.
    ASSERT_TRUE(store->createManualUpdate(newBuoy(cell)));
    clock = 2000;
    ASSERT_TRUE(store->createManualUpdate(newBuoy(cell)));
    std::vector<MU::MasterObject> updates;
    ASSERT_TRUE(store->getManualUpdates(updates));
    ASSERT_EQ(updates.size(), 2u);
    const MU::MasterObject first = updates[0];
    EXPECT_NE(first.featureId, 0);
    EXPECT_NE(first.featureId, updates[1].featureId);
    // Operation values seen in these tests: 0 for a created update, 2 for a changed one, 1 for a
    // deleted one and 5 for a user chart object.
    EXPECT_EQ(first.operation, 0);
    EXPECT_EQ(first.operationTime, 1000u);
    EXPECT_EQ(updates[1].operationTime, 2000u);
    EXPECT_EQ(first.code, 17u);
    EXPECT_EQ(first.engineReference, 77);
    EXPECT_EQ(first.engineValueA, 1234567890123LL);
    EXPECT_EQ(first.engineValueB, -5);
    EXPECT_EQ(first.geometry.parameter, 2.5);
    // The same cell instance comes back, not just one with an equal name.
    EXPECT_EQ(first.cell.get(), cell.get());
    MU::MasterTemplateObject again;
    ASSERT_TRUE(store->getObjectTemplateFor(first.code, again));
    EXPECT_EQ(again.className, L"BOYLAT");
    ASSERT_EQ(again.singleSlaveTemplates.size(), 1u);
    EXPECT_TRUE(again.singleSlaveTemplates[0].singleInstance);

    clock = 3000;
    MU::MasterObject edited = first;
    edited.visible = true;
    edited.attributes[0].value = 2;
    ASSERT_TRUE(store->updateManualUpdate(edited));
    clock = 4000;
    ASSERT_TRUE(store->setObjectVisibility(edited, false));
    ASSERT_TRUE(store->getManualUpdates(updates));
    EXPECT_EQ(updates[0].featureId, first.featureId);
    EXPECT_EQ(updates[0].operation, 2);
    // The time is still that of the update at 3000: switching visibility at 4000 changes the flag
    // but does not count as an edit.
    EXPECT_EQ(updates[0].operationTime, 3000u);
    EXPECT_FALSE(updates[0].visible);
    EXPECT_EQ(updates[0].attributes[0].value, QVariant(2));
    EXPECT_EQ(updates[0].engineReference, 77);

    clock = 5000;
    ASSERT_TRUE(store->deleteManualUpdate(updates[0]));
    ASSERT_TRUE(store->getManualUpdates(updates));
    // Deleting only marks the update and stamps the time; the record stays listed until it is
    // purged.
    ASSERT_EQ(updates.size(), 2u);
    EXPECT_EQ(updates[0].operation, 1);
    EXPECT_EQ(updates[0].operationTime, 5000u);
    ASSERT_TRUE(store->purgeManualUpdate(updates[0]));
    ASSERT_TRUE(store->getManualUpdates(updates));
    ASSERT_EQ(updates.size(), 1u);
    EXPECT_NE(updates[0].featureId, first.featureId);
    // Once purged, the id is unknown, so both calls report failure and do not create the object
    // anew.
    EXPECT_FALSE(store->purgeManualUpdate(first));
    EXPECT_FALSE(store->updateManualUpdate(first));
}

TEST(ManualUpdateStore, UserChartObjectsLiveInTheirOwnDataset)
{
    auto store = makeStore();
    MU::MasterObject note;
    note.themeName = L"Mariners Objects";
    note.className = L"Note";
    note.geometry.type = 1;
    note.geometry.points = {QGeoCoordinate(59.9, 10.7)};
    ASSERT_TRUE(store->createUserChartObject(note));
    std::vector<MU::MasterObject> objects;
    ASSERT_TRUE(store->getUserChartObjects(objects));
    ASSERT_EQ(objects.size(), 1u);
    // The test set no cell; the store supplied this one.
    EXPECT_EQ(cellName(objects[0].cell), "mariner_objects");
    EXPECT_EQ(datasetName(objects[0].cell), "mariner_objects");
    EXPECT_EQ(objects[0].code, 32001u);
    EXPECT_EQ(objects[0].operation, 5);
    std::vector<MU::MasterObject> updates;
    ASSERT_TRUE(store->getManualUpdates(updates));
    EXPECT_TRUE(updates.empty());
    // The two kinds do not answer for each other.
    EXPECT_FALSE(store->deleteManualUpdate(objects[0]));
    EXPECT_FALSE(store->updateManualUpdate(objects[0]));
    ASSERT_TRUE(store->deleteUserChartObject(objects[0]));
    ASSERT_TRUE(store->getUserChartObjects(objects));
    // Unlike a manual update, a deleted user object leaves no marked record behind.
    EXPECT_TRUE(objects.empty());
}

TEST(ManualUpdateStore, RefusedObjectsAndScriptedFailuresChangeNothing)
{
    auto store = makeStore();
    MU::MasterObject unknown;
    unknown.themeName = L"Buoys";
    unknown.className = L"NOSUCH";
    unknown.geometry.points = {QGeoCoordinate(59.9, 10.7)};
    MU::MasterObject noPosition = mu_test::richObject(1, 1);
    // A default coordinate is invalid, with NaN for latitude and longitude.
    noPosition.geometry.points = {QGeoCoordinate()};
    MU::MasterObject longText = mu_test::richObject(1, 2);
    // Only this text is changed; the same object with its usual text is accepted in the restart
    // test, so the refusal is due to the length.
    longText.attributes[0].value = QString(70000, QChar('x'));
    // Complete apart from the cell. That would do for a user chart object, but a manual update
    // must refer to a cell.
    MU::MasterObject noCell = mu_test::richObject(1, 3);

    EXPECT_FALSE(store->createUserChartObject(unknown));
    EXPECT_FALSE(store->createUserChartObject(noPosition));
    EXPECT_FALSE(store->createUserChartObject(longText));
    EXPECT_FALSE(store->createManualUpdate(noCell));
    store->failNext("createUserChartObject");
    EXPECT_FALSE(store->createUserChartObject(mu_test::richObject(1, 4)));
    // Checked before the first success, so it covers the four refusals and the scripted failure
    // together.
    EXPECT_TRUE(store->snapshot().isEmpty());
    // The very object that just failed is now accepted: failNext spoils one call only, while
    // failAlways below keeps failing on repeated calls.
    EXPECT_TRUE(store->createUserChartObject(mu_test::richObject(1, 4)));
    store->failAlways("getUserChartObjects");
    std::vector<MU::MasterObject> objects;
    EXPECT_FALSE(store->getUserChartObjects(objects));
    EXPECT_FALSE(store->getUserChartObjects(objects));
}

TEST(ManualUpdateStore, CellsInTheWindowAreaAndPicksByGeometry)
{
    platform::SdkWrapperStandIn sdk;
    auto store = sdk.sdkManager()->manualUpdateManager();
    std::vector<std::shared_ptr<IChartCell>> cells;
    // A window inside the harbour cell, which the approach and overview cells cover too.
    ASSERT_TRUE(store->getCellsInArea(QGeoCoordinate(59.91, 10.79), QGeoCoordinate(59.90, 10.78), cells));
    // Collected in a set because the order of the cells is not part of the check.
    std::set<QString> names;
    for (const auto& cell : cells) {
        names.insert(cellName(cell));
    }
    EXPECT_EQ(names.count("VL400001"), 1u);
    EXPECT_EQ(names.count("VL300001"), 1u);
    EXPECT_EQ(names.count("VL200001"), 1u);
    // An area without cells is still a success with an emptied list. pickObjects differs: it
    // returns false when nothing is hit, as the last check shows.
    ASSERT_TRUE(store->getCellsInArea(QGeoCoordinate(10.1, 10.1), QGeoCoordinate(10.0, 10.0), cells));
    EXPECT_TRUE(cells.empty());

    // A line whose vertices are all outside the rectangle still crosses it.
    MU::MasterObject line = mu_test::richObject(3, 1);
    // Runs along 59.80 from 10.70 to 10.90 and passes through the search rectangle at 10.79 to
    // 10.81, so testing the vertices alone would miss it.
    line.geometry.points = {QGeoCoordinate(59.80, 10.70), QGeoCoordinate(59.80, 10.90)};
    MU::MasterObject area = mu_test::richObject(4, 2);
    // Encloses the search rectangle completely, with no edge or vertex inside it; only a
    // point-in-area test can find it.
    area.geometry.points = {QGeoCoordinate(59.0, 10.0), QGeoCoordinate(59.0, 11.0), QGeoCoordinate(60.0, 11.0), QGeoCoordinate(60.0, 10.0)};
    MU::MasterObject circle = mu_test::richObject(18, 3);
    circle.geometry.points = {QGeoCoordinate(58.0, 10.8)};
    circle.geometry.radius = 6.0; // 0.1 degree of latitude
    ASSERT_TRUE(store->createUserChartObject(line));
    ASSERT_TRUE(store->createUserChartObject(area));
    ASSERT_TRUE(store->createUserChartObject(circle));
    std::vector<MU::MasterObject> picked;
    ASSERT_TRUE(store->pickObjects(nullptr, QGeoCoordinate(59.81, 10.79), QGeoCoordinate(59.79, 10.81), picked));
    ASSERT_EQ(picked.size(), 2u); // the line, and the area around the click
    // Results come in order of creation. This line has an odd seed and is therefore hidden, so
    // picking does not depend on visibility.
    EXPECT_EQ(picked[0].geometry.type, 3);
    EXPECT_EQ(picked[1].geometry.type, 4);
    // The circle reaches up to 58.1, and this strip from 58.09 to 58.095 lies inside it without
    // containing the centre. The next strip starts at 58.15, about 9 miles from the centre against
    // a radius of 6, and misses.
    ASSERT_TRUE(store->pickObjects(nullptr, QGeoCoordinate(58.095, 10.79), QGeoCoordinate(58.09, 10.81), picked));
    ASSERT_EQ(picked.size(), 1u);
    EXPECT_EQ(picked[0].geometry.type, 18);
    EXPECT_FALSE(store->pickObjects(nullptr, QGeoCoordinate(58.2, 10.79), QGeoCoordinate(58.15, 10.81), picked));
}

TEST(ManualUpdateStore, SurvivesARestartAndKeepsABadStoreAside)
{
    QTemporaryDir work;
    // Nothing in the test creates this subfolder, so the store has to do so itself.
    const QString directory = work.path() + "/chart-engine";
    int32_t featureId = 0;
    {
        platform::SdkWrapperStandIn sdk;
        auto store = sdk.sdkManager()->manualUpdateManager();
        ASSERT_TRUE(store->setStoreDirectory(directory));
        ASSERT_TRUE(store->createManualUpdate(newBuoy(harbourCell(sdk, "VL300001"))));
        ASSERT_TRUE(store->createUserChartObject(mu_test::richObject(4, 1)));
        std::vector<MU::MasterObject> updates;
        store->getManualUpdates(updates);
        featureId = updates.at(0).featureId;
    }
    QByteArray before;
    {
        platform::SdkWrapperStandIn sdk;
        auto store = sdk.sdkManager()->manualUpdateManager();
        ASSERT_TRUE(store->setStoreDirectory(directory));
        std::vector<MU::MasterObject> updates;
        ASSERT_TRUE(store->getManualUpdates(updates));
        ASSERT_EQ(updates.size(), 1u);
        EXPECT_EQ(updates[0].featureId, featureId);
        EXPECT_EQ(cellName(updates[0].cell), "VL300001");
        std::vector<MU::MasterObject> objects;
        ASSERT_TRUE(store->getUserChartObjects(objects));
        ASSERT_EQ(objects.size(), 1u);
        MU::MasterObject expected = mu_test::richObject(4, 1);
        // Id and time were assigned by the store, so they are copied over; all other compared
        // fields must match the freshly built object.
        expected.featureId = objects[0].featureId;
        expected.operationTime = objects[0].operationTime;
        mu_test::expectSameObject(objects[0], expected);
        // New ids go on after the stored ones.
        ASSERT_TRUE(store->createUserChartObject(mu_test::richObject(1, 2)));
        ASSERT_TRUE(store->getUserChartObjects(objects));
        // Compared with the larger of the two ids because updates and user objects must not share
        // one: the new id has to be above both.
        EXPECT_GT(objects[1].featureId, std::max(featureId, objects[0].featureId));
        before = store->snapshot();
    }
    QProcess sqlite;
    // Needs the sqlite3 command line tool on the path; without it the wait below fails. An outside
    // program confirms that the file is a sound database, independently of the store's own
    // reading.
    sqlite.start("sqlite3", {directory + "/manual-updates.db3", "PRAGMA integrity_check"});
    ASSERT_TRUE(sqlite.waitForFinished(30000));
    EXPECT_EQ(sqlite.readAllStandardOutput().trimmed(), "ok");

    {
        QFile file(directory + "/manual-updates.db3");
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write("not a database at all");
    }
    auto log = std::make_shared<platform::SdkCallLog>();
    auto store = makeStore(log);
    // A file that cannot be read is no failure for the caller. The store moves it aside with the
    // suffix .bad, writes one log entry, starts empty and still accepts new objects.
    EXPECT_TRUE(store->setStoreDirectory(directory));
    EXPECT_TRUE(store->snapshot().isEmpty());
    EXPECT_TRUE(QFile::exists(directory + "/manual-updates.db3.bad"));
    EXPECT_EQ(log->entriesStartingWith("ManualUpdateManager: store " + directory.toStdString()).size(), 1u);
    EXPECT_TRUE(store->createUserChartObject(mu_test::richObject(1, 2)));
}

TEST(ManualUpdateStore, GuiThreadAndPoolThreadsAtOnce)
{
    QTemporaryDir work;
    platform::SdkWrapperStandIn sdk;
    auto store = sdk.sdkManager()->manualUpdateManager();
    ASSERT_TRUE(store->setStoreDirectory(work.path()));
    const auto cell = harbourCell(sdk, "VL400001");
    ASSERT_NE(cell, nullptr);
    constexpr int kPerThread = 40;
    // Workers count their failures in an atomic instead of asserting, since a fatal assertion
    // would leave only the lambda. The total is checked once they have all finished.
    std::atomic<int> failures{0};
    // Each worker creates its objects, changes and lists them, deletes half and purges a quarter.
    auto worker = [&](int thread) {
        for (int i = 0; i < kPerThread; ++i) {
            MU::MasterObject o = newBuoy(cell);
            // Encodes the owner and the index, for example 3007 for thread 3 and index 7. Dividing
            // by 1000 gives the thread back, which holds as long as kPerThread stays below 1000.
            o.engineReference = thread * 1000 + i;
            if (!store->createManualUpdate(o)) {
                ++failures;
            }
        }
        std::vector<MU::MasterObject> mine;
        std::vector<MU::MasterObject> all;
        if (!store->getManualUpdates(all)) {
            ++failures;
        }
        // The list may already hold objects of other workers, so each one picks out its own and
        // leaves the rest alone.
        for (const MU::MasterObject& o : all) {
            if (o.engineReference / 1000 == thread) {
                mine.push_back(o);
            }
        }
        if (mine.size() != size_t(kPerThread)) {
            ++failures;
        }
        for (size_t i = 0; i < mine.size(); ++i) {
            MU::MasterObject changed = mine[i];
            changed.visible = true;
            // Index 0 is updated, deleted and purged, 2 is updated and deleted, 1 and 3 are only
            // updated. The order matters, as a purged object can no longer be updated.
            const bool ok = store->updateManualUpdate(changed) && (i % 2 != 0 || store->deleteManualUpdate(changed))
                && (i % 4 != 0 || store->purgeManualUpdate(changed));
            if (!ok) {
                ++failures;
            }
            std::vector<MU::MasterObject> picked;
            // The result is not checked; the call is there to read geometry while other threads
            // are writing.
            store->pickObjects(nullptr, QGeoCoordinate(59.95, 10.7), QGeoCoordinate(59.85, 10.8), picked);
        }
    };
    std::vector<QFuture<void>> jobs;
    for (int thread = 1; thread <= 4; ++thread) {
        jobs.push_back(QtConcurrent::run(QThreadPool::globalInstance(), worker, thread));
    }
    // The test's own thread takes part as worker 0. The lambda holds references to locals, so
    // every job must be waited for before the test returns.
    worker(0);
    for (auto& job : jobs) {
        job.waitForFinished();
    }
    EXPECT_EQ(failures.load(), 0);
    std::vector<MU::MasterObject> all;
    ASSERT_TRUE(store->getManualUpdates(all));
    // Five threads of 40: a quarter purged, half of the rest deleted.
    ASSERT_EQ(all.size(), 5u * 30u);
    std::set<int32_t> ids;
    int deleted = 0;
    for (const MU::MasterObject& o : all) {
        ids.insert(o.featureId);
        deleted += o.operation == 1 ? 1 : 0;
        EXPECT_TRUE(o.visible);
        // Purging went by position in the list and this goes by creation index, so it also shows
        // that a thread's objects are listed in the order it created them.
        EXPECT_EQ((o.engineReference % 1000) % 4 == 0, false);
    }
    EXPECT_EQ(ids.size(), all.size());
    EXPECT_EQ(deleted, 5 * 10);
    auto reopened = makeStore();
    ASSERT_TRUE(reopened->setStoreDirectory(work.path()));
    // The first store is still open, so equal snapshots mean that its changes had reached the disk
    // without waiting for it to close.
    EXPECT_EQ(reopened->snapshot(), store->snapshot());
}

TEST(ManualUpdateStore, VisibleObjectsAreDrawnAndUserObjectsFollowTheSwitch)
{
    auto store = makeStore();
    MU::MasterObject shown = mu_test::richObject(1, 2);
    shown.visible = true;
    MU::MasterObject hidden = mu_test::richObject(3, 1);
    hidden.visible = false;
    ASSERT_TRUE(store->createUserChartObject(shown));
    ASSERT_TRUE(store->createUserChartObject(hidden));
    platform::GeoPicture picture;
    store->pictureForScene(nullptr, picture);
    // Only the visible point gives a mark; the hidden line leaves the line list empty.
    ASSERT_EQ(picture.marks.size(), 1u);
    EXPECT_TRUE(picture.lines.empty());
    EXPECT_EQ(picture.marks[0].role, platform::GeoPicture::Role::ManualUpdate);
    // A 3D point whose depth index is outside its points shows the first point's depth.
    MU::MasterObject sounding = mu_test::richObject(100, 4);
    sounding.geometry.points = {QGeoCoordinate(59.86, 10.69, 12.5), QGeoCoordinate(59.87, 10.69, 30.0)};
    // There are two points, so index 5 is out of range and the text falls back to 12.5 from the
    // first, not 30.
    sounding.geometry.depthPointIndex = 5;
    ASSERT_TRUE(store->createUserChartObject(sounding));
    platform::GeoPicture withSounding;
    store->pictureForScene(nullptr, withSounding);
    ASSERT_EQ(withSounding.marks.size(), 2u);
    EXPECT_EQ(withSounding.marks[1].text, "12.5");

    // The switch overrides the visible flag of each object. The store holds only user objects
    // here, so nothing is left to draw.
    store->setUserObjectsVisible(false);
    platform::GeoPicture none;
    store->pictureForScene(nullptr, none);
    EXPECT_TRUE(none.isEmpty());
}

} // namespace
