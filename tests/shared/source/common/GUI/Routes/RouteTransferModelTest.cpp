#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <QAbstractItemModelTester>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QProcess>
#include <QQmlContext>
#include <QQmlExpression>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QTest>
#include <QtQuickTest/quicktest.h>

#include <atomic>
#include <memory>
#include <thread>

#include "EventProcessorBase/EventProcessorEcs.h"
#include "ExchangeRoute.h"
#include "GUI/GuiBase.h"
#include "GUI/Routes/RouteTransferModel.h"
#include "GUI/Routes/RoutesListModel.h"
#include "QmlWarnings.h"
#include "QuickPageHelpers.h"
#include "RouterSubscriber.h"
#include "RrtChecker.h"
#include "ScriptedVoyageProcessorClient.h"
#include "StartedApplication.h"
#include "Voyage/Routes.h"
#include "routesdb/RoutesStandIn.h"
#include "sensors/SensorManagerStandIn.h"
#include "sensors/SensorRecords.h"
#include "utils/SystemPaths.h"

using velmora::ecs::App;
using velmora::ecs::gui::RouteTransferModel;
using velmora::ecs::gui::RouteTranserStruct;
using vlmcommon::nmea::data::NmeaRRT;
using Peer = platform::SensorManagerStandIn::PeerAnswer;
using Outcome = platform::SensorManagerStandIn::WriteOutcome;
using TransferRoles = RouteTransferModel::Roles;
using ecs_test::RouterSubscriber;

namespace ecs_test {

// What the route table reads of the device-node settings, published by the test as
// "DeviceNodeSettingsModel": the consoles of the ship network, each "name;SFI".
class FakeDeviceNodeSettings : public QObject {
    Q_OBJECT
public:
    explicit FakeDeviceNodeSettings(QStringList nodes) : m_nodes(std::move(nodes)) {}
    // Q_INVOKABLE lets QML call this on the context property; without it the method would not be
    // visible there.
    Q_INVOKABLE QStringList getNodeNamesAndSfies() const { return m_nodes; }

private:
    QStringList m_nodes;
};

} // namespace ecs_test

namespace {

constexpr int64_t kTransferStart = 1765375509; // 10 December 2025, 14:05:09 UTC
// Tests move the time by hand, so timeouts are checked to the second without waiting. It is atomic
// because the model's clock function may read it from another thread than the one that sets it.
std::atomic<int64_t> clockSecs{kTransferStart};

using ecs_test::exchangeRoute;

// The exchange in the started application: the sensor-manager stand-in with scripted peers,
// the routes-database stand-in, the router on the dispatcher's thread, the model's clock set by
// the test.
class RouteTransferModelTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        app = new ecs_test::StartedApplication;
        app->dispatcher->subscribe(subscriber, 0);
        db = std::make_shared<platform::RoutesStandIn>(platform::RoutesStandIn::defaultLocation(app->root.path()),
                                                       app->logger);
        // Later tests rely on these ids, versions and change times: "1001" is the answer expected
        // when a received route matches Kiel_Oslo, version 3, changed at 1765000000.
        db->seed(exchangeRoute(L"1001", L"Kiel_Oslo", 3, 1765000000));
        db->seed(exchangeRoute(L"1002", L"Bergen_Hull", 7, 1765100000));
        App::GetInstance()->setRoutesDatabaseManager(db->getRoutesDatabaseManager());
        QDir().mkpath(app->root.path() + "/sensors");
        sensors = std::make_shared<platform::SensorManagerStandIn>(
            app->dispatcher, app->logger, (app->root.path() + "/sensors").toStdString());
        velmora::sensors::SensorConfig route;
        route.type = velmora::sensors::SensorType::Route;
        route.id = "route-1";
        route.name = "Route";
        route.enabled = true;
        sensors->setSensors({route});
        sensors->setOwnSfi("EI0001");
        App::GetInstance()->setSensorManager(sensors);
        // The condition checks the pointers from the outside in, so no model is touched before it
        // exists. It holds once the table shows both seeded routes.
        app->start([] {
            auto* gui = App::GetInstance()->GetGui();
            return gui != nullptr && gui->m_routeTransferModel != nullptr && gui->m_routesListModel != nullptr &&
                   gui->m_routesListModel->rowCount() == 2;
        });
        // The clock can be replaced only now, as the model is reached through the GUI that start()
        // brings up.
        model()->setClock([] { return clockSecs.load(); });
        // Watches the model through the whole suite; in Fatal mode a breach of the item-model
        // contract, such as a row count that disagrees with the insert signals, aborts the run.
        tester = new QAbstractItemModelTester(model(), QAbstractItemModelTester::FailureReportingMode::Fatal);
    }
    static void TearDownTestSuite()
    {
        // The tester goes first, while the application that holds its model is still there. The
        // two managers are then taken out of the application before it is deleted, and the suite
        // drops its own references last.
        delete tester;
        tester = nullptr;
        App::GetInstance()->setSensorManager({});
        App::GetInstance()->setRoutesDatabaseManager({});
        delete app;
        app = nullptr;
        sensors.reset();
        db.reset();
    }
    void SetUp() override
    {
        // Some tests leave the outcome at Never or Failure, which would stop the sending in the
        // tests after them.
        sensors->setWriteOutcome(Outcome::Success);
        // The lists are emptied page by page, one call for each. The received page is left
        // showing, since many tests read rowCount() as the size of the received list.
        for (bool page : {true, false}) {
            model()->setIsReceivedPage(page);
            model()->removeAllRoutes();
        }
        model()->setIsReceivedPage(true);
        clockSecs = kTransferStart;
        // Cleared last, so that logged() cannot be satisfied by a message of an earlier test or of
        // the clearing above. The recorded writes are not cleared, which is why tests compare
        // counts taken before and after a step.
        app->logger->clear();
    }

    static RouteTransferModel* model() { return App::GetInstance()->GetGui()->m_routeTransferModel; }
    static velmora::ecs::gui::RoutesListModel* listModel() { return App::GetInstance()->GetGui()->m_routesListModel; }
    static bool logged(const std::string& text) { return app->logger->contains(text); }
    // Until the stand-in, the dispatcher and the model's re-posted handlers are quiet.
    static void settle()
    {
        for (int pass = 0; pass < 4; ++pass) {
            ASSERT_TRUE(sensors->waitIdle());
            ASSERT_TRUE(app->dispatcher->flush());
            QCoreApplication::processEvents();
        }
    }
    // Gives -1 when no row has the name, so "routeRow(name) >= 0" serves as a wait condition. Look
    // the row up again after the table changes, since a row number is no lasting key.
    static int routeRow(const QString& name)
    {
        for (int row = 0; row < listModel()->rowCount(); ++row) {
            if (listModel()->getRouteNameByIndex(row) == name) {
                return row;
            }
        }
        return -1;
    }
    // Collects the payloads of the non-file writes in the order they were recorded, for one
    // station or, with an empty peer, for all. The result reaches back over earlier tests, so
    // callers look at its end or compare sizes.
    static std::vector<std::string> sentences(const std::string& peer = {})
    {
        std::vector<std::string> out;
        for (const auto& write : sensors->writes()) {
            const auto destination = write.options.find(velmora::sensors::Destinations);
            // The end of the options is checked before the cast, as a write may have no
            // destination. The first station of the list alone is compared.
            const bool toPeer = peer.empty() ||
                                (destination != write.options.end() &&
                                 std::any_cast<std::vector<std::string>>(destination->second).front() == peer);
            if (!write.isFile && toPeer) {
                out.push_back(write.payload);
            }
        }
        return out;
    }
    // Puts the payloads end to end with nothing added between them, as checkRrtSentences takes one
    // text.
    static std::string join(const std::vector<std::string>& texts)
    {
        std::string all;
        for (const auto& text : texts) {
            all += text;
        }
        return all;
    }
    // Where the model puts the file of a route it sends. The path has no station in it, so several
    // stations share one file.
    static QString sentPath(const QString& name, bool zipped = false)
    {
        return RouteTransferModel::sentSpoolDirectory() + "/" + name + (zipped ? ".rtzp" : ".rtz");
    }
    // A route file as another station would send it.
    static QString foreignFile(const std::wstring& name, int version, int64_t changed, bool zipped = false)
    {
        // Each file gets a directory of its own, numbered from foreign/1 up through the suite.
        // Routes of the same name and version can thus be made repeatedly without one replacing
        // another.
        const QString directory = app->root.path() + "/foreign/" + QString::number(++foreignFiles);
        QDir().mkpath(directory);
        // The returned path counts on the export naming the file after the route. EXPECT is used
        // because ASSERT cannot stand in a function that returns a value.
        EXPECT_TRUE(db->exportRouteFile(exchangeRoute(L"x", name, version, changed), directory.toStdWString(), zipped));
        return directory + "/" + QString::fromStdWString(name) + (zipped ? ".rtzp" : ".rtz");
    }
    // With the defaults this is an announcement: both answer characters are 0. An answer passes
    // both, so rrt(name, 7, 'A', 'E') answers version 7 with intended 'A' and second status 'E'.
    static NmeaRRT rrt(const std::string& name, int version, char intended = 0, char second = 0, char status = 'A')
    {
        NmeaRRT record;
        record.address = "$EI";
        record.routeName = name;
        record.routeVersion = std::to_string(version);
        record.routeStatus = status;
        record.secondStatus = second;
        record.intendedAppStatus = static_cast<NmeaRRT::IntendedAppStatus>(intended);
        return record;
    }
    // A route received from the peer and announced; the row of its record.
    static void receive(const std::string& peer, const std::wstring& name, int version, int64_t changed,
                        const std::string& announcedName = {}, bool zipped = false)
    {
        // The block number is what ties the later announcement to this file; 0 means that the peer
        // could not send.
        const uint32_t block = sensors->peerSendFile(peer, foreignFile(name, version, changed, zipped).toStdString(),
                                                     zipped ? "application/zip" : "application/xml");
        ASSERT_NE(block, 0u);
        char reference[16];
        // The reference is "N" and the block in lower-case hex without padding: block 31 gives
        // "N1f". The longest form, "N" with eight digits and the closing NUL, takes 10 of the 16
        // characters.
        std::snprintf(reference, sizeof reference, "N%x", block);
        // The record of the file has to be in the list before the announcement looks for it; one
        // that comes too early matches nothing.
        settle();
        // A test can announce the file under another name than the one it was exported with, which
        // is how hostile names are tried on a valid file.
        const std::string sent = announcedName.empty() ? QString::fromStdWString(name).toStdString() : announcedName;
        ASSERT_TRUE(sensors->peerSendRrt(peer, rrt(sent, version), reference));
        settle();
    }
    // Row 0 is the newest record, as new ones go in at the top; an older record moves down with
    // each arrival. A row that does not exist throws from at() instead of reading past the list.
    static const RouteTranserStruct& received(int row = 0) { return model()->receivedRoutes().at(row); }
    static const RouteTranserStruct& sent(int row = 0) { return model()->sentRoutes().at(row); }

    // GoogleTest makes a new fixture object for each test, so what has to last for the suite is
    // static.
    static inline ecs_test::StartedApplication* app = nullptr;
    static inline std::shared_ptr<RouterSubscriber> subscriber = std::make_shared<RouterSubscriber>();
    static inline std::shared_ptr<platform::RoutesStandIn> db;
    static inline std::shared_ptr<platform::SensorManagerStandIn> sensors;
    static inline QAbstractItemModelTester* tester = nullptr;
    static inline int foreignFiles = 0;
};

// A record with all fourteen keys of the list file; tests change or remove one key to see what the
// reader does with it. The large numbers are passed as double because that is how JSON numbers are
// read here.
QJsonObject recordObject(const QString& name, int status, double messageId = 0, double timeSent = 0)
{
    return QJsonObject{{"RouteName", name},        {"RouteVersion", 2},      {"RouteChangedTime", 1765000000},
                       {"IsMonitored", false},     {"SenderSfi", "EI0002"},  {"ReceiverSfi", "EI0003"},
                       {"TimeSent", timeSent},     {"TimeReceived", 0},      {"TransferStatus", status},
                       {"PathToFile", "/nowhere"}, {"BlockId", "N1"},        {"MessageId", messageId},
                       {"IsProcessed", true},      {"IsZipped", false}};
}

using ecs_test::findQuickItem;

// The file is closed when the object goes out of scope, so the bytes are on disk before the model
// reads them. Old content is cut off first; a longer earlier list would otherwise leave its tail.
void writeList(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
}

} // namespace

// ---------------------------------------------------------------------------------------
// The lists and their files

TEST_F(RouteTransferModelTest, ListFileRulesAndAPythonReadingOfTheSavedFile)
{
    const QString path = model()->dataFolder() + "/sentRoutes.json";
    EXPECT_EQ(model()->dataFolder(), app->root.path() + "/routes_plugin");
    QJsonObject noZipped = recordObject("noZipped", 0);
    noZipped.remove("IsZipped");
    // Two of these five records survive the reading. Statuses 6 and -2 are out of range and the
    // record without IsZipped is incomplete, while 0 and 5 are kept. The first MessageId rounds to
    // 2^64 as a double, one more than 64 bits hold, and the reader must give UINT64_MAX for it.
    // Its time, 4102444800, is beyond the 32-bit limit of 2147483647.
    QJsonArray array{recordObject("newest", 0, 18446744073709551615.0, 4102444800.0), recordObject("six", 6),
                     recordObject("minusTwo", -2), noZipped, recordObject("oldest", 5, 42, 1)};
    // Read up to the first NUL byte.
    writeList(path, QJsonDocument(array).toJson() + QByteArray("\0garbage", 8));
    // The bytes appended after the array begin with a NUL, kept by the explicit length of 8 (the
    // NUL and seven letters). Parsing them along with the array would make the whole list fail.
    ASSERT_TRUE(model()->readJson(false));
    ASSERT_EQ(model()->sentRoutes().size(), 2u);
    EXPECT_EQ(sent(0).routeName, L"newest");
    EXPECT_EQ(sent(0).messageId, UINT64_MAX);
    EXPECT_EQ(sent(0).timeSent, 4102444800);
    EXPECT_EQ(sent(1).routeName, L"oldest");
    EXPECT_EQ(sent(1).messageId, 42u);
    // Saved again by the model, so the script below reads the model's own output and not the input
    // written above.
    ASSERT_TRUE(model()->saveJson(false));

    QProcess python;
    // A reader independent of Qt checks the form of the file: an array, exactly the known keys,
    // whole numbers not written as 0.0, and an indent of 4 spaces for a record and 8 for its keys.
    // A failed assert ends the script before it prints "ok", and its trace on stderr goes into the
    // test's message.
    python.start("python3", {"-c", R"(
import json, sys
text = open(sys.argv[1]).read()
data = json.loads(text)
assert isinstance(data, list), "not an array"
keys = {"RouteName", "RouteVersion", "RouteChangedTime", "IsMonitored", "SenderSfi", "ReceiverSfi", "TimeSent",
        "TimeReceived", "TransferStatus", "PathToFile", "BlockId", "MessageId", "IsProcessed", "IsZipped"}
for record in data:
    assert set(record) == keys, sorted(set(record) ^ keys)
assert [r["RouteName"] for r in data] == ["newest", "oldest"]
assert float(data[0]["MessageId"]) == float(2**64), data[0]["MessageId"]
assert data[0]["TimeSent"] == 4102444800
assert isinstance(data[0]["TransferStatus"], int) and isinstance(data[0]["RouteVersion"], int)
assert "\n    {" in text and "\n        \"RouteName\"" in text, "not indented"
print("ok")
)",
                           path});
    // False after 20 seconds, or if python3 could not be started.
    ASSERT_TRUE(python.waitForFinished(20000));
    EXPECT_EQ(python.readAllStandardOutput().trimmed(), "ok") << python.readAllStandardError().toStdString();

    // And back: the marker and the time after 2038 survive the round trip.
    ASSERT_TRUE(model()->readJson(false));
    ASSERT_EQ(model()->sentRoutes().size(), 2u);
    EXPECT_EQ(sent(0).messageId, UINT64_MAX);
    EXPECT_EQ(sent(0).timeSent, 4102444800);
}

TEST_F(RouteTransferModelTest, WithoutADataFolderNothingIsWrittenAtTheRoot)
{
    // A model made outside the application has no data folder. Joining an empty folder with the
    // file name would give "/sentRoutes.json", so saving and reading must both refuse and return
    // false.
    RouteTransferModel standalone;
    EXPECT_FALSE(standalone.saveJson(false));
    EXPECT_FALSE(standalone.readJson(true));
    EXPECT_TRUE(logged("no data folder"));
    EXPECT_FALSE(QFileInfo::exists("/sentRoutes.json"));
}

TEST_F(RouteTransferModelTest, UnreadableListIsKeptAsBadBeforeTheNextSave)
{
    const QString path = model()->dataFolder() + "/receivedRoutes.json";
    // A ".bad" file left from an earlier run would make the check below pass for the wrong reason.
    QFile::remove(path + ".bad");
    writeList(path, "[{\"RouteName\": ");
    // A damaged list is not a failed read: the call returns true with an empty list, and the file
    // is left as it is until something is saved.
    ASSERT_TRUE(model()->readJson(true));
    EXPECT_EQ(model()->rowCount(), 0);
    EXPECT_TRUE(logged("receivedRoutes.json"));
    // The save has to set the damaged bytes aside before it writes the new list, or they would be
    // lost; they are compared in full below.
    ASSERT_TRUE(model()->saveJson(true));
    QFile bad(path + ".bad");
    ASSERT_TRUE(bad.open(QIODevice::ReadOnly));
    EXPECT_EQ(bad.readAll(), "[{\"RouteName\": ");
    ASSERT_TRUE(model()->readJson(true));
    EXPECT_FALSE(logged("garbage"));
}

// A FIFO or a link in place of a list is never waited on nor followed: it goes aside at the
// next save, which writes the list as a file; a link's target keeps what it held.
TEST_F(RouteTransferModelTest, AnOddEntryInPlaceOfAListGoesAsideAtTheNextSave)
{
    const QString path = model()->dataFolder() + "/receivedRoutes.json";
    const QString outside = model()->dataFolder() + "/../outside-list.json";
    writeList(outside, "[]");
    for (const bool fifo : {true, false}) {
        SCOPED_TRACE(fifo ? "a FIFO" : "a symlink");
        // Both places must be free in each round: mkfifo and symlink fail when the name is taken,
        // and an old ".bad" would hide a missing one.
        QFile::remove(path);
        QFile::remove(path + ".bad");
        const QByteArray name = QFile::encodeName(path);
        ASSERT_EQ(fifo ? ::mkfifo(name.constData(), 0644) : ::symlink(QFile::encodeName(outside).constData(), name.constData()), 0);
        // Opening a FIFO for reading blocks until a writer comes, so a model that simply opened
        // the path would hang here instead of failing.
        ASSERT_TRUE(model()->readJson(true));
        EXPECT_EQ(model()->rowCount(), 0);
        EXPECT_TRUE(logged("is in its place"));
        ASSERT_TRUE(model()->saveJson(true));
        EXPECT_TRUE(QFileInfo(path).isFile());
        EXPECT_FALSE(QFileInfo(path).isSymLink());
        // exists() follows a link and would say no for one whose target is gone, so the link
        // itself is asked for as well.
        EXPECT_TRUE(QFileInfo(path + ".bad").exists() || QFileInfo(path + ".bad").isSymLink());
    }
    // Had the save written through the link, the new list would be in this file. An empty list may
    // look much the same when parsed, so the exact bytes are compared.
    QFile target(outside);
    ASSERT_TRUE(target.open(QIODevice::ReadOnly));
    EXPECT_EQ(target.readAll(), "[]");
    QFile::remove(outside);
    QFile::remove(path + ".bad");
}

TEST_F(RouteTransferModelTest, ColumnsPagesWaitingAndRemoval)
{
    const QString path = model()->dataFolder() + "/receivedRoutes.json";
    QJsonArray five;
    // Row 2 alone has status 0, a route waiting for a decision; the others have -1. Row 4 is then
    // replaced by a record whose change time is 0, which is shown as "N/D".
    for (int i = 0; i < 5; ++i) {
        five.append(recordObject(QString("r%1").arg(i), i == 2 ? 0 : -1));
    }
    QJsonObject unknownTime = recordObject("Kiel_Oslo", 1);
    unknownTime["RouteChangedTime"] = 0;
    five[4] = unknownTime;
    writeList(path, QJsonDocument(five).toJson());
    ASSERT_TRUE(model()->readJson(true));
    model()->checkForWaitingRoutes();
    EXPECT_TRUE(model()->isWaitingReceivedRoute());
    EXPECT_EQ(model()->columnCount(), 7);
    EXPECT_EQ(model()->data(model()->index(4, 0), TransferRoles::RouteTimeChangedRole).toString(), "N/D");
    // What data() returns depends on the row and the role, and the column makes no difference. The
    // loop needs the roles from RouteNameRole to IsMonitoredRole to be consecutive numbers.
    for (int role = TransferRoles::RouteNameRole; role <= TransferRoles::IsMonitoredRole; ++role) {
        EXPECT_EQ(model()->data(model()->index(1, 5), role), model()->data(model()->index(1, 0), role));
    }
    // Five rows end at index 4, so row 5 yields an empty value and no access past the list.
    EXPECT_FALSE(model()->data(model()->index(5, 0), TransferRoles::RouteNameRole).isValid());

    // Setting the page that is already showing must do nothing: a reset would make the views drop
    // their selection and position.
    QSignalSpy resets(model(), &QAbstractItemModel::modelReset);
    QSignalSpy pages(model(), &RouteTransferModel::isReceivedPageChanged);
    model()->setIsReceivedPage(true);
    EXPECT_EQ(resets.count(), 0);
    EXPECT_EQ(pages.count(), 0);

    // The first index past the end. The call is logged and leaves the five rows as they were.
    model()->removeRoute(5);
    EXPECT_TRUE(logged("bad index"));
    EXPECT_EQ(model()->rowCount(), 5);

    QSignalSpy waiting(model(), &RouteTransferModel::isWaitingReceivedRouteChanged);
    // This was the waiting route, so the flag falls with it and its change is signalled once.
    model()->removeRoute(2);
    EXPECT_EQ(model()->rowCount(), 4);
    EXPECT_FALSE(model()->isWaitingReceivedRoute());
    EXPECT_EQ(waiting.count(), 1);

    // The sent page: 8 columns; the per-row queries still answer for the received list.
    model()->setIsReceivedPage(false);
    EXPECT_EQ(resets.count(), 1);
    EXPECT_EQ(model()->columnCount(), 8);
    // With version 3 set, name, version and change time all equal those of the seeded Kiel_Oslo,
    // and the query gives its id. The default version 2 would not match. Row 1 does not exist and
    // gives an empty string.
    QJsonObject stored = recordObject("Kiel_Oslo", 0);
    stored["RouteVersion"] = 3;
    writeList(path, QJsonDocument(QJsonArray{stored}).toJson());
    ASSERT_TRUE(model()->readJson(true));
    EXPECT_EQ(model()->isRouteExistInSystem(0), "1001");
    EXPECT_EQ(model()->isRouteExistInSystem(1), "");
}

// ---------------------------------------------------------------------------------------
// Sending

TEST_F(RouteTransferModelTest, EmptyStationListWritesTheFileOnly)
{
    // Both files may be left from earlier tests; they are removed so that their presence
    // afterwards proves this call wrote them.
    QFile::remove(sentPath("Kiel_Oslo"));
    QFile::remove(model()->dataFolder() + "/sentRoutes.json");
    const size_t writes = sensors->writes().size();
    model()->sendRouteToReceivers(routeRow("Kiel_Oslo"), {}, false);
    EXPECT_TRUE(QFileInfo::exists(sentPath("Kiel_Oslo")));
    EXPECT_EQ(sensors->writes().size(), writes);
    EXPECT_TRUE(model()->sentRoutes().empty());
    EXPECT_TRUE(QFileInfo::exists(model()->dataFolder() + "/sentRoutes.json"));
}

TEST_F(RouteTransferModelTest, TwoStationsOneFileDeletedAfterTheLastAnnouncement)
{
    sensors->addPeer("EI0002", Peer::Silent);
    sensors->addPeer("EI0003", Peer::Silent);
    sensors->setWriteOutcome(Outcome::Never);
    const size_t first = sensors->writes().size();
    model()->sendRouteToReceivers(routeRow("Kiel_Oslo"), {"EI0002", "EI0003"}, false);
    const auto writes = sensors->writes();
    // One write per station, both naming the same file, so the file has to outlive the first
    // transfer.
    ASSERT_EQ(writes.size(), first + 2);
    EXPECT_EQ(writes[first].payload, sentPath("Kiel_Oslo").toStdString());
    EXPECT_EQ(writes[first + 1].payload, writes[first].payload);
    EXPECT_EQ(std::any_cast<std::string>(writes[first].options.at(velmora::sensors::MimeType)), "application/xml");
    EXPECT_EQ(std::any_cast<std::vector<std::string>>(writes[first].options.at(velmora::sensors::Header)),
              std::vector<std::string>{"RTZ/1.0\r\n"});
    ASSERT_EQ(model()->sentRoutes().size(), 2u);
    // The stations are handled in the order given and each new record goes on top: EI0003 is row 0
    // and EI0002 is row 1.
    EXPECT_EQ(sent(0).receiverSfi, "EI0003");
    EXPECT_EQ(sent(0).transferStatus, 0);
    EXPECT_EQ(sent(0).timeSent, kTransferStart);
    EXPECT_TRUE(logged("SEND ROUTE: Kiel_Oslo TO SFI: EI0003"));

    // A report finds its record by the message number of the write. Property 10 carries the block
    // the file went out as, and the announcement refers to it: 31 becomes "N1f".
    velmora::sensors::SensorWriteStatus report;
    report.success = true;
    report.messageNumber = writes[first].messageNumber;
    report.properties[10] = uint32_t(31);
    model()->updateSendRouteStatus(report);
    // The first report belongs to row 1. UINT64_MAX replaces the message number as the mark of a
    // finished write, so a later report with the same number cannot find this record again.
    EXPECT_TRUE(sent(1).isProcessed);
    EXPECT_EQ(sent(1).messageId, UINT64_MAX);
    // The file has to stay, since the write to EI0003 is not yet reported and still needs it.
    EXPECT_TRUE(QFileInfo::exists(sentPath("Kiel_Oslo")));
    const auto announcement = sensors->writes().back();
    EXPECT_FALSE(announcement.isFile);
    EXPECT_EQ(std::any_cast<std::string>(announcement.options.at(velmora::sensors::FileReference)), "N1f");
    report.messageNumber = writes[first + 1].messageNumber;
    model()->updateSendRouteStatus(report);
    // With the second report no record waits for the file any more, and it is deleted.
    EXPECT_FALSE(QFileInfo::exists(sentPath("Kiel_Oslo")));
    // Fields in order: talker, name, version, waypoint, status and the two answer characters,
    // which are empty in an announcement. Sentences of earlier tests are in the text too, hence
    // the lower bound on the size and the look at the last one.
    const auto fields = ecs_test::checkRrtSentences(join(sentences()));
    ASSERT_GE(fields.size(), 2u);
    EXPECT_EQ(fields.back(), (std::vector<std::string>{"EI", "Kiel_Oslo", "3", "", "A", "", ""}));
}

TEST_F(RouteTransferModelTest, AnswersAndTheReplyTimeOut)
{
    sensors->addPeer("EI0002", Peer::Silent);
    // A failed write leaves the record at status 0 and unprocessed, so it ends through the same
    // time-out as a station that does not answer.
    sensors->setWriteOutcome(Outcome::Failure);
    model()->sendRouteToReceivers(routeRow("Bergen_Hull"), {"EI0002"}, true);
    settle();
    ASSERT_EQ(model()->sentRoutes().size(), 1u);
    EXPECT_EQ(sent().transferStatus, 0);
    EXPECT_FALSE(sent().isProcessed);
    // The limit is passed only after more than 15 seconds: at 15 the status is still 0, at 16 it
    // becomes 5.
    clockSecs = kTransferStart + 15;
    model()->checkForRepliesTimeout();
    EXPECT_EQ(sent().transferStatus, 0);
    clockSecs = kTransferStart + 16;
    // sendEvent delivers the event at once, so this covers the path from the model's timer to the
    // check without waiting for a real tick.
    QTimerEvent tick(0);
    QCoreApplication::sendEvent(model(), &tick);
    EXPECT_EQ(sent().transferStatus, 5);

    // Answers set the newer record of the same route to the same station; 'E' wins.
    clockSecs = kTransferStart + 100;
    // The same route to the same station again: the new record is row 0, and the timed-out one
    // moves to row 1.
    model()->sendRouteToReceivers(routeRow("Bergen_Hull"), {"EI0002"}, true);
    settle();
    ASSERT_EQ(model()->sentRoutes().size(), 2u);
    // A record that timed out still takes a later answer.
    clockSecs = kTransferStart + 200;
    model()->checkForRepliesTimeout();
    EXPECT_EQ(sent(0).transferStatus, 5);
    ASSERT_TRUE(sensors->peerSendRrt("EI0002", rrt("Bergen_Hull", 7, 'A', 'A')));
    settle();
    EXPECT_EQ(sent(0).transferStatus, 1);
    // The intended character sets the status: 'P' 0, 'A' 1, 'V' 2, 'N' 3. A second status 'E'
    // gives 4 whatever the first says. The closing 'A' shows that 4 can still be replaced and
    // leaves the record at 1 for the check of an unknown character.
    const struct {
        char intended;
        char second;
        int status;
    } cases[] = {{'P', 'A', 0}, {'A', 'A', 1}, {'V', 'A', 2}, {'N', 'A', 3}, {'A', 'E', 4}, {'A', 'A', 1}};
    for (const auto& answer : cases) {
        ASSERT_TRUE(sensors->peerSendRrt("EI0002", rrt("Bergen_Hull", 7, answer.intended, answer.second)));
        settle();
        EXPECT_EQ(sent(0).transferStatus, answer.status) << answer.intended << answer.second;
        // The older record keeps its 5 throughout, which shows that an answer goes to the newest
        // match and to no other.
        EXPECT_EQ(sent(1).transferStatus, 5);
    }
    // An unknown status leaves the record, and the list is still saved.
    QFile::remove(model()->dataFolder() + "/sentRoutes.json");
    ASSERT_TRUE(sensors->peerSendRrt("EI0002", rrt("Bergen_Hull", 7, 'X', 'A')));
    settle();
    EXPECT_EQ(sent(0).transferStatus, 1);
    EXPECT_TRUE(QFileInfo::exists(model()->dataFolder() + "/sentRoutes.json"));
    // A route the station never got, or another station.
    ASSERT_TRUE(sensors->peerSendRrt("EI0009", rrt("Bergen_Hull", 7, 'A', 'A')));
    settle();
    EXPECT_TRUE(logged("failed to find sent route with given sfi and route name"));
}

TEST_F(RouteTransferModelTest, ActiveRouteIsAnnouncedMonitoredWithItsWaypoint)
{
    // Kept in order to be put back: the scripted client lives on this test's stack and must not
    // stay installed after it returns.
    auto* installed = App::GetInstance()->voyageProcessorClient();
    ecs_test::ScriptedVoyageProcessorClient voyage;
    // The active route equals the seeded one in id, name, version and change time, so the model
    // can recognise the route it sends as the one being sailed.
    voyage.route = std::make_shared<Route>(exchangeRoute(L"1001", L"Kiel_Oslo", 3, 1765000000));
    voyage.parameters->activeIndex = 4;
    App::GetInstance()->setVoyageProcessorClient(&voyage);
    sensors->addPeer("EI0002", Peer::Accepted);
    model()->sendRouteToReceivers(routeRow("Kiel_Oslo"), {"EI0002"}, false);
    settle();
    // Without an active route the same send must announce 'A' and an empty waypoint, where the
    // first had 'M' and waypoint 4.
    voyage.route.reset();
    model()->sendRouteToReceivers(routeRow("Kiel_Oslo"), {"EI0002"}, false);
    settle();
    // Put back before the ASSERT below, which could otherwise leave the test with the local client
    // still installed.
    App::GetInstance()->setVoyageProcessorClient(installed);
    const auto fields = ecs_test::checkRrtSentences(join(sensors->peerSentences("EI0002")));
    ASSERT_EQ(fields.size(), 2u);
    EXPECT_EQ(fields[0], (std::vector<std::string>{"EI", "Kiel_Oslo", "3", "4", "M", "", ""}));
    EXPECT_EQ(fields[1], (std::vector<std::string>{"EI", "Kiel_Oslo", "3", "", "A", "", ""}));
    // The peer answered 'P' then 'A' to both.
    EXPECT_EQ(sent(0).transferStatus, 1);
    EXPECT_EQ(sent(1).transferStatus, 1);
}

TEST_F(RouteTransferModelTest, NameRuleHoldsInTheModelToo)
{
    ASSERT_TRUE(App::GetInstance()->GetRoutes()->addRoute(std::make_shared<Route>(exchangeRoute(L"1003b", L"a-b", 1, 1))));
    // The table learns of an added route later than the call returns, so the row has to be waited
    // for before it can be sent.
    ASSERT_TRUE(ecs_test::waitUntil([] { return routeRow("a-b") >= 0; }));
    const size_t writes = sensors->writes().size();
    // The hyphen is not allowed in a sent name. The model has to refuse before anything is done:
    // no file, no write and no record.
    model()->sendRouteToReceivers(routeRow("a-b"), {"EI0002"}, false);
    EXPECT_EQ(sensors->writes().size(), writes);
    EXPECT_TRUE(model()->sentRoutes().empty());
    EXPECT_FALSE(QFileInfo::exists(sentPath("a-b")));
    // The table is shared by the suite, so the route is taken out again.
    App::GetInstance()->GetRoutes()->deleteRoute("1003b");
}

// A name that leaves no room in one RRT sentence: nothing cut, nothing written.
TEST_F(RouteTransferModelTest, RrtThatDoesNotFitIsNeverWritten)
{
    // 64 letters are one too many for an announcement, even with a one-digit version and empty
    // answer fields. The 63 letters used below fit, but the two characters of an answer push them
    // over the limit.
    const std::wstring longName(64, L'L');
    ASSERT_TRUE(App::GetInstance()->GetRoutes()->addRoute(std::make_shared<Route>(exchangeRoute(L"1005", longName, 3, 1))));
    ASSERT_TRUE(ecs_test::waitUntil([&longName] { return routeRow(QString::fromStdWString(longName)) >= 0; }));
    sensors->addPeer("EI0002", Peer::Silent);
    const size_t before = sentences("EI0002").size();
    model()->sendRouteToReceivers(routeRow(QString::fromStdWString(longName)), {"EI0002"}, false);
    settle();
    // The file transfer itself was made, so there is a record. It stays unprocessed because its
    // announcement could not be built, and no shortened sentence goes out in its place.
    ASSERT_EQ(model()->sentRoutes().size(), 1u);
    EXPECT_TRUE(logged("Failed to create RRT"));
    EXPECT_FALSE(sent().isProcessed);
    EXPECT_EQ(sentences("EI0002").size(), before);
    App::GetInstance()->GetRoutes()->deleteRoute("1005");

    // Received under a name that fits the announcement but not the answer with its two statuses.
    receive("EI0002", std::wstring(63, L'L'), 1, 1765000000);
    // The route is usable although its 'P' answer could not be sent: it was read and waits for a
    // decision.
    EXPECT_EQ(received().transferStatus, 0);
    EXPECT_TRUE(logged("sending error"));
    EXPECT_EQ(sentences("EI0002").size(), before);
    // A decision stands even when its answer does not fit: the call returns true and still no
    // sentence is written.
    EXPECT_TRUE(model()->rejectRoute(0));
    EXPECT_EQ(sentences("EI0002").size(), before);
}

// ---------------------------------------------------------------------------------------
// Receiving

TEST_F(RouteTransferModelTest, ReceivedFileRecordBlockAndMime)
{
    // The block id is lower-case hex without leading zeros: 255 gives "Nff", 4096 gives "N1000"
    // and 0 is valid as "N0". The file counts as zipped for "application/zip" and "zip"; similar
    // names such as "application/zipx" or "application/x-zip" do not count.
    const struct {
        uint32_t block;
        const char* mime;
        const char* blockId;
        bool zipped;
    } cases[] = {{31, "application/zip", "N1f", true},  {1, "application/xml", "N1", false},
                 {255, "zip", "Nff", true},             {0, "application/zipx", "N0", false},
                 {4096, "application/x-zip", "N1000", false}};
    for (const auto& c : cases) {
        auto file = std::make_shared<velmora::sensors::BinaryFileData>();
        file->filePath = "/delivered/x";
        // The keys are fixed numbers: 0 for the sender's SFI, 8 for the MIME type and 10 for the
        // block.
        file->properties = {{0, std::string("EI0002")}, {8, std::string(c.mime)}, {10, c.block}};
        model()->addNewReceivedRoute({file, {}});
        EXPECT_EQ(received().blockId, c.blockId);
        EXPECT_EQ(received().isZipped, c.zipped) << c.mime;
        // -1 is the state before the announcement: the file has arrived, but the route cannot be
        // decided on yet.
        EXPECT_EQ(received().transferStatus, -1);
        EXPECT_EQ(received().timeReceived, kTransferStart);
    }
    // Neither sender nor block is given, so no announcement could ever be matched to it. It is
    // logged and dropped, and the count stays at the five records above.
    auto noSender = std::make_shared<velmora::sensors::BinaryFileData>();
    noSender->properties = {{8, std::string("application/xml")}};
    model()->addNewReceivedRoute({noSender, {}});
    EXPECT_TRUE(logged("failed to read MEI properties"));
    EXPECT_EQ(model()->rowCount(), 5);
}

TEST_F(RouteTransferModelTest, AnnouncementMovesReadsAndAnswersPending)
{
    // Before its file: matches nothing.
    ASSERT_TRUE(sensors->peerSendRrt("EI0002", rrt("Narvik_Tromso", 2), "N7777"));
    settle();
    EXPECT_TRUE(logged("Failed to find received route with given block id and sfi"));

    // The reference "N1f" is the file of block 31.
    const QString copy = app->root.path() + "/delivered-31.rtz";
    // The model moves the file it is given into its spool, so it gets a copy. It is handed over
    // directly and not through a peer, which lets the test choose the block number.
    ASSERT_TRUE(QFile::copy(foreignFile(L"Block_31", 1, 1765000031), copy));
    auto file = std::make_shared<velmora::sensors::BinaryFileData>();
    file->filePath = copy.toStdString();
    file->properties = {{0, std::string("EI0004")}, {8, std::string("application/xml")}, {10, uint32_t(31)}};
    model()->addNewReceivedRoute({file, {}});
    ASSERT_TRUE(sensors->peerSendRrt("EI0004", rrt("Block_31", 1), "N1f"));
    settle();
    // The announcement carries no change time; 1765000031 can only come from the route file, which
    // is read when the announcement is matched.
    EXPECT_EQ(received().transferStatus, 0);
    EXPECT_EQ(received().changedTime, 1765000031);
    model()->removeAllRoutes();

    receive("EI0002", L"Narvik_Tromso", 2, 1765300000, {}, true);
    ASSERT_EQ(model()->rowCount(), 1);
    EXPECT_EQ(received().transferStatus, 0);
    EXPECT_TRUE(received().isProcessed);
    EXPECT_EQ(received().routeVersion, 2);
    EXPECT_EQ(received().changedTime, 1765300000);
    const QString target = QString::fromStdString(received().pathToFile);
    // The route lies in a directory named from the sender and the block id, under its announced
    // name. The ending follows the zipped flag of the delivered file.
    EXPECT_TRUE(target.startsWith(RouteTransferModel::receivedSpoolDirectory() + "/EI0002_N"));
    EXPECT_TRUE(target.endsWith("/Narvik_Tromso.rtzp"));
    EXPECT_TRUE(QFileInfo::exists(target));
    EXPECT_TRUE(model()->isWaitingReceivedRoute());
    const auto answers = ecs_test::checkRrtSentences(join(sentences("EI0002")));
    ASSERT_FALSE(answers.empty());
    // The answer repeats name and version, with second status 'A' and, in the last field, 'P' for
    // a route that is now waiting.
    EXPECT_EQ(answers.back(), (std::vector<std::string>{"EI", "Narvik_Tromso", "2", "", "A", "A", "P"}));

    // Again: the record is processed and is not found.
    app->logger->clear();
    // Copied out of the record first, since the list may change while the announcement is handled.
    // The log was cleared because the same message was already written at the start of this test.
    const std::string reference = received().blockId;
    ASSERT_TRUE(sensors->peerSendRrt("EI0002", rrt("Narvik_Tromso", 2), reference));
    settle();
    EXPECT_TRUE(logged("Failed to find received route with given block id and sfi"));
}

// A delivered file the reader refuses leaves nothing behind in the received spool: neither its
// copy nor the directory made for its announcement.
TEST_F(RouteTransferModelTest, AnUnreadableReceivedFileLeavesNothingInTheSpool)
{
    const QString spool = RouteTransferModel::receivedSpoolDirectory();
    // Made beforehand so that the listing has a directory to read. Hidden entries are listed too,
    // so a leftover temporary file would show in the comparison.
    QDir().mkpath(spool);
    const QStringList before = QDir(spool).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
    const QString broken = app->root.path() + "/broken-delivered.rtz";
    // Cut off in the middle of a tag, so the file arrives and is matched like any other and fails
    // only when it is read.
    writeList(broken, "<route>not the exchange format</rout");
    const uint32_t block = sensors->peerSendFile("EI0006", broken.toStdString(), "application/xml");
    ASSERT_NE(block, 0u);
    settle();
    char reference[16];
    std::snprintf(reference, sizeof reference, "N%x", block);
    ASSERT_TRUE(sensors->peerSendRrt("EI0006", rrt("Broken_Route", 1), reference));
    settle();
    ASSERT_TRUE(ecs_test::waitUntil([] { return logged("Failed to read rtz file"); }));
    // The record falls back to its state before the announcement: not waiting, not processed, and
    // so not open to a decision.
    EXPECT_EQ(received().transferStatus, -1);
    EXPECT_FALSE(received().isProcessed);
    EXPECT_EQ(QDir(spool).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden), before);
    EXPECT_FALSE(logged("failed to remove the unreadable route file"));
}

TEST_F(RouteTransferModelTest, NamesFromOutsideNeverLeaveTheSpool)
{
    // Names that climb out of the directory, hold a separator of either kind, or begin with a dot.
    // Each comes with a valid file, so the name alone is the reason for the refusal.
    for (const std::string& name : std::vector<std::string>{"../../etc/x", "a/b", ".x", "..", "back\\slash"}) {
        app->logger->clear();
        receive("EI0002", L"Plain_Route", 1, 1765000000, name);
        EXPECT_EQ(received().transferStatus, -1) << name;
        EXPECT_FALSE(received().isProcessed);
        // A refused name leaves the delivered file where it was, and the record still points to
        // it.
        EXPECT_TRUE(QFileInfo::exists(QString::fromStdString(received().pathToFile))) << name;
        EXPECT_TRUE(logged("not a safe file name")) << name;
    }
    // The length limit is inclusive: 64 characters pass and 65 do not.
    EXPECT_TRUE(RouteTransferModel::isSafeSpoolName(QString(64, 'l')));
    EXPECT_FALSE(RouteTransferModel::isSafeSpoolName(QString(65, 'l')));
    // Directories that could have appeared if "../../etc/x" had been joined to a spool path.
    EXPECT_FALSE(QFileInfo::exists(velmora::ecs::systemRoot() + "/opt/velmora/zephra/var/etc"));
    EXPECT_FALSE(QFileInfo::exists(velmora::ecs::systemRoot() + "/opt/velmora/zephra/var/spool/etc"));
    EXPECT_FALSE(model()->isWaitingReceivedRoute());
    // A list entry pointing outside the spool is not deleted on a decision.
    const QString victim = app->root.path() + "/victim.rtz";
    writeList(victim, "keep");
    QJsonObject forged = recordObject("Kiel_Oslo", 0);
    // The list file can be edited from outside, so a path read from it is not enough reason to
    // delete a file. The rejection itself still succeeds.
    forged["PathToFile"] = victim;
    writeList(model()->dataFolder() + "/receivedRoutes.json", QJsonDocument(QJsonArray{forged}).toJson());
    ASSERT_TRUE(model()->readJson(true));
    EXPECT_TRUE(model()->rejectRoute(0));
    EXPECT_TRUE(QFileInfo::exists(victim));
}

TEST_F(RouteTransferModelTest, TwoWaitingRoutesOfOneNameKeepTheirFiles)
{
    receive("EI0002", L"Same_Name", 1, 1765000000);
    receive("EI0003", L"Same_Name", 2, 1765000100);
    ASSERT_EQ(model()->rowCount(), 2);
    EXPECT_EQ(received(0).transferStatus, 0);
    EXPECT_EQ(received(1).transferStatus, 0);
    // Both files have the same name, so they can wait side by side only because each announcement
    // has a directory of its own.
    EXPECT_NE(received(0).pathToFile, received(1).pathToFile);
    EXPECT_TRUE(QFileInfo::exists(QString::fromStdString(received(0).pathToFile)));
    EXPECT_TRUE(QFileInfo::exists(QString::fromStdString(received(1).pathToFile)));
    EXPECT_EQ(received(0).routeVersion, 2);
    // The decision takes the announcement's directory with its file.
    const QString directory = QFileInfo(QString::fromStdString(received(1).pathToFile)).absolutePath();
    EXPECT_TRUE(model()->rejectRoute(1));
    EXPECT_FALSE(QFileInfo::exists(directory));
    EXPECT_TRUE(QFileInfo::exists(QString::fromStdString(received(0).pathToFile)));
    const auto answers = ecs_test::checkRrtSentences(join(sentences("EI0002")));
    // 'V' tells the sender of the rejection. Version 1 shows that the answer is about the older
    // route and not the one of the same name from EI0003.
    EXPECT_EQ(answers.back(), (std::vector<std::string>{"EI", "Same_Name", "1", "", "A", "A", "V"}));
}

// A station that restarted numbers its blocks anew: the same sender and block id come again
// while the earlier route still waits.
TEST_F(RouteTransferModelTest, RepeatedBlockIdOfOneSenderKeepsTheWaitingFile)
{
    for (int version : {1, 2}) {
        const QString copy = app->root.path() + QString("/delivered-again-%1.rtz").arg(version);
        // QFile::copy does not overwrite, so a copy left at this path would make the next line
        // fail.
        QFile::remove(copy);
        ASSERT_TRUE(QFile::copy(foreignFile(L"Again_Route", version, 1765000000 + version), copy));
        auto file = std::make_shared<velmora::sensors::BinaryFileData>();
        file->filePath = copy.toStdString();
        file->properties = {{0, std::string("EI0005")}, {8, std::string("application/xml")}, {10, uint32_t(77)}};
        model()->addNewReceivedRoute({file, {}});
        // "N4d" is block 77, 4 * 16 + 13. In the second round two records have this sender and
        // block; the first is already processed and is skipped, so the announcement goes to the
        // new one.
        ASSERT_TRUE(sensors->peerSendRrt("EI0005", rrt("Again_Route", version), "N4d"));
        settle();
    }
    ASSERT_EQ(model()->rowCount(), 2);
    EXPECT_EQ(received(0).transferStatus, 0);
    EXPECT_EQ(received(1).transferStatus, 0);
    EXPECT_EQ(received(0).routeVersion, 2);
    EXPECT_EQ(received(1).routeVersion, 1);
    // Sender and block are equal here, so they cannot be the whole name of the directory, or the
    // second file would replace the first.
    EXPECT_NE(received(0).pathToFile, received(1).pathToFile);
    EXPECT_TRUE(QFileInfo::exists(QString::fromStdString(received(1).pathToFile)));
    // Something else in an announcement's directory does not fail the decision.
    const QString directory = QFileInfo(QString::fromStdString(received(0).pathToFile)).absolutePath();
    // A directory that is not empty cannot be removed. The route's own file must still go, and the
    // decision must count as done without an error in the log.
    writeList(directory + "/stray", "x");
    EXPECT_TRUE(model()->rejectRoute(0));
    EXPECT_EQ(received(0).transferStatus, 2);
    EXPECT_FALSE(QFileInfo::exists(directory + "/Again_Route.rtz"));
    EXPECT_FALSE(logged("failed to remove route"));
    EXPECT_TRUE(model()->rejectRoute(1));
}

// ---------------------------------------------------------------------------------------
// Decisions

TEST_F(RouteTransferModelTest, AcceptModes)
{
    EXPECT_FALSE(model()->acceptRoute(0));
    EXPECT_TRUE(logged("bad index"));

    // Accepted under its own name: the same name, version and change time in the table.
    receive("EI0002", L"Oslo_Kiel", 4, 1765123456);
    ASSERT_TRUE(model()->isRouteExistInSystem(0).isEmpty());
    // Mode 0 imports a route that is new, so giving it the id of a stored one contradicts itself.
    // The call is refused before anything changes, and the route can still be decided on.
    EXPECT_FALSE(model()->acceptRoute(0, "1001", 0));
    EXPECT_TRUE(logged("bad function usage"));
    EXPECT_EQ(received().transferStatus, 0);
    const QString file = QString::fromStdString(received().pathToFile);
    QSignalSpy infos(model(), &RouteTransferModel::showInfo);
    EXPECT_TRUE(model()->acceptRoute(0));
    EXPECT_EQ(received().transferStatus, 1);
    // value() on a list gives an empty value when the index is missing, so a signal that did not
    // come fails the comparison instead of crashing the test.
    EXPECT_EQ(infos.value(0).value(0).toString(), "Import successful");
    EXPECT_FALSE(QFileInfo::exists(file));
    EXPECT_FALSE(model()->isWaitingReceivedRoute());
    ASSERT_TRUE(ecs_test::waitUntil([] { return routeRow("Oslo_Kiel") >= 0; }));
    EXPECT_EQ(listModel()->checkIfRouteExist("Oslo_Kiel", 4, 1765123456).isEmpty(), false);
    // The last field of the sentence is the intended status: 'A' after an accepted route.
    EXPECT_EQ(ecs_test::checkRrtSentences(join(sentences("EI0002"))).back()[6], "A");

    // The same route again: saved under a new name, the stored one untouched.
    receive("EI0002", L"Oslo_Kiel", 4, 1765123456);
    const QString existing = model()->isRouteExistInSystem(0);
    ASSERT_FALSE(existing.isEmpty());
    // Mode 2 keeps both routes, the received one as "Oslo_Kiel_copy". The stored one is still
    // found under its old id.
    EXPECT_TRUE(model()->acceptRoute(0, existing, 2));
    ASSERT_TRUE(ecs_test::waitUntil([] { return routeRow("Oslo_Kiel_copy") >= 0; }));
    EXPECT_EQ(model()->isRouteExistInSystem(0), existing);

    // Overwrite whose import fails: the stored route stays; 3, 'N', "Import failure", true.
    receive("EI0002", L"Oslo_Kiel", 4, 1765123456);
    // The import is made to fail once to show that an overwrite must not give up the stored route
    // before the new one is in.
    db->failNext(platform::RoutesDbOperation::ImportRouteFile);
    infos.clear();
    EXPECT_TRUE(model()->acceptRoute(0, existing, 1));
    EXPECT_EQ(received().transferStatus, 3);
    EXPECT_EQ(infos.value(0).value(0).toString(), "Import failure");
    EXPECT_EQ(ecs_test::checkRrtSentences(join(sentences("EI0002"))).back()[6], "N");
    // Gives a deletion time to reach the table, so the check after it would see the loss of the
    // stored route.
    settle();
    EXPECT_EQ(listModel()->checkIfRouteExist("Oslo_Kiel", 4, 1765123456), existing);

    // Overwrite that succeeds: the new route replaces the stored one.
    receive("EI0002", L"Oslo_Kiel", 4, 1765123456);
    EXPECT_TRUE(model()->acceptRoute(0, existing, 1));
    // The table passes through states without the route or still with the old one. Waiting for an
    // id that is present and different skips both.
    ASSERT_TRUE(ecs_test::waitUntil([&existing] {
        const QString now = listModel()->checkIfRouteExist("Oslo_Kiel", 4, 1765123456);
        return !now.isEmpty() && now != existing;
    }));
}

TEST_F(RouteTransferModelTest, RowInsertionsComeFromTheDispatcherOnTheGuiThread)
{
    QSignalSpy inserted(model(), &QAbstractItemModel::rowsInserted);
    QThread* guiThread = QThread::currentThread();
    bool onGuiThread = true;
    // The connection ends with the test: later tests insert rows too.
    QObject watch;
    // A direct connection runs the function in the thread that emits the signal, which is what is
    // being checked. With a queued one it would run in the thread of "watch", the GUI thread, and
    // the check would hold in any case.
    QObject::connect(model(), &QAbstractItemModel::rowsInserted, &watch,
                     [&] { onGuiThread = onGuiThread && QThread::currentThread() == guiThread; }, Qt::DirectConnection);
    receive("EI0002", L"Thread_Route", 1, 1765000000);
    // The file adds the row, and the announcement that follows changes that row without adding
    // another.
    EXPECT_EQ(inserted.count(), 1);
    EXPECT_TRUE(onGuiThread);
}

// Handlers re-posted from the dispatcher's thread to a model that is gone before their turn
// are dropped, not run on the freed model.
TEST_F(RouteTransferModelTest, HandlersPendingForADestroyedModelAreDropped)
{
    // Made on the GUI thread, so calls from another thread have to be posted to this one.
    auto* doomed = new RouteTransferModel;
    QSignalSpy destroyed(doomed, &QObject::destroyed);
    auto file = std::make_shared<velmora::sensors::BinaryFileData>();
    file->filePath = "/delivered/late";
    file->properties = {{0, std::string("EI0042")}, {8, std::string("application/xml")}, {10, uint32_t(1)}};
    auto rrt = std::make_shared<velmora::sensors::RouteSentenceRRT>();
    rrt->routeName = "Late";
    rrt->routeVersion = "1";
    rrt->properties[0] = std::string("EI0042");
    velmora::sensors::SensorDataEvent datum;
    datum.dataType = 22;
    datum.data = rrt;
    // The two calls come from a foreign thread and leave their handlers in the GUI thread's queue.
    // After join() both are queued for certain, and none has run, since no events are processed
    // until after the delete.
    std::thread dispatcher([&] {
        doomed->addNewReceivedRoute({file, {}});
        doomed->readRrtSentention(datum);
    });
    dispatcher.join();
    EXPECT_TRUE(doomed->receivedRoutes().empty());
    // Deleted while both handlers are pending; the processEvents() below is the first chance they
    // get. Had they run, their log lines would name EI0042, a station that no other test uses.
    delete doomed;
    ASSERT_EQ(destroyed.count(), 1);
    QCoreApplication::processEvents();
    EXPECT_FALSE(logged("GET ROUTE  FROM SFI EI0042"));
    EXPECT_FALSE(logged("GET RRT WITH ANSWER ABOUT Late FROM SFI EI0042"));
}

// The write reports (event 18) and the answers (type 22) reach the sent list on the GUI thread.
TEST_F(RouteTransferModelTest, WriteReportsAndAnswersComeOnTheGuiThread)
{
    // The sent page is shown because the changes watched below are those of the sent list.
    model()->setIsReceivedPage(false);
    QThread* guiThread = QThread::currentThread();
    int changes = 0;
    bool onGuiThread = true;
    // The connection ends with the test: later tests change rows too.
    QObject watch;
    // Direct again, so that the function sees the emitting thread and not the one a queued call
    // would be moved to.
    QObject::connect(model(), &QAbstractItemModel::dataChanged, &watch,
                     [&] {
                         ++changes;
                         onGuiThread = onGuiThread && QThread::currentThread() == guiThread;
                     },
                     Qt::DirectConnection);
    sensors->addPeer("EI0002", Peer::Accepted);
    model()->sendRouteToReceivers(routeRow("Kiel_Oslo"), {"EI0002"}, false);
    settle();
    ASSERT_EQ(model()->sentRoutes().size(), 1u);
    EXPECT_TRUE(sent().isProcessed);
    EXPECT_EQ(sent().transferStatus, 1);
    // At least three changes: the write report, then the peer's 'P' and its 'A'.
    EXPECT_GE(changes, 3);
    EXPECT_TRUE(onGuiThread);
    model()->setIsReceivedPage(true);
}

// ---------------------------------------------------------------------------------------
// The pages

namespace {

QQuickWindow* window() { return App::GetInstance()->GetGui()->getQuickWindow(0); }
// Looked up anew on each use, since QML can create and destroy items as pages change. The result
// can be null while a page is not there.
QQuickItem* item(const QString& name) { return findQuickItem(window()->contentItem(), name); }
bool shown(QQuickItem* it) { return ecs_test::shownOnPage(it); }
void click(const QString& name)
{
    ASSERT_TRUE(ecs_test::clickWhenClickable(window(), [&] { return item(name); })) << name.toStdString();
}
// Clicks up to five times and waits up to 5 seconds after each, so a click without effect is
// repeated. The condition should describe the state after one click. A failure inside click() is
// recorded but does not end the loop.
bool clickUntil(const QString& name, const std::function<bool()>& condition)
{
    for (int attempt = 0; attempt < 5; ++attempt) {
        click(name);
        if (ecs_test::waitUntil(condition, 5000)) {
            return true;
        }
    }
    return false;
}
void screenshot(const char* name) { ecs_test::saveScreenshot(window(), name); }
// Gives an empty string while the item is missing, so it can be polled in a wait condition.
QString textOf(const QString& name) { return item(name) ? item(name)->property("text").toString() : QString(); }

} // namespace

TEST_F(RouteTransferModelTest, TablePageSendsAndTheExchangePageDecides)
{
    // Installed before the first page opens, so the check at the end covers the warnings of all
    // the steps.
    ecs_test::QmlWarnings::install();
    QQmlContext* context = App::GetInstance()->GetGui()->engine()->rootContext();
    // Lives on this test's stack and is only lent to the QML context, so the property is set back
    // to null before the test ends.
    ecs_test::FakeDeviceNodeSettings nodes({"Bridge port;EI0002", "Chart room;EI0003"});
    context->setContextProperty("DeviceNodeSettingsModel", &nodes);
    // Only QML turns the exchange on.
    QQmlExpression enable(context, nullptr, "RoutesListModel.isRoute450TransferLogicEnabled = true");
    enable.evaluate();
    ASSERT_FALSE(enable.hasError()) << enable.error().toString().toStdString();
    ASSERT_TRUE(listModel()->getIsRoute450TransferLogicEnabled());
    sensors->addPeer("EI0002", Peer::Accepted);
    sensors->addPeer("EI0003", Peer::Rejected);

    QQuickItem* basement = item("basement");
    ASSERT_NE(basement, nullptr);
    // A function defined in QML is called by name and takes its arguments as QVariant, hence the
    // wrapping of both.
    QMetaObject::invokeMethod(basement, "showBasementWidget", Q_ARG(QVariant, QString("Routes")), Q_ARG(QVariant, true));
    ASSERT_TRUE(ecs_test::waitUntil([] { return shown(item("exchangeButton")); }));
    EXPECT_FALSE(item("exchangeButton")->property("blinking").toBool());

    // A route from another station: the exchange button blinks.
    receive("EI0002", L"Tromso_Bodo", 5, 1765222222);
    ASSERT_TRUE(ecs_test::waitUntil([] { return item("exchangeButton")->property("blinking").toBool(); }));
    // The button may be in either phase of its blinking, so the test waits for a change from the
    // state seen and not for a given one.
    const bool lit = item("exchangeButton")->property("highlighted").toBool();
    EXPECT_TRUE(ecs_test::waitUntil([lit] { return item("exchangeButton")->property("highlighted").toBool() != lit; }));

    // Send Kiel_Oslo to both stations, one chosen from the list and then all.
    const int row = routeRow("Kiel_Oslo");
    // The item is named after the route's id, while the page keeps a row number. Comparing with
    // the row looked up above ties the two together.
    ASSERT_TRUE(clickUntil("routeRow_1001", [row] { return item("routesTablePage")->property("selectedRow").toInt() == row; }));
    ASSERT_TRUE(clickUntil("sendToStationsButton", [] { return shown(item("receiversListDialog")); }));
    EXPECT_EQ(item("receiversListDialog")->property("title").toString(), "Select recipients:");
    QQuickItem* dialog = item("receiversListDialog");
    EXPECT_FALSE(findQuickItem(dialog, "applyButton")->isEnabled());
    // Return with no station chosen: the route file is written, nothing is sent.
    QFile::remove(sentPath("Kiel_Oslo"));
    const size_t writes = sensors->writes().size();
    // The key event goes to the item with focus, so the dialog needs it before Return is pressed.
    dialog->forceActiveFocus();
    QTest::keyClick(window(), Qt::Key_Return);
    ASSERT_TRUE(ecs_test::waitUntil([dialog] { return !shown(dialog); }));
    EXPECT_TRUE(QFileInfo::exists(sentPath("Kiel_Oslo")));
    EXPECT_EQ(sensors->writes().size(), writes);
    EXPECT_TRUE(model()->sentRoutes().empty());
    ASSERT_TRUE(clickUntil("sendToStationsButton", [] { return shown(item("receiversListDialog")); }));
    // Receivers are numbered from 0, so this is the second entry, "Chart room;EI0003", whose peer
    // rejects. The check of receiverSfi below confirms it.
    click("receiver_1");
    EXPECT_TRUE(findQuickItem(dialog, "applyButton")->isEnabled());
    screenshot("route-exchange-recipients");
    QMetaObject::invokeMethod(dialog, "sendChosen");
    settle();
    ASSERT_EQ(model()->sentRoutes().size(), 1u);
    EXPECT_EQ(sent().receiverSfi, "EI0003");
    // The peer's rejection has already come back by the time settle() returns.
    EXPECT_EQ(sent().transferStatus, 2);
    EXPECT_FALSE(shown(dialog));

    // The received page: "Waiting", then received into the table.
    ASSERT_TRUE(clickUntil("exchangeButton", [] { return shown(item("routesTransferPage")); }));
    EXPECT_EQ(textOf("transferTitle"), "Routes exchange");
    // Status 0 is shown as "Waiting". The receive button stays disabled until a row is selected,
    // even if there is just one.
    ASSERT_TRUE(ecs_test::waitUntil([] { return textOf("transferStatus") == "Waiting"; }));
    EXPECT_FALSE(item("receiveRouteButton")->isEnabled());
    ASSERT_TRUE(clickUntil("transferRow_0", [] { return item("receiveRouteButton")->isEnabled(); }));
    screenshot("route-exchange-received");
    ASSERT_TRUE(clickUntil("receiveRouteButton", [] { return textOf("transferStatus") == "Received"; }));
    EXPECT_FALSE(item("receiveRouteButton")->isEnabled());
    ASSERT_TRUE(ecs_test::waitUntil([] { return routeRow("Tromso_Bodo") >= 0; }));
    // Version and change time are compared as well, so the route in the table is the one that was
    // sent and not just one of that name.
    EXPECT_FALSE(listModel()->checkIfRouteExist("Tromso_Bodo", 5, 1765222222).isEmpty());

    // The same route again: the conflict dialog, and a new name.
    receive("EI0002", L"Tromso_Bodo", 5, 1765222222);
    // The second arrival is on top again, so row 0 is the new record and not the one accepted
    // before.
    ASSERT_TRUE(clickUntil("transferRow_0", [] { return item("receiveRouteButton")->isEnabled(); }));
    ASSERT_TRUE(clickUntil("receiveRouteButton", [] { return shown(item("routeExistsDialog")); }));
    EXPECT_EQ(item("routeExistsDialog")->property("title").toString(), "The route already exist.\nSave?");
    screenshot("route-exchange-conflict");
    ASSERT_TRUE(clickUntil("saveWithNewNameButton", [] { return routeRow("Tromso_Bodo_copy") >= 0; }));
    EXPECT_FALSE(shown(item("routeExistsDialog")));

    // The sent page shows the answer.
    ASSERT_TRUE(clickUntil("sentPageButton", [] { return !model()->isReceivedPage(); }));
    ASSERT_TRUE(ecs_test::waitUntil([] { return textOf("transferStatus") == "Reject"; }));
    EXPECT_FALSE(shown(item("receiveRouteButton")));
    screenshot("route-exchange-sent");
    ASSERT_TRUE(clickUntil("transferBackButton", [] { return listModel()->getWidgetMode() == 0; }));
    // The page belongs to the shared model; the received one is what later tests expect.
    model()->setIsReceivedPage(true);

    // A name that cannot be sent: the notice, no dialog.
    ASSERT_TRUE(App::GetInstance()->GetRoutes()->addRoute(std::make_shared<Route>(exchangeRoute(L"1004", L"bad name", 1, 1))));
    ASSERT_TRUE(ecs_test::waitUntil([] { return routeRow("bad name") >= 0; }));
    const int bad = routeRow("bad name");
    // The blank makes the name unfit for sending. The page has to say so before it offers any
    // stations.
    ASSERT_TRUE(clickUntil("routeRow_1004", [bad] { return item("routesTablePage")->property("selectedRow").toInt() == bad; }));
    ASSERT_TRUE(clickUntil("sendToStationsButton", [] { return shown(item("routeNameNotice")); }));
    EXPECT_FALSE(shown(item("receiversListDialog")));
    QMetaObject::invokeMethod(item("routeNameNotice"), "close");
    App::GetInstance()->GetRoutes()->deleteRoute("1004");
    // Cleared while "nodes" still exists, and before the warnings are taken, so that a binding
    // upset by the change would be counted too.
    context->setContextProperty("DeviceNodeSettingsModel", nullptr);
    listModel()->setIsRoute450TransferLogicEnabled(false);
    const QStringList warnings = ecs_test::QmlWarnings::take();
    ecs_test::QmlWarnings::remove();
    EXPECT_TRUE(warnings.isEmpty()) << warnings.join("\n").toStdString();
}

// A route that arrives while the conflict dialog is open moves the rows down: the dialog's
// decision still goes to the route it was opened for.
TEST_F(RouteTransferModelTest, ConflictDialogDecidesForItsRouteWhenAnotherArrives)
{
    ecs_test::QmlWarnings::install();
    QQmlContext* context = App::GetInstance()->GetGui()->engine()->rootContext();
    QQmlExpression enable(context, nullptr, "RoutesListModel.isRoute450TransferLogicEnabled = true");
    enable.evaluate();
    ASSERT_FALSE(enable.hasError()) << enable.error().toString().toStdString();
    sensors->addPeer("EI0002", Peer::Accepted);
    QMetaObject::invokeMethod(item("basement"), "showBasementWidget", Q_ARG(QVariant, QString("Routes")),
                              Q_ARG(QVariant, true));
    ASSERT_TRUE(ecs_test::waitUntil([] { return shown(item("exchangeButton")); }));

    // The stored Kiel_Oslo comes again from the station.
    receive("EI0002", L"Kiel_Oslo", 3, 1765000000);
    // The received route equals the stored one in name, version and change time. That match is
    // what makes the page ask instead of importing at once.
    ASSERT_EQ(model()->isRouteExistInSystem(0), "1001");
    ASSERT_TRUE(clickUntil("exchangeButton", [] { return shown(item("routesTransferPage")); }));
    ASSERT_TRUE(clickUntil("transferRow_0", [] { return item("receiveRouteButton")->isEnabled(); }));
    ASSERT_TRUE(clickUntil("receiveRouteButton", [] { return shown(item("routeExistsDialog")); }));
    // The file alone is sent, without an announcement. It adds a record at row 0 with status -1
    // and pushes Kiel_Oslo to row 1 while the dialog is open.
    ASSERT_NE(sensors->peerSendFile("EI0002", foreignFile(L"Late_Route", 1, 1765000500).toStdString(),
                                    "application/xml"),
              0u);
    settle();
    ASSERT_EQ(model()->rowCount(), 2);
    click("saveWithNewNameButton");
    ASSERT_TRUE(ecs_test::waitUntil([] { return routeRow("Kiel_Oslo_copy") >= 0; }));
    // The decision reached the route that moved to row 1. A dialog that kept the row number 0
    // would have decided for the late file.
    EXPECT_EQ(received(1).transferStatus, 1);
    EXPECT_EQ(received(0).transferStatus, -1);
    // The late record has no announced name yet, so a copy made from it by mistake would be called
    // "_copy".
    EXPECT_EQ(routeRow("_copy"), -1);

    // The copy keeps version and change time and differs from the original in name and id. The id
    // is looked up here because the import chose it, and the copy is deleted so that the shared
    // table does not keep it.
    const QString copy = listModel()->checkIfRouteExist("Kiel_Oslo_copy", 3, 1765000000);
    if (!copy.isEmpty()) {
        App::GetInstance()->GetRoutes()->deleteRoute(copy);
    }
    ASSERT_TRUE(clickUntil("transferBackButton", [] { return listModel()->getWidgetMode() == 0; }));
    listModel()->setIsRoute450TransferLogicEnabled(false);
    const QStringList warnings = ecs_test::QmlWarnings::take();
    ecs_test::QmlWarnings::remove();
    EXPECT_TRUE(warnings.isEmpty()) << warnings.join("\n").toStdString();
}

#include "RouteTransferModelTest.moc"
