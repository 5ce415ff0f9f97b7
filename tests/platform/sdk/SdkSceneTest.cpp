/*
 * Tests a chart scene together with the objects reached through it: parameters, display settings
 * and groups, custom layers, picking, cell queries, scale and centre, and the chart fixture behind
 * them. Each test gets its own wrapper, whose engine supplies the chart data, and a scene named
 * main created on that engine. Layers have to be created by number before they can be fetched, and
 * are then cast to their own interface to be filled. Picking gathers objects from visible layers
 * as well as chart features, so layer tests read their results through the scene. Later tests
 * replace the fixture, use the scene from several threads and follow an inspector pick to its
 * files.
 */
#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include <functional>
#include <thread>

#include "SdkWrapperStandIn.h"
#include "layers/CellBoundaryLayerStandIn.h"
#include "layers/SceneLayer.h"
#include "managers/SencManagerStandIn.h"
#include "scene/SdkScene.h"
#include "sdk/Codes.h"
#include "sdk/IAisManager.h"
#include "sdk/IChartCell.h"
#include "sdk/IChartDataSet.h"
#include "sdk/IChartObject.h"
#include "sdk/ISceneInfo.h"
#include "sdk/ISencManager.h"
#include "sdk/ITarget.h"
#include "sdk/layers/IAlertsLayer.h"
#include "sdk/layers/ICellBoundaryLayer.h"
#include "sdk/layers/IErblLayer.h"
#include "sdk/layers/IEventMarksLayer.h"
#include "sdk/layers/IGeometryEditLayer.h"
#include "sdk/layers/IGroundingCheckGeometryLayer.h"
#include "sdk/layers/ILogbookTrackLayer.h"
#include "sdk/layers/IMainSceneContourLayerForLoupe.h"
#include "sdk/layers/IMarkersLayer.h"
#include "sdk/layers/IObservationLayer.h"
#include "sdk/layers/IRendezvousLayer.h"
#include "sdk/layers/ISARLayer.h"
#include "sdk/layers/ISorrelTargetsLayer.h"
#include "sdk/layers/IWaterpostsLayer.h"
#include "sdk/layers/IZoomToolLayer.h"

namespace {

using platform::SdkScene;

// The tests rely on what the fixture has at these places: three cells at kHarbour, a 1:45000 chart
// as the best at kSound, a named rock at kRock, and no chart at all at kNowhere.
const QGeoCoordinate kHarbour(59.900, 10.750);
const QGeoCoordinate kSound(59.860, 10.690);
const QGeoCoordinate kRock(59.8580, 10.7085);
const QGeoCoordinate kNowhere(10.0, -30.0);

// wrapper is declared before main, so main is destroyed first and the engine it was created on is
// still there at that time.
class SdkSceneTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        main = SdkScene::create(wrapper.engine());
        main->setName("main");
        // Conversions between pixels and positions need a size. The middle of this item is at
        // (500, 400).
        main->setItemGeometry(QSizeF(1000, 800), QPointF());
    }

    // Keeps the order of the cells, so comparing the result with a list also checks how the query
    // sorted them.
    std::vector<QString> cellNames(const std::vector<std::shared_ptr<IChartCell>>& cells)
    {
        std::vector<QString> names;
        for (const auto& cell : cells) {
            QString name;
            cell->getName(name);
            names.push_back(name);
        }
        return names;
    }

    platform::SdkWrapperStandIn wrapper;
    std::shared_ptr<SdkScene> main;
};

TEST_F(SdkSceneTest, ParametersReadBackAndRefusedOnesAreNotStored)
{
    EXPECT_TRUE(main->setParameter(43, QVariant::fromValue(QGeoCoordinate(59.9, 10.7))));
    EXPECT_TRUE(main->setParameter(1007, true));
    // The refusal has to be set before the call it is meant for. Such a call returns false and
    // stores nothing, so reading 61 fails just as it does for 9999, which was never set.
    main->refuseParameter(61, true);
    EXPECT_FALSE(main->setParameter(61, true));
    QVariant value;
    ASSERT_TRUE(main->getParameter(1007, value));
    EXPECT_EQ(value, QVariant(true));
    EXPECT_FALSE(main->getParameter(61, value));
    EXPECT_FALSE(main->getParameter(9999, value));
    // A refused call is still recorded, with a suffix. Reads do not appear, nor do the name and
    // geometry set in SetUp(), and a coordinate is written as latitude and longitude with six
    // decimals.
    const std::vector<std::string> expected = {"setParameter(43,59.900000 10.700000)", "setParameter(1007,true)",
                                               "setParameter(61,true) refused"};
    EXPECT_EQ(main->callTexts(), expected);
}

TEST_F(SdkSceneTest, DisplaySettingsCheckTheirValues)
{
    struct Case {
        int id;
        QVariant value;
        bool accepted;
    };
    // The rows run in order on one scene, and the checks below depend on what the last accepted
    // ones leave behind: 5 for setting 0, and an empty value for setting 2. Numbers outside 0 to 5
    // are refused as settings, and so is a fraction where a whole number is needed.
    const Case cases[] = {
        {0, 2, true},       {0, 5, true},     {1, 2, true},         {1, 3, false},     {1, QString("x"), false},
        {2, 25000.0, true}, {2, -1.0, false}, {2, QVariant(), true}, {3, 1, true},      {4, 0, true},
        {5, 1, true},       {6, 1, false},    {-1, 1, false},       {5, 1.5, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(main->setDisplaySetting(c.id, c.value), c.accepted) << c.id << " " << c.value.toString().toStdString();
    }
    main->refuseDisplaySetting(2, true);
    EXPECT_FALSE(main->setDisplaySetting(2, 12000.0));
    // The empty value accepted in the table reads as 0, and the refused 12000 must not replace it.
    EXPECT_EQ(main->displaySettings().at(2).toDouble(), 0.0);
    QVariant mode;
    ASSERT_TRUE(main->getPortrayalParameter(0, mode));
    // Setting 0 can also be read as portrayal parameter 0, so the last accepted mode, 5, comes
    // back. Setting 1 has no such counterpart, although it was accepted.
    EXPECT_EQ(mode.toInt(), 5);
    EXPECT_FALSE(main->getPortrayalParameter(1, mode));
}

TEST_F(SdkSceneTest, DisplayGroupTreesHoldTheKeysThatCallersSwitch)
{
    std::vector<DisplayGroupsTree> trees;
    ASSERT_TRUE(main->getDisplayGroupsTrees(trees));
    // The first three trees are found by position, so their order matters; more may follow them.
    ASSERT_GE(trees.size(), 3u);
    EXPECT_EQ(trees[0].key, L"Standard");
    EXPECT_EQ(trees[1].key, L"Other");
    EXPECT_EQ(trees[2].key, L"Text");
    const char* keys[] = {"viewing_group.21010", "viewing_group.21030", "viewing_group.21040", "viewing_group.31010",
                          "viewing_group.31011", "viewing_group.31030", "viewing_group.31031", "viewing_group.31032",
                          "viewing_group.31033", "viewing_group.33010", "viewing_group.33022", "viewing_group.101000",
                          "viewing_group.101010", "viewing_group.101020", "viewing_group.101030",
                          "viewing_group.101040", "texts.11", "texts.23", "texts.50", "texts.51"};
    for (const char* key : keys) {
        bool visible = false;
        EXPECT_TRUE(main->getDisplayGroupVisibility(key, visible)) << key;
    }
}

TEST_F(SdkSceneTest, SwitchingAGroupSwitchesOnlyThatGroup)
{
    ASSERT_TRUE(main->setDisplayGroupVisibility("viewing_group.31000", false));
    bool visible = false;
    // Switching off 31000 must not carry over to 31030, which keeps its own flag.
    ASSERT_TRUE(main->getDisplayGroupVisibility("viewing_group.31030", visible));
    EXPECT_TRUE(visible);
    std::vector<DisplayGroupsTree> trees;
    main->getDisplayGroupsTrees(trees);
    // This refers into trees, so the vector must not be filled again while quality is in use.
    const DisplayGroup& quality = trees[1].root.children.front();
    EXPECT_EQ(quality.key, L"viewing_group.31000");
    EXPECT_FALSE(quality.visible);

    EXPECT_FALSE(main->setDisplayGroupVisibility("viewing_group.99999", true));
    main->refuseDisplayGroup("texts.23", true);
    EXPECT_FALSE(main->setDisplayGroupVisibility("texts.23", false));
    ASSERT_TRUE(main->getDisplayGroupVisibility("texts.23", visible));
    // A refused switch leaves the group as it was.
    EXPECT_TRUE(visible);
}

// Every custom layer answers its own interface and no other.
TEST_F(SdkSceneTest, CustomLayersCastToTheirInterfacesOnly)
{
    using namespace velmora::vlm_sdk;
    using Cast = std::function<bool(ILayer*)>;
    // Layers 0, 9 and 16 have no row, so for them each of these casts must fail.
    const std::vector<std::pair<int, Cast>> expected = {
        {1, [](ILayer* l) { return dynamic_cast<IMarkersLayer*>(l) != nullptr; }},
        {2, [](ILayer* l) { return dynamic_cast<IErblLayer*>(l) != nullptr; }},
        {3, [](ILayer* l) { return dynamic_cast<IZoomToolLayer*>(l) != nullptr; }},
        {4, [](ILayer* l) { return dynamic_cast<ILogbookTrackLayer*>(l) != nullptr; }},
        {5, [](ILayer* l) { return dynamic_cast<IAlertsLayer*>(l) != nullptr; }},
        {6, [](ILayer* l) { return dynamic_cast<IMainSceneContourLayerForLoupe*>(l) != nullptr; }},
        {7, [](ILayer* l) { return dynamic_cast<IEventMarksLayer*>(l) != nullptr; }},
        {8, [](ILayer* l) { return dynamic_cast<IWaterpostsLayer*>(l) != nullptr; }},
        {10, [](ILayer* l) { return dynamic_cast<ICellBoundaryLayer*>(l) != nullptr; }},
        {11, [](ILayer* l) { return dynamic_cast<IGeometryEditLayer*>(l) != nullptr; }},
        {12, [](ILayer* l) { return dynamic_cast<ISARLayer*>(l) != nullptr; }},
        {13, [](ILayer* l) { return dynamic_cast<IObservationLayer*>(l) != nullptr; }},
        {14, [](ILayer* l) { return dynamic_cast<ISorrelTargetsLayer*>(l) != nullptr; }},
        {15, [](ILayer* l) { return dynamic_cast<IRendezvousLayer*>(l) != nullptr; }},
        {17, [](ILayer* l) { return dynamic_cast<IGroundingCheckGeometryLayer*>(l) != nullptr; }},
    };
    // Fetching a layer never creates one: the result is null until createCustomLayer() has run for
    // that number.
    for (int id = 0; id <= 17; ++id) {
        EXPECT_EQ(main->getSceneLayer(id), nullptr);
        main->createCustomLayer(id);
        ASSERT_NE(main->getSceneLayer(id), nullptr) << id;
    }
    for (int id = 0; id <= 17; ++id) {
        ILayer* layer = main->getSceneLayer(id);
        for (const auto& entry : expected) {
            // Every layer is tried against every row, 18 * 15 = 270 casts, so a layer that also
            // answers a second interface is found as well as one that lacks its own.
            EXPECT_EQ(entry.second(layer), entry.first == id) << "layer " << id << " as interface of " << entry.first;
        }
    }
    // A number past the last layer is ignored without a result, so the caller can only notice by
    // fetching it.
    main->createCustomLayer(18);
    EXPECT_EQ(main->getSceneLayer(18), nullptr);
}

TEST_F(SdkSceneTest, CreatingALayerTwiceKeepsTheFirstAndCountsBoth)
{
    main->createCustomLayer(2);
    ILayer* first = main->getSceneLayer(2);
    // Leaves a trace in the first layer. If the second creation replaced the layer, the recorded
    // call checked at the end would be gone.
    dynamic_cast<IErblLayer*>(first)->setOrigin(kSound, 45.0);
    main->createCustomLayer(2);
    EXPECT_EQ(main->getSceneLayer(2), first);
    EXPECT_EQ(main->layerCreationCount(2), 2);
    EXPECT_EQ(main->layer(2)->calls(), std::vector<std::string>{"setOrigin(heading)"});
}

TEST_F(SdkSceneTest, ObjectsInRectPutLayerObjectsBeforeChartFeatures)
{
    main->createCustomLayer(1);
    auto* markers = dynamic_cast<IMarkersLayer*>(main->getSceneLayer(1));
    Marker marker;
    marker.index = 7;
    // About 0.0001 degrees from kRock in both directions, so the marker and the rock both fall
    // within the rectangle below.
    marker.position = QGeoCoordinate(59.8581, 10.7086);
    markers->setMarkers(QGeoCoordinate(), {marker});

    const QGeoCoordinate upperRight(kRock.latitude() + 0.0005, kRock.longitude() + 0.001);
    const QGeoCoordinate lowerLeft(kRock.latitude() - 0.0005, kRock.longitude() - 0.001);
    std::vector<std::shared_ptr<IChartObject>> objects;
    // The upper right corner is passed first and the lower left second.
    ASSERT_TRUE(main->getObjectsInRect(upperRight, lowerLeft, objects));
    ASSERT_GE(objects.size(), 2u);

    int group = 0, code = 0, classCode = 0;
    objects[0]->getGroup(group);
    objects[0]->getCode(code);
    EXPECT_EQ(group, 1000);
    EXPECT_EQ(code, 100004);
    // Only chart features have a class code; an object from a layer is told by its group and code
    // instead.
    EXPECT_FALSE(objects[0]->getClassCode(classCode));
    int index = 0;
    ASSERT_TRUE(objects[0]->getAttributeValueT(sdk_codes::AttrMarkerIndex, index));
    EXPECT_EQ(index, 7);

    bool rockFound = false;
    for (const auto& object : objects) {
        // The order of the two conditions matters: classCode still holds the previous object's
        // value when getClassCode() returns false.
        if (object->getClassCode(classCode) && classCode == 153) {
            rockFound = true;
            QString name;
            EXPECT_TRUE(object->getAttributeValueT(116, name));
            EXPECT_EQ(name, "Kvitskjaer");
            std::shared_ptr<IChartCell> cell;
            ASSERT_TRUE(object->getCell(cell));
            QString cellName;
            cell->getName(cellName);
            EXPECT_EQ(cellName, "VL300001");
        }
    }
    EXPECT_TRUE(rockFound);

    // A hidden layer and a hidden display group give nothing to pick.
    main->getSceneLayer(1)->setVisible(false);
    main->setDisplayGroupVisibility("viewing_group.14010", false);
    // The vector still holds the first pick, so the call has to replace its contents. If it added
    // to them, the marker would be found again below.
    ASSERT_TRUE(main->getObjectsInRect(upperRight, lowerLeft, objects));
    for (const auto& object : objects) {
        object->getCode(code);
        EXPECT_NE(code, 100004);
        EXPECT_NE(code, 153);
    }
}

TEST_F(SdkSceneTest, SceneInformationOverTheFixtureCells)
{
    auto info = main->getSceneInfo();
    ASSERT_NE(info, nullptr);
    std::vector<std::shared_ptr<IChartCell>> cells;
    ASSERT_TRUE(info->getCells({kHarbour}, cells));
    // The order is part of the check, with the VL4 cell before the VL3 and VL2 cells.
    EXPECT_EQ(cellNames(cells), (std::vector<QString>{"VL400001", "VL300001", "VL200001"}));
    ASSERT_TRUE(info->getCells({kNowhere}, cells));
    EXPECT_TRUE(cells.empty());
    // An empty list of positions does not mean an empty answer, unlike a position without a chart.
    ASSERT_TRUE(info->getCells({}, cells));
    EXPECT_FALSE(cells.empty());

    EXPECT_TRUE(info->isPositionCovered(kSound));
    EXPECT_FALSE(info->isPositionCovered(kNowhere));

    main->setScale(6000);
    double factor = 0;
    ASSERT_TRUE(info->getOverscale(kHarbour, factor));
    // The best chart at the harbour is 1:12000, so showing it at 1:6000 enlarges it 12000 / 6000 =
    // 2 times.
    EXPECT_DOUBLE_EQ(factor, 2.0);
    EXPECT_FALSE(info->getOverscale(kNowhere, factor));

    QString name;
    ASSERT_TRUE(info->getAreaName(false, QGeoCoordinate(59.900, 10.745), name));
    EXPECT_EQ(name, "Tarnvik Harbour");
    ASSERT_TRUE(info->getAreaName(false, kSound, name));
    EXPECT_EQ(name, "Velmora Sound");
    EXPECT_FALSE(info->getAreaName(false, kNowhere, name));

    DistanceMarkInfo mark;
    ASSERT_TRUE(info->getDistanceMark(QGeoCoordinate(59.861, 10.69), mark));
    EXPECT_EQ(mark.name, L"km 6");
    EXPECT_DOUBLE_EQ(mark.distance, 6.0);

    // The information object does not keep the scene alive.
    main.reset();
    EXPECT_FALSE(info->getCells({kHarbour}, cells));
    EXPECT_FALSE(info->isPositionCovered(kHarbour));
}

TEST_F(SdkSceneTest, BestScaleIsTheLargestScaleChartAtTheCentre)
{
    double scale = 0;
    ASSERT_TRUE(main->setSceneCenter(kHarbour));
    ASSERT_TRUE(main->getBestScale(scale));
    // Scales are given as denominators, so the largest scale is the smallest number: 12000 in the
    // harbour against 45000 in the sound.
    EXPECT_DOUBLE_EQ(scale, 12000.0);
    ASSERT_TRUE(main->setSceneCenter(kSound));
    ASSERT_TRUE(main->getBestScale(scale));
    EXPECT_DOUBLE_EQ(scale, 45000.0);
    ASSERT_TRUE(main->setSceneCenter(kNowhere));
    // Without a chart the call fails and must leave this mark in place.
    scale = -1;
    EXPECT_FALSE(main->getBestScale(scale));
    EXPECT_EQ(scale, -1);
}

TEST_F(SdkSceneTest, ScaleCentreAndZoomKeepWhatTheyPromise)
{
    main->setScale(20000);
    ASSERT_TRUE(main->setSceneCenter(kSound));
    double scale = 0;
    main->getScale(scale);
    EXPECT_DOUBLE_EQ(scale, 20000);
    // A new scale keeps the centre, so the sound stays in the middle.
    main->setScale(40000);
    QGeoCoordinate centre;
    main->getSceneCenter(centre);
    EXPECT_DOUBLE_EQ(centre.latitude(), kSound.latitude());
    EXPECT_FALSE(main->setSceneCenter(QGeoCoordinate()));
    // A latitude of 89 is refused although it is a valid coordinate, just like the coordinate
    // without any values above.
    EXPECT_FALSE(main->setSceneCenter(QGeoCoordinate(89.0, 0.0)));
    // setScale() ignores a negative or NaN value, and the scale stays at 40000.
    main->setScale(-5);
    main->setScale(std::nan(""));
    main->getScale(scale);
    EXPECT_DOUBLE_EQ(scale, 40000);

    QPointF before, after;
    // Remembers the position under a pixel 200 to the right of the middle and 200 above it, so
    // that a zoom around the middle would visibly move it.
    ASSERT_TRUE(main->convertCoordinate(4, QPointF(700, 200), before));
    // A factor of 2 halves the denominator, from 40000 to 20000, and must shift the centre so that
    // the position under the given pixel stays there.
    main->zoomAt(2.0, 700, 200);
    main->getScale(scale);
    EXPECT_DOUBLE_EQ(scale, 20000);
    QPointF pixel;
    ASSERT_TRUE(main->convertCoordinate(5, before, pixel));
    EXPECT_NEAR(pixel.x(), 700, 0.05);
    EXPECT_NEAR(pixel.y(), 200, 0.05);
}

TEST_F(SdkSceneTest, DotsPerMetreAndNauticalMile)
{
    // 96 / 0.0254 is 3779.53, and the whole number drops the fraction.
    EXPECT_EQ(main->getDotsPerMeter(), 3779u);
    main->setScale(10000);
    double pixels = 0;
    ASSERT_TRUE(main->getOneNmInPixels(pixels));
    // The mile uses the unrounded density: 699.969 pixels. Starting from 3779 would give 699.871,
    // far outside the tolerance.
    EXPECT_NEAR(pixels, 1852.0 * 3779.527559 / 10000.0, 1e-3);
}

TEST_F(SdkSceneTest, CellsHiddenByTheSencManagerLeaveTheScene)
{
    auto senc = wrapper.getSdkManager()->getSencManager();
    std::vector<std::shared_ptr<IChartDataSet>> datasets;
    ASSERT_TRUE(senc->getDatasets(datasets));
    std::vector<QString> names;
    for (const auto& dataset : datasets) {
        QString name;
        dataset->getName(name);
        names.push_back(name);
    }
    for (const char* preinstalled : {"Chart1", "OVERVIEW", "OVERVIEW_15", "OVERVIEW_50", "OVERVIEW_RIVER",
                                     "mariner_objects.db3", "OVERVIEW_50m"}) {
        EXPECT_NE(std::find(names.begin(), names.end(), preinstalled), names.end()) << preinstalled;
    }
    auto info = main->getSceneInfo();
    std::vector<std::shared_ptr<IChartCell>> cells;
    info->getCells({kHarbour}, cells);
    ASSERT_EQ(cells.size(), 3u);
    ASSERT_TRUE(senc->hideCells({cells[0]}));
    // Must be read before the next getCells() refills the vector. A handle obtained before the
    // cell was hidden sees the change too.
    EXPECT_FALSE(cells[0]->isVisible());
    info->getCells({kHarbour}, cells);
    EXPECT_EQ(cellNames(cells), (std::vector<QString>{"VL300001", "VL200001"}));
}

TEST_F(SdkSceneTest, ManagersNameTheScenesTheyWereGiven)
{
    auto overview = SdkScene::create(wrapper.engine());
    overview->setName("overview");
    // Scenes are passed as plain pointers, and the log shows the names given with setName(), in
    // the order of the list.
    wrapper.getSdkManager()->getAisManager()->attachScenes({main.get(), overview.get(), nullptr});
    EXPECT_EQ(wrapper.callLog()->entries().back(), "AisManager::attachScenes(main,overview,null)");
    EXPECT_EQ(wrapper.scene("overview"), overview);
}

TEST_F(SdkSceneTest, CellBoundaryLayerComparesCellsByIdentity)
{
    main->createCustomLayer(10);
    auto* layer = dynamic_cast<ICellBoundaryLayer*>(main->getSceneLayer(10));
    std::vector<std::shared_ptr<IChartCell>> cells, again;
    main->getSceneInfo()->getCells({kHarbour}, cells);
    main->getSceneInfo()->getCells({kHarbour}, again);
    // The same cell twice counts once, as shownCount() confirms below. The lookups use handles
    // from the second query, so a cell is recognised whichever query it came from.
    ASSERT_TRUE(layer->showCells({cells[0], cells[0]}));
    EXPECT_TRUE(layer->isCellShown(again[0]));
    EXPECT_FALSE(layer->isCellShown(again[1]));
    EXPECT_EQ(dynamic_cast<platform::CellBoundaryLayerStandIn*>(layer)->shownCount(), 1u);
    // While refusing, the layer reports failure and changes nothing, so the cell stays shown.
    dynamic_cast<platform::CellBoundaryLayerStandIn*>(layer)->setRefuse(true);
    EXPECT_FALSE(layer->hideCells({again[0]}));
    EXPECT_TRUE(layer->isCellShown(cells[0]));
}

TEST_F(SdkSceneTest, LayerObjectsOfTracksAlertsMarksAndEditHandles)
{
    for (int id : {4, 5, 7, 11, 14}) {
        main->createCustomLayer(id);
    }
    // The first record is left without a position. The track is therefore expected to give one
    // object, with index 0 and not 1.
    LogRecordTrack noPosition, withPosition;
    withPosition.lat = 59.85;
    withPosition.lon = 10.69;
    dynamic_cast<ILogbookTrackLayer*>(main->getSceneLayer(4))->setTrack({noPosition, withPosition}, true);
    LogRecordAlarm alarm;
    alarm.lat = 59.8501;
    alarm.lon = 10.6901;
    alarm.priority = 'W';
    alarm.state = 'A';
    LogRecordAlarm farAway = alarm;
    // Puts this alarm outside any valid latitude. It is skipped when picking but keeps its row, so
    // the next alarm is still row 1, unlike the points of a track.
    farAway.lat = -999.0;
    dynamic_cast<IAlertsLayer*>(main->getSceneLayer(5))->setAlerts({farAway, alarm});
    LogRecordOperationalMark mark;
    mark.lat = 59.8502;
    mark.lon = 10.6902;
    mark.number = 12;
    mark.name = std::string("Pilot on board");
    dynamic_cast<IEventMarksLayer*>(main->getSceneLayer(7))->setMarks({mark});
    dynamic_cast<IGeometryEditLayer*>(main->getSceneLayer(11))->setGeometryObject({QGeoCoordinate(59.8503, 10.6903)});
    velmora::vlm_sdk::SorrelTarget station;
    station.mmsi = 2579999;
    station.position = QGeoCoordinate(59.8504, 10.6904);
    station.distress = -1;
    dynamic_cast<velmora::vlm_sdk::ISorrelTargetsLayer*>(main->getSceneLayer(14))->updateTarget(station);

    std::vector<std::shared_ptr<IChartObject>> objects;
    // The objects lie between 59.8500 and 59.8504 north and 10.6900 and 10.6904 east, well inside
    // this rectangle, so one pick returns all five kinds.
    ASSERT_TRUE(main->getObjectsInRect(QGeoCoordinate(59.851, 10.691), QGeoCoordinate(59.849, 10.689), objects));
    std::map<int, std::shared_ptr<IChartObject>> byCode;
    for (const auto& object : objects) {
        int code = 0;
        object->getCode(code);
        byCode[code] = object;
    }
    // The attribute holds a list and its first entry is wanted. A missing or empty list also reads
    // as 0.
    auto first = [](const std::shared_ptr<IChartObject>& object, int attribute) {
        QVariant value;
        object->getAttribute(attribute, value);
        return value.toList().value(0).toLongLong();
    };
    // Each code is checked before it is looked up, because operator[] on the map would add a null
    // object for a missing one.
    ASSERT_TRUE(byCode.count(58006));
    EXPECT_EQ(first(byCode[58006], 56001), 0); // counts only points with a position
    // Works out to 100010 + 30 + 3 = 100043.
    const int alarmCode = 100010 + 3 * 10 + 3;  // warning, acknowledged
    ASSERT_TRUE(byCode.count(alarmCode));
    EXPECT_EQ(first(byCode[alarmCode], 56001), 1); // the row in the list given
    ASSERT_TRUE(byCode.count(8197));
    QVariant number;
    byCode[8197]->getAttribute(56102, number);
    EXPECT_EQ(number.toInt(), 12);
    ASSERT_TRUE(byCode.count(61157));
    int group = 0;
    byCode[61157]->getGroup(group);
    EXPECT_EQ(group, 224);
    ASSERT_TRUE(byCode.count(52004));
    std::shared_ptr<ITarget> target;
    // Only the target layer's object is asked for a target here; its id is the MMSI given to the
    // station above.
    ASSERT_TRUE(byCode[52004]->getTarget(target));
    EXPECT_EQ(target->getType(), 2);
    uint64_t mmsi = 0;
    target->getId(mmsi);
    EXPECT_EQ(mmsi, 2579999u);
}

TEST_F(SdkSceneTest, AFixtureThatDoesNotLoadKeepsTheOldChart)
{
    QTemporaryDir dir;
    const QString bad = dir.filePath("bad.json");
    QFile file(bad);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // A cell with nothing but a name is not enough, so the load must fail with an error text.
    file.write("{\"cells\": [{\"name\": \"X\"}]}");
    // Closing writes out buffered data before the loader opens the file by name.
    file.close();
    QString error;
    EXPECT_FALSE(wrapper.loadFixture(bad, &error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_FALSE(wrapper.loadFixture(dir.filePath("missing.json"), &error));
    // Neither the malformed file nor the missing one may have touched the chart already loaded.
    EXPECT_TRUE(main->getSceneInfo()->isPositionCovered(kHarbour));

    const QString small = dir.filePath("small.json");
    QFile smallFile(small);
    ASSERT_TRUE(smallFile.open(QIODevice::WriteOnly));
    smallFile.write(R"({"cells": [{"name": "T1", "dataset": "T", "bbox": [0, 0, 1, 1], "scale": 5000}]})");
    smallFile.close();
    ASSERT_TRUE(wrapper.loadFixture(small, &error)) << error.toStdString();
    // A successful load replaces the chart instead of adding to it, and a scene created earlier
    // sees the new one without being set up again.
    EXPECT_FALSE(main->getSceneInfo()->isPositionCovered(kHarbour));
    EXPECT_TRUE(main->getSceneInfo()->isPositionCovered(QGeoCoordinate(0.5, 0.5)));
}

// Scene state is used from the GUI, render, dispatcher and pool threads at once.
TEST_F(SdkSceneTest, ConcurrentUseFromSeveralThreads)
{
    // The layers are created before any thread starts, so layerWriter can fetch layer 2 and use it
    // without a null check.
    for (int id = 0; id <= 17; ++id) {
        main->createCustomLayer(id);
    }
    std::atomic<bool> stop{false};
    // This thread alone decides how long the test runs: the others loop until it sets stop after
    // 2000 rounds.
    std::thread writer([&] {
        for (int i = 0; i < 2000; ++i) {
            main->setParameter(43, QVariant::fromValue(QGeoCoordinate(59.85 + i * 1e-5, 10.69)));
            main->setScale(20000 + i);
        }
        stop = true;
    });
    std::thread layerWriter([&] {
        auto* erbl = dynamic_cast<IErblLayer*>(main->getSceneLayer(2));
        for (int i = 0; !stop; ++i) {
            erbl->updateErbl(QGeoCoordinate(59.86, 10.69 + (i % 100) * 1e-4));
        }
    });
    std::thread reader([&] {
        auto info = main->getSceneInfo();
        std::vector<std::shared_ptr<IChartCell>> cells;
        while (!stop) {
            info->getCells({}, cells);
            QPointF out;
            main->convertCoordinate(7, QPointF(10.69, 59.86), out);
        }
    });
    // The test's own thread takes snapshots meanwhile. The size was set in SetUp() and never
    // changes, so a snapshot without one would be a torn copy.
    while (!stop) {
        const auto snapshot = main->snapshot();
        EXPECT_TRUE(snapshot.projection.hasSize());
    }
    // The threads use local variables by reference, so they must end before this function does; a
    // std::thread destroyed while still joinable also ends the program.
    writer.join();
    layerWriter.join();
    reader.join();
    double scale = 0;
    main->getScale(scale);
    // The writer's last value, 20000 + 1999. Nobody else sets the scale, so no update may be lost.
    EXPECT_DOUBLE_EQ(scale, 21999);
}

} // namespace

namespace {

// What the inspector is told about the fixture's north buoy: its slaves under it in their
// sort order, its description files in their encodings, its picture and its tidal panel.
TEST_F(SdkSceneTest, TheInspectorPickGivesSlavesFilesAndThePanelOfTheNorthBuoy)
{
    QTemporaryDir store;
    // Set before the pick, so that the file paths it returns lie in this temporary directory,
    // which is removed with the test.
    ASSERT_TRUE(wrapper.sdkManager()->sencManager()->setStoreDirectory(store.path()));
    ObjectInspectorInfo info;
    // The corners go in as lower left and then upper right, the reverse of getObjectsInRect().
    ASSERT_TRUE(wrapper.sdkManager()->sencManager()->getObjectInfo(main.get(), QGeoCoordinate(59.9795, 10.6990),
                                                                   QGeoCoordinate(59.9805, 10.7010), info));
    // These pointers lead into info.features, so info must stay unchanged while they are used.
    std::vector<const ObjectInspectorFeature*> buoys;
    for (const auto& feature : info.features) {
        EXPECT_NE(feature.name, L"LIGHTS") << "slaves are not listed beside their master";
        EXPECT_NE(feature.name, L"TOPMAR");
        if (feature.alias == L"Tarnvik North") {
            buoys.push_back(&feature);
        }
    }
    ASSERT_EQ(buoys.size(), 1u);
    const ObjectInspectorFeature& buoy = *buoys.front();
    // Slaves are grouped by class name, giving two keys for three objects: two lights and one
    // topmark. The lights must come in rising sort order, 2 before 3.
    ASSERT_EQ(buoy.slaves.size(), 2u);
    ASSERT_EQ(buoy.slaves.at(L"LIGHTS").size(), 2u);
    EXPECT_EQ(buoy.slaves.at(L"LIGHTS")[0].object->getSortValue(), 2);
    EXPECT_EQ(buoy.slaves.at(L"LIGHTS")[1].object->getSortValue(), 3);
    EXPECT_EQ(buoy.slaves.at(L"TOPMAR").size(), 1u);

    std::map<std::wstring, const ObjectInspectorFeatureAttribute*> attributes;
    for (const auto& attribute : buoy.attributes) {
        attributes[attribute.name] = &attribute;
    }
    // Each count in a map is 0 or 1, so a sum of 4 means all four attributes are present. The
    // lookups with operator[] below then cannot insert a null pointer.
    ASSERT_EQ(attributes.count(L"TXTDSC") + attributes.count(L"NTXTDS") + attributes.count(L"PICREP") +
                  attributes.count(L"TS_TSP"),
              4u);
    // The kind tells how a value is to be shown: 1 for the two text files, 2 for the picture and 6
    // for the tidal panel, whose value is a comma-separated list instead of a file.
    EXPECT_EQ(attributes[L"TXTDSC"]->presentationKind, 1);
    EXPECT_EQ(attributes[L"NTXTDS"]->presentationKind, 1);
    EXPECT_EQ(attributes[L"PICREP"]->presentationKind, 2);
    EXPECT_EQ(attributes[L"TS_TSP"]->presentationKind, 6);
    EXPECT_EQ(QString::fromStdWString(attributes[L"TS_TSP"]->value).split(',').size(), 29);

    QFile cyrillic(QString::fromStdWString(attributes[L"TXTDSC"]->filePath));
    ASSERT_TRUE(cyrillic.open(QIODevice::ReadOnly)) << cyrillic.fileName().toStdString();
    // The file has to lie under the store directory chosen above.
    EXPECT_TRUE(cyrillic.fileName().startsWith(store.path()));
    // "Буй" in Windows-1251.
    EXPECT_TRUE(cyrillic.readAll().startsWith(QByteArray("\xC1\xF3\xE9")));
    QFile utf16(QString::fromStdWString(attributes[L"NTXTDS"]->filePath));
    ASSERT_TRUE(utf16.open(QIODevice::ReadOnly));
    // FF FE is the byte order mark of little-endian UTF-16.
    EXPECT_TRUE(utf16.readAll().startsWith(QByteArray("\xFF\xFE", 2)));
    QFile picture(QString::fromStdWString(attributes[L"PICREP"]->filePath));
    ASSERT_TRUE(picture.open(QIODevice::ReadOnly));
    // The first four bytes of the PNG signature. The hex escape ends before P, which is not a hex
    // digit.
    EXPECT_TRUE(picture.readAll().startsWith(QByteArray("\x89PNG")));
}

} // namespace
