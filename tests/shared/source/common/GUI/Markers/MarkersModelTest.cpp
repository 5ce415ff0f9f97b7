#include <gtest/gtest.h>

#include <QAbstractItemModelTester>
#include <QSignalSpy>
#include <QTest>

#include <cmath>
#include <memory>
#include <vector>

#include "GUI/GuiBase.h"
#include "GUI/Markers/MarkersModel.h"
#include "GUI/SceneControls/VLMWindow.h"
#include "SensorRoad.h"
#include "ToolOutput.h"
#include "layers/MarkersLayerStandIn.h"
#include "markers/MarkersStandIn.h"
#include "scene/SdkScene.h"
#include "sdk/IScene.h"
#include "sdk/ISDKScene.h"

using velmora::ecs::App;
using velmora::ecs::gui::MarkersModel;
using velmora::ecs::gui::VLMWindow;
using Op = platform::MarkersStandIn::Operation;
namespace sd = velmora::sensors;

namespace {

const QGeoCoordinate kShip(59.5, 24.8);

Marker marker(int index, double lat, double lon)
{
    Marker m;
    m.index = index;
    m.position = QGeoCoordinate(lat, lon);
    return m;
}

std::vector<int> indexes(const MarkersModel& model)
{
    std::vector<int> out;
    for (int row = 0; row < model.rowCount(); ++row) {
        out.push_back(model.data(model.index(row, 0), MarkersModel::IndexRole).toInt());
    }
    return out;
}

class MarkersModelTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        road = new ecs_test::SensorRoad;
        db = std::make_shared<platform::MarkersStandIn>(road->app.root.path() + "/markers");
        App::GetInstance()->setMarkersDatabase(db->getMarkersDatabase());
        road->app.start([] { return App::GetInstance()->GetOwnShip() != nullptr; });
    }
    static void TearDownTestSuite()
    {
        delete road;
        road = nullptr;
        db.reset();
    }
    void SetUp() override
    {
        ASSERT_NE(shown(), nullptr);
        road->engineOwnShip()->setPosition(kShip);
        ASSERT_TRUE(db->seed({}));
        road->app.logger->clear();
    }

    // Empties the table the page shows, through the database as the page does.
    static void clearShown()
    {
        ASSERT_TRUE(db->seed(shown()->markers()));
        for (int left = shown()->rowCount(); left > 0; --left) {
            shown()->btnMarkerDeleteClicked(0);
        }
        ASSERT_EQ(shown()->rowCount(), 0);
    }
    // The model the root made and the page shows.
    static MarkersModel* shown() { return App::GetInstance()->GetGui()->m_markersModel; }
    // A model of its own over what the database holds now.
    static std::unique_ptr<MarkersModel> loaded(const std::vector<Marker>& stored)
    {
        EXPECT_TRUE(db->seed(stored));
        auto model = std::make_unique<MarkersModel>();
        tester = std::make_unique<QAbstractItemModelTester>(model.get(),
                                                            QAbstractItemModelTester::FailureReportingMode::Fatal);
        return model;
    }
    static platform::MarkersLayerStandIn* layer(const char* scene)
    {
        auto* item = App::GetInstance()->GetGui()->getScene(scene, 0);
        auto* sdkScene = item != nullptr ? item->getSDKScene() : nullptr;
        return sdkScene != nullptr ? dynamic_cast<platform::MarkersLayerStandIn*>(sdkScene->getSceneLayer(1)) : nullptr;
    }
    void feedPosition(double lat, double lon)
    {
        auto fix = std::make_shared<sd::GnssLatLon>();
        fix->lat = lat;
        fix->lon = lon;
        fix->modeIndicator = 'A';
        sd::SensorDataEvent event;
        event.dataType = 0;
        event.data = fix;
        event.sensorId = "GPS1";
        road->app.dispatcher->inject(14, event);
    }

    static ecs_test::SensorRoad* road;
    static std::shared_ptr<platform::MarkersStandIn> db;
    static std::unique_ptr<QAbstractItemModelTester> tester;
};

ecs_test::SensorRoad* MarkersModelTest::road = nullptr;
std::shared_ptr<platform::MarkersStandIn> MarkersModelTest::db;
std::unique_ptr<QAbstractItemModelTester> MarkersModelTest::tester;

TEST_F(MarkersModelTest, ANewMarkerTakesTheLowestFreeIndexAndAFifthIsRefusedSilently)
{
    struct Case {
        std::vector<int> stored;
        std::vector<int> after;
    };
    const Case cases[] = {{{1, 2, 4}, {1, 2, 3, 4}}, {{2, 3, 4}, {1, 2, 3, 4}}, {{}, {1}}, {{1, 2, 3, 4}, {1, 2, 3, 4}}};
    for (const Case& c : cases) {
        std::vector<Marker> stored;
        for (int i : c.stored) {
            stored.push_back(marker(i, 59.5 + i * 0.01, 24.8));
        }
        auto model = loaded(stored);
        const int inserts = db->calls(Op::Insert);
        road->app.logger->clear();
        model->createMarker(QGeoCoordinate(59.6, 24.9));
        EXPECT_EQ(indexes(*model), c.after);
        if (c.stored.size() == 4) {
            EXPECT_EQ(db->calls(Op::Insert), inserts) << "a fifth marker asks nothing";
            EXPECT_TRUE(road->app.logger->lines().empty());
        }
        std::vector<Marker> inDb;
        ASSERT_TRUE(db->getAllMarkers(inDb));
        EXPECT_EQ(inDb.size(), c.after.size());
    }
}

TEST_F(MarkersModelTest, LoadedOrderStaysUntilTheNextCreationSortsIt)
{
    auto model = loaded({marker(3, 59.6, 24.8), marker(1, 59.7, 24.8)});
    EXPECT_EQ(indexes(*model), (std::vector<int>{3, 1}));
    model->createMarker(QGeoCoordinate(59.8, 24.8));
    EXPECT_EQ(indexes(*model), (std::vector<int>{1, 2, 3}));
}

TEST_F(MarkersModelTest, CreationPushesBothLayersAfterTheResetIsOver)
{
    auto model = loaded({});
    model->initialize();
    bool inReset = false;
    int changedInReset = 0;
    QObject::connect(model.get(), &QAbstractItemModel::modelAboutToBeReset, [&] { inReset = true; });
    QObject::connect(model.get(), &QAbstractItemModel::modelReset, [&] { inReset = false; });
    QObject::connect(model.get(), &QAbstractItemModel::dataChanged, [&] { changedInReset += inReset ? 1 : 0; });
    QSignalSpy changed(model.get(), &QAbstractItemModel::dataChanged);
    model->createMarker(QGeoCoordinate(59.6, 24.9));
    EXPECT_EQ(changedInReset, 0);
    EXPECT_GE(changed.count(), 1);
    for (const char* scene : {"main", "overview"}) {
        ASSERT_NE(layer(scene), nullptr) << scene;
        ASSERT_EQ(layer(scene)->markers().size(), 1u) << scene;
        EXPECT_EQ(layer(scene)->markers()[0].index, 1);
    }
}

TEST_F(MarkersModelTest, DeletingARowOutsideTheTableIsLogged)
{
    auto model = loaded({marker(1, 59.6, 24.8), marker(2, 59.7, 24.8)});
    for (int row : {-1, 2}) {
        road->app.logger->clear();
        model->btnMarkerDeleteClicked(row);
        EXPECT_TRUE(road->app.logger->contains("row is larger than markers size")) << row;
        model->markerCenterMap(row);
    }
    EXPECT_EQ(model->rowCount(), 2);
    model->btnMarkerDeleteClicked(0);
    EXPECT_EQ(indexes(*model), (std::vector<int>{2}));
    model->deleteMarker(7);
    EXPECT_EQ(model->rowCount(), 1);
    db->failNext(Op::Delete);
    model->deleteMarker(2);
    EXPECT_EQ(model->rowCount(), 1) << "a refused deletion keeps the marker";
    model->deleteMarker(2);
    EXPECT_EQ(model->rowCount(), 0);
}

TEST_F(MarkersModelTest, TypedCoordinatesAreReadAsDegreesMinutesAndHemisphere)
{
    struct Case {
        bool latitude;
        const char* text;
        double expected; // NaN: nothing changes
    };
    const double none = std::nan("");
    const Case cases[] = {{true, "45\u00B030.000'S", -45.5}, {true, "99\u00B099.999'N", 90.0},
                          {true, "45\u00B030.000's", 45.5},  {false, "181\u00B000.000'W", -180.0},
                          {false, "010\u00B030.000'E", 10.5}, {true, "abc", none},
                          {true, "4530.000'N", none},        {true, "xx\u00B030.000'N", none}};
    for (const Case& c : cases) {
        auto model = loaded({marker(1, 10.0, 20.0)});
        const int updates = db->calls(Op::Update);
        if (c.latitude) {
            model->setMarkerLatitude(0, QString::fromUtf8(c.text));
        } else {
            model->setMarkerLongitude(0, QString::fromUtf8(c.text));
        }
        const QGeoCoordinate at = model->markers()[0].position;
        const double value = c.latitude ? at.latitude() : at.longitude();
        if (std::isnan(c.expected)) {
            EXPECT_DOUBLE_EQ(value, c.latitude ? 10.0 : 20.0) << c.text;
            EXPECT_EQ(db->calls(Op::Update), updates) << c.text;
        } else {
            EXPECT_NEAR(value, c.expected, 1e-12) << c.text;
            std::vector<Marker> inDb;
            ASSERT_TRUE(db->getAllMarkers(inDb));
            EXPECT_NEAR(c.latitude ? inDb[0].position.latitude() : inDb[0].position.longitude(), c.expected, 1e-12);
        }
    }
}

TEST_F(MarkersModelTest, TheSameLatitudeAsksNothingAndRefusalsKeepWhatTheyShould)
{
    auto model = loaded({marker(1, 45.5, 20.0)});
    const int updates = db->calls(Op::Update);
    model->setMarkerLatitude(0, QString::fromUtf8("45\u00B030.000'N"));
    EXPECT_EQ(db->calls(Op::Update), updates);
    model->setMarkerLatitude(5, QString::fromUtf8("46\u00B030.000'N"));
    EXPECT_EQ(db->calls(Op::Update), updates) << "a row outside the table does nothing";

    db->failNext(Op::Update);
    model->setMarkerLatitude(0, QString::fromUtf8("46\u00B000.000'N"));
    EXPECT_DOUBLE_EQ(model->markers()[0].position.latitude(), 45.5) << "a refused typed edit keeps the old value";

    db->failNext(Op::Update);
    model->updateMarkerPosition(1, QGeoCoordinate(47.0, 21.0));
    EXPECT_DOUBLE_EQ(model->markers()[0].position.latitude(), 47.0) << "a refused drag keeps the new one";
    model->updateMarkerPosition(9, QGeoCoordinate(48.0, 21.0));
    EXPECT_DOUBLE_EQ(model->markers()[0].position.latitude(), 47.0);
}

TEST_F(MarkersModelTest, BearingTextsCarryTwoDecimalsAndNorthIsZero)
{
    const std::pair<double, const char*> cases[] = {
        {45.0, "45.00\u00B0"}, {359.996, "0.00\u00B0"}, {359.994, "359.99\u00B0"}, {0.0, "0.00\u00B0"}};
    for (const auto& [degrees, text] : cases) {
        EXPECT_EQ(MarkersModel::bearingText(degrees), QString::fromUtf8(text)) << degrees;
    }
}

TEST_F(MarkersModelTest, DistancesAndBearingsFollowTheShipFromTheSensorThread)
{
    MarkersModel* model = shown();
    QAbstractItemModelTester shownTester(model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    clearShown();
    const QGeoCoordinate places[] = {{59.55, 24.9}, {59.4, 24.6}, {59.52, 24.79}};
    for (const QGeoCoordinate& place : places) {
        model->createMarker(place);
    }
    ASSERT_EQ(model->rowCount(), 3);
    // Positions stream in on the dispatcher's thread while the table is read here.
    for (int i = 0; i < 200; ++i) {
        feedPosition(59.45 + i * 1e-4, 24.7);
    }
    const QGeoCoordinate last(59.45 + 199 * 1e-4, 24.7);
    ASSERT_TRUE(ecs_test::waitUntil([&] {
        return std::abs(App::GetInstance()->GetOwnShip()->position().latitude() - last.latitude()) < 1e-6;
    }));
    ASSERT_TRUE(road->app.dispatcher->flush());
    const QGeoCoordinate ship = App::GetInstance()->GetOwnShip()->position();
    for (int row = 0; row < 3; ++row) {
        const QGeoCoordinate place = places[row];
        const QStringList out =
            ecs_test::toolOutput("sh", {"-c", QString("echo %1 %2 %3 %4 | GeodSolve -i -p 12")
                                                  .arg(ship.latitude(), 0, 'f', 12)
                                                  .arg(ship.longitude(), 0, 'f', 12)
                                                  .arg(place.latitude(), 0, 'f', 12)
                                                  .arg(place.longitude(), 0, 'f', 12)})
                .split(' ', Qt::SkipEmptyParts);
        ASSERT_EQ(out.size(), 3);
        const double forward = std::fmod(out[0].toDouble() + 360.0, 360.0);
        const double reverse = std::fmod(out[1].toDouble() + 180.0 + 360.0, 360.0);
        const double distance = out[2].toDouble() / 1852.0;
        // The last queued position reaches the table on the GUI thread.
        EXPECT_TRUE(ecs_test::waitUntil(
            [&] { return std::abs(model->markers()[static_cast<size_t>(row)].distance - distance) < 1e-6; }))
            << row;
        const Marker& m = model->markers()[static_cast<size_t>(row)];
        EXPECT_NEAR(m.distance, distance, 1e-6) << row;
        EXPECT_NEAR(m.bearing, forward, 1e-6) << row;
        EXPECT_NEAR(m.reverseBearing, reverse, 1e-6) << row;
        EXPECT_EQ(model->data(model->index(row, 0), MarkersModel::DistanceRole).toString(),
                  QString::number(m.distance, 'g', 6));
        EXPECT_NEAR(layer("overview")->markers()[static_cast<size_t>(row)].distance, distance, 1e-6);
    }
}

TEST_F(MarkersModelTest, TheMarkerToolCreatesMovesAndDeletesThroughTheModel)
{
    MarkersModel* model = shown();
    clearShown();
    VLMWindow* window = App::GetInstance()->GetGui()->getWindow(0);
    ASSERT_NE(window, nullptr);
    ASSERT_EQ(App::GetInstance()->GetGui()->markersClient(), model);
    window->activateState(static_cast<int>(VLMWindow::UserMarkerState));
    const QPoint at(300, 250);
    QTest::mouseClick(window, Qt::LeftButton, {}, at);
    ASSERT_TRUE(ecs_test::waitUntil([&] { return model->rowCount() == 1; }));
    std::vector<Marker> inDb;
    ASSERT_TRUE(db->getAllMarkers(inDb));
    ASSERT_EQ(inDb.size(), 1u);
    EXPECT_EQ(inDb[0].index, 1);

    // A drag stores every step.
    const int updates = db->calls(Op::Update);
    QTest::mousePress(window, Qt::LeftButton, {}, at);
    QTest::mouseMove(window, at + QPoint(20, 10));
    QTest::mouseMove(window, at + QPoint(40, 20));
    QTest::mouseRelease(window, Qt::LeftButton, {}, at + QPoint(40, 20));
    EXPECT_GE(db->calls(Op::Update), updates + 2);
    ASSERT_TRUE(db->getAllMarkers(inDb));
    EXPECT_LT(inDb[0].position.distanceTo(model->markers()[0].position), 1e-6);

    // Its delete button on the chart.
    QTest::mouseClick(window, Qt::RightButton, {}, at + QPoint(40, 20));
    emit window->customButtonClicked();
    EXPECT_EQ(model->rowCount(), 0);
    ASSERT_TRUE(db->getAllMarkers(inDb));
    EXPECT_TRUE(inDb.empty());
    window->deactivateState();
}

TEST_F(MarkersModelTest, MarkersOutliveTheDatabaseInAFileJsonToolReads)
{
    auto model = loaded({});
    model->createMarker(QGeoCoordinate(59.6, 24.9));
    model->createMarker(QGeoCoordinate(-33.25, -70.5));
    platform::MarkersStandIn again(road->app.root.path() + "/markers");
    std::vector<Marker> read;
    ASSERT_TRUE(again.getAllMarkers(read));
    ASSERT_EQ(read.size(), 2u);
    EXPECT_EQ(read[1].index, 2);
    EXPECT_DOUBLE_EQ(read[1].position.latitude(), -33.25);
    EXPECT_DOUBLE_EQ(read[1].position.longitude(), -70.5);
    ecs_test::toolOutput("python3", {"-m", "json.tool", again.filePath()});
}

} // namespace
