#include <gtest/gtest.h>

#include <QSignalSpy>
#include <QTest>

#include <cmath>

#include "GUI/StateMachine/StateMachine.h"
#include "GUI/StateMachine/states/ViewingState.h"
#include "SdkManagerStandIn.h"
#include "ais/AisEncoder.h"
#include "layers/LayerObjects.h"
#include "managers/AisManagerStandIn.h"
#include "sdk/Codes.h"
#include "sdk/layers/IEventMarksLayer.h"
#include "support/ChartWindowFixture.h"
#include "support/RecordingLogbookPickClient.h"

using velmora::ecs::gui::VLMWindow;
using velmora::ecs::gui::ViewingState;
namespace codes = ::sdk_codes;

namespace {

constexpr uint32_t kMmsi = 244660274;

class ObjectPickTest : public ecs_test::ChartWindowFixture {
protected:
    void SetUp() override
    {
        ecs_test::ChartWindowFixture::SetUp();
        if (HasFatalFailure()) {
            return;
        }
        main = scene("main");
        ASSERT_NE(main, nullptr);
        viewing = qobject_cast<ViewingState*>(window->stateMachine()->states().value(0));
        ASSERT_NE(viewing, nullptr);
        gui->setLogbookPickClient(&logbook);
    }
    void TearDown() override
    {
        if (gui) {
            gui->setLogbookPickClient(nullptr);
        }
        ecs_test::ChartWindowFixture::TearDown();
    }

    // An AIS target reported at a point of the main item.
    void placeTarget(uint32_t mmsi, const QPointF& at)
    {
        const QPointF geo = geoAt(*main, at);
        platform::ais::PositionReport report;
        report.messageType = 1;
        report.mmsi = mmsi;
        report.navStatus = 0;
        report.lat = static_cast<int32_t>(std::lround(geo.y() * 600000));
        report.lon = static_cast<int32_t>(std::lround(geo.x() * 600000));
        std::vector<std::string> lines;
        ASSERT_TRUE(platform::ais::AisEncoder::encodeSentences(report, lines, 'A', 1, false));
        sdk->sdkManager()->aisManager()->processSentences(lines);
    }
    void placeEventMark(int number, const char* name, const QPointF& at)
    {
        const QPointF geo = geoAt(*main, at);
        LogRecordOperationalMark mark;
        mark.number = number;
        mark.lat = geo.y();
        mark.lon = geo.x();
        if (name != nullptr) {
            mark.name = name;
        }
        mark.description = "checked";
        auto* layer = dynamic_cast<IEventMarksLayer*>(main->getSceneLayer(VLMWindow::EventMarksLayer));
        ASSERT_NE(layer, nullptr);
        ASSERT_TRUE(layer->addMark(mark));
    }
    void click(const QPoint& at)
    {
        QTest::mouseClick(window, Qt::LeftButton, {}, at);
    }

    std::shared_ptr<platform::SdkScene> main;
    ViewingState* viewing = nullptr;
    ecs_test::RecordingLogbookPickClient logbook;
};

TEST_F(ObjectPickTest, OpenWaterGivesNoMenu)
{
    QSignalSpy menu(window, &VLMWindow::showObjectSelectionMenu);
    QSignalSpy edit(window, &VLMWindow::showEventEditWidget);
    click(QPoint(400, 300));
    EXPECT_EQ(menu.count(), 0);
    EXPECT_EQ(edit.count(), 0);
    EXPECT_EQ(logger->count("targets nullptr"), 0);
}

TEST_F(ObjectPickTest, OneTargetIsActedOnAtOnce)
{
    placeTarget(kMmsi, QPointF(400, 300));
    QSignalSpy menu(window, &VLMWindow::showObjectSelectionMenu);
    click(QPoint(405, 295));
    EXPECT_EQ(menu.count(), 0);
    // The targets component is not part of this build.
    EXPECT_EQ(logger->count("targets nullptr"), 1);
    EXPECT_TRUE(viewing->pickedObjects().empty());
}

TEST_F(ObjectPickTest, ATargetAndAnEventMarkAreOfferedInPickOrderAndTheChoiceIsActedOn)
{
    placeEventMark(3, "Buoy", QPointF(400, 300));
    placeTarget(kMmsi, QPointF(402, 302));
    QSignalSpy menu(window, &VLMWindow::showObjectSelectionMenu);
    QSignalSpy edit(window, &VLMWindow::showEventEditWidget);
    click(QPoint(400, 300));
    ASSERT_EQ(menu.count(), 1);
    EXPECT_EQ(menu.at(0).at(0).toPointF(), QPointF(400, 300));
    EXPECT_EQ(menu.at(0).at(1).toStringList(),
              QStringList({QStringLiteral("AIS target %1").arg(kMmsi), QStringLiteral("Event Buoy")}));

    // One past the end is refused and keeps the menu's objects.
    emit window->objectSelectionMenuSelected(2);
    EXPECT_EQ(logger->count("index invalid"), 1);
    ASSERT_EQ(viewing->pickedObjects().size(), 2u);

    emit window->objectSelectionMenuSelected(1);
    ASSERT_EQ(edit.count(), 1);
    EXPECT_EQ(edit.at(0).at(0).toPointF(), QPointF(400, 300));
    EXPECT_EQ(edit.at(0).at(1).toInt(), 3);
    EXPECT_EQ(edit.at(0).at(2).toString(), QStringLiteral("Buoy"));
    EXPECT_EQ(edit.at(0).at(3).toString(), QStringLiteral("checked"));
    EXPECT_TRUE(viewing->pickedObjects().empty());
    // The menu connection went with the pick.
    emit window->objectSelectionMenuSelected(0);
    EXPECT_EQ(logger->count("index invalid"), 1);
}

TEST_F(ObjectPickTest, LabelsNameTheObject)
{
    using Attributes = std::map<int, QVariant>;
    struct Case {
        int group;
        int code;
        Attributes attributes;
        QString label;
    };
    const Case cases[] = {
        {codes::GroupLogbook, codes::CodeLogbookEventMark,
         Attributes{{codes::AttrEventMarkNumber, 7}, {codes::AttrObjectName, QStringLiteral("Buoy")}}, "Event Buoy"},
        {codes::GroupLogbook, codes::CodeLogbookEventMark, Attributes{{codes::AttrEventMarkNumber, 7}}, "Event 7"},
        {codes::GroupLogbook, codes::CodeLogbookEventMark,
         Attributes{{codes::AttrEventMarkNumber, 7}, {codes::AttrObjectName, QString()}}, "Event 7"},
        {codes::GroupLogbook, codes::CodeLogbookEventMark, Attributes{}, "Event"},
        {codes::GroupModule, codes::CodePointOfInterest,
         Attributes{{codes::AttrMarkerIndex, 4}, {codes::AttrPoiName, QStringLiteral("Pier")}}, "POI Pier"},
        {codes::GroupModule, codes::CodePointOfInterest, Attributes{{codes::AttrMarkerIndex, 4}}, "POI 4"},
        {codes::GroupModule, codes::CodeLogbookAlarmFirst, Attributes{{codes::AttrRowList, platform::rowList(2)}},
         "Alert"},
        {codes::GroupLogbook, codes::CodeLogbookTrackPoint, Attributes{{codes::AttrRowList, platform::rowList(12)}},
         "Track point 12"},
    };
    for (const Case& c : cases) {
        const auto object = platform::layerObject(1, c.group, c.code, c.attributes, {QGeoCoordinate(53, 8)});
        const QString label = viewing->objectLabel(object);
        EXPECT_EQ(label, c.label);
        EXPECT_FALSE(label.endsWith(QLatin1Char(' '))) << label.toStdString();
    }
}

TEST_F(ObjectPickTest, TheSquareTurnsWithTheChart)
{
    const QPointF click(400, 300);
    const unsigned h = viewing->pickHalfSize();
    ASSERT_EQ(h, 20u);
    main->setRotation(90.0);
    QGeoCoordinate first;
    QGeoCoordinate second;
    ASSERT_TRUE(viewing->createRectangleGeometry(mainItem, click, first, second));
    // Turned a quarter clockwise on the screen about the click: the lower-left corner goes to
    // the upper left and the upper-right one to the lower right.
    const QPointF expectedFirst = geoAt(*main, QPointF(420, 320));
    const QPointF expectedSecond = geoAt(*main, QPointF(380, 280));
    EXPECT_NEAR(first.longitude(), expectedFirst.x(), 1e-9);
    EXPECT_NEAR(first.latitude(), expectedFirst.y(), 1e-9);
    EXPECT_NEAR(second.longitude(), expectedSecond.x(), 1e-9);
    EXPECT_NEAR(second.latitude(), expectedSecond.y(), 1e-9);
}

TEST_F(ObjectPickTest, TrackPointsAndAlarmMarksReachTheOpenLogbook)
{
    const auto trackPoint = platform::layerObject(1, codes::GroupLogbook, codes::CodeLogbookTrackPoint,
                                                  {{codes::AttrRowList, platform::rowList(12)}}, {QGeoCoordinate(53, 8)});
    const auto alarm = platform::layerObject(2, codes::GroupModule, codes::CodeLogbookAlarmFirst + 3,
                                             {{codes::AttrRowList, platform::rowList(5)}}, {QGeoCoordinate(53, 8)});
    // A track point without its index is no pick.
    const auto bare = platform::layerObject(3, codes::GroupLogbook, codes::CodeLogbookTrackPoint, {},
                                            {QGeoCoordinate(53, 8)});
    viewing->onObjectsClicked(mainItem, {bare, trackPoint}, QPointF(10, 10));
    viewing->onObjectsClicked(mainItem, {alarm}, QPointF(10, 10));
    EXPECT_EQ(logbook.trackPoints, std::vector<unsigned>({12}));
    EXPECT_EQ(logbook.alerts, std::vector<unsigned>({5}));

    logbook.visible = false;
    viewing->onObjectsClicked(mainItem, {trackPoint}, QPointF(10, 10));
    viewing->onObjectsClicked(mainItem, {alarm}, QPointF(10, 10));
    EXPECT_EQ(logbook.trackPoints.size(), 1u);
    EXPECT_EQ(logbook.alerts.size(), 1u);

    gui->setLogbookPickClient(nullptr);
    viewing->onObjectsClicked(mainItem, {trackPoint}, QPointF(10, 10));
    EXPECT_EQ(logger->count("logbookModel nullptr"), 1);
}

} // namespace
