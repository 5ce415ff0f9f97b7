/*
 * Checks the table of event marks that belong to one waypoint of a route being edited. Two copies
 * of the route are involved: the editor's, which the model changes directly, and the builder's,
 * which the chart picture follows. Creating, deleting and dragging a mark reach both copies, while
 * a typed latitude stays in the editor's, so the tests compare the marks, the builder's route and
 * the drawn picture side by side. Each test starts with a fresh model, route and builder, with the
 * middle waypoint selected, and lets go of them before the edit is cancelled.
 */
#include <gtest/gtest.h>

#include <QAbstractItemModelTester>
#include <QSignalSpy>

#include <memory>

#include "GUI/Routes/RoutesEventModel.h"
#include "StartedApplication.h"
#include "managers/RouteBuilderStandIn.h"
#include "managers/RoutesManagerStandIn.h"
#include "render/GeoPicture.h"
#include "scene/SdkScene.h"
#include "utils/ecsUtils.h"

using velmora::ecs::gui::RoutesEventModel;
using EventRoles = RoutesEventModel::Roles;
using platform::GeoPicture;

namespace {

// Three waypoints in the harbour approach; the second carries the marks of a test.
Route eventHarbourRoute()
{
    Route route;
    route.uid = L"EditableRoute_marks";
    const QGeoCoordinate points[] = {{59.870, 10.700}, {59.895, 10.705}, {59.905, 10.730}};
    uint32_t id = 0;
    for (const QGeoCoordinate& p : points) {
        Waypoint waypoint;
        waypoint.position = p;
        // The ids run 0, 1, 2 and so equal the waypoint indices.
        waypoint.id = id++;
        route.waypoints.push_back(waypoint);
    }
    return route;
}

// Keeps just the event marks of the picture, in drawing order. Tests that take front() as the mark
// of row 0 rely on that order matching the table's.
std::vector<QGeoCoordinate> drawnMarks(const GeoPicture& picture)
{
    std::vector<QGeoCoordinate> marks;
    for (const GeoPicture::Mark& mark : picture.marks) {
        if (mark.role == GeoPicture::Role::EventMark) {
            marks.push_back(mark.position);
        }
    }
    return marks;
}

// The application is shared by the suite, while the model, its tester, the route and the builder
// are made anew for each test.
class RoutesEventModelTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        app = new ecs_test::StartedApplication;
        app->start();
    }
    static void TearDownTestSuite()
    {
        delete app;
        app = nullptr;
    }
    void SetUp() override
    {
        app->logger->clear();
        // The editor's working copy and the engine's builder over its own copy of it.
        route = std::make_shared<Route>(eventHarbourRoute());
        builder = std::static_pointer_cast<platform::RouteBuilderStandIn>(routes()->createRouteBuilder(route));
        ASSERT_NE(builder, nullptr);
        model.setRoute(builder, route);
        // Index 1 is the waypoint that marks() reads; a test that selects another one no longer
        // sees in the table what marks() returns.
        model.setWaypointIndex(1);
    }
    void TearDown() override
    {
        // The model drops the builder and the route before the edit they belong to is cancelled.
        model.setRoute(nullptr, nullptr);
        routes()->cancelRouteEdit();
    }

    static std::shared_ptr<platform::RoutesManagerStandIn> routes() { return app->sdk->sdkManager()->routesManager(); }
    static std::shared_ptr<platform::SdkScene> mainScene() { return app->sdk->scene("main"); }
    // A reference into the editor's copy, not a snapshot. Adding or deleting marks can invalidate
    // references to its elements, so tests that compare across a change copy the values first.
    std::vector<RouteEventMark>& marks() { return route->waypoints[1].eventMarks; }
    // Marks added at three points of the second leg.
    void addThree()
    {
        for (int i = 0; i < 3; ++i) {
            ASSERT_TRUE(model.createEventPoint(QGeoCoordinate(59.897 + i * 0.002, 10.710 + i * 0.004)));
        }
    }
    QVariant value(int row, int role) const { return model.data(model.index(row, 0), role); }

    static ecs_test::StartedApplication* app;
    RoutesEventModel model;
    // Declared after the model because it is built on the model's address; members are destroyed
    // in reverse, so the tester also goes first.
    QAbstractItemModelTester tester{&model, QAbstractItemModelTester::FailureReportingMode::Fatal};
    std::shared_ptr<Route> route;
    std::shared_ptr<platform::RouteBuilderStandIn> builder;
};

ecs_test::StartedApplication* RoutesEventModelTest::app = nullptr;

TEST_F(RoutesEventModelTest, WithoutAWaypointTheTableIsEmptyAndNoMarkIsMade)
{
    // Three ways to have no waypoint follow: an index below the range, one just past the last
    // waypoint 2, and a valid index without a route.
    model.setWaypointIndex(-1);
    EXPECT_EQ(model.rowCount(), 0);
    EXPECT_EQ(model.columnCount(), 6);
    EXPECT_FALSE(model.createEventPoint(QGeoCoordinate(59.9, 10.71)));
    model.setWaypointIndex(3);
    EXPECT_FALSE(model.createEventPoint(QGeoCoordinate(59.9, 10.71)));
    model.setRoute(builder, nullptr);
    model.setWaypointIndex(1);
    EXPECT_EQ(model.rowCount(), 0);
    EXPECT_FALSE(model.createEventPoint(QGeoCoordinate(59.9, 10.71)));
    EXPECT_FALSE(value(0, EventRoles::latRole).isValid());
    // The refused marks must not have reached the builder's copy either.
    for (const Waypoint& wp : builder->route().waypoints) {
        EXPECT_TRUE(wp.eventMarks.empty());
    }
}

TEST_F(RoutesEventModelTest, ANewMarkHasTheDefaultsAndTheBuildersIdAndIsDrawn)
{
    QSignalSpy inserted(&model, &QAbstractItemModel::rowsInserted);
    const QGeoCoordinate at(59.8975, 10.7125);
    ASSERT_TRUE(model.createEventPoint(at));
    ASSERT_EQ(inserted.count(), 1);
    ASSERT_EQ(marks().size(), 1u);
    const RouteEventMark& mark = marks().front();
    EXPECT_EQ(mark.position, at);
    EXPECT_TRUE(mark.description.empty());
    EXPECT_EQ(mark.distAlarm, 0.0);
    EXPECT_EQ(mark.timeAlarm, 0);
    const Route drawn = builder->route();
    ASSERT_EQ(drawn.waypoints[1].eventMarks.size(), 1u);
    // The id comes from the builder and is stored in both copies; later moves and deletions find
    // the mark by it, and 0 would mean that none was given.
    EXPECT_NE(mark.id, 0u);
    EXPECT_EQ(mark.id, drawn.waypoints[1].eventMarks.front().id);
    // Comparing whole vectors also proves that exactly one mark was drawn.
    EXPECT_EQ(drawnMarks(mainScene()->snapshot().layers), std::vector<QGeoCoordinate>{at});

    EXPECT_EQ(value(0, EventRoles::latRole).toString(), velmora::ecs::ecsUtils::latToStr(at.latitude()));
    EXPECT_EQ(value(0, EventRoles::lonRole).toString(), velmora::ecs::ecsUtils::lonToStr(at.longitude()));
    EXPECT_EQ(value(0, EventRoles::descriptionRole).toString(), QString());
    EXPECT_EQ(value(0, EventRoles::distAlarmRole).toDouble(), 0.0);
    EXPECT_EQ(value(0, EventRoles::timeAlarmRole).toInt(), 0);
    // The fields are served through the model's own roles, so the standard display role gets an
    // invalid value.
    EXPECT_FALSE(value(0, Qt::DisplayRole).isValid());
    EXPECT_FALSE(value(1, EventRoles::latRole).isValid());
}

// Marks of another edit, even of another builder, never share an id.
TEST_F(RoutesEventModelTest, MarkIdsAreUniqueAcrossBuilders)
{
    ASSERT_TRUE(model.createEventPoint(QGeoCoordinate(59.897, 10.71)));
    const uint64_t first = marks().front().id;
    // Ends the first edit, so the next builder starts afresh; an id counter kept per builder would
    // now repeat the first id.
    routes()->cancelRouteEdit();
    auto other = std::make_shared<Route>(eventHarbourRoute());
    auto otherBuilder = routes()->createRouteBuilder(other);
    uint64_t second = 0;
    ASSERT_TRUE(otherBuilder->addEventMark(0, QGeoCoordinate(59.871, 10.70), second));
    EXPECT_NE(second, first);
    // The route has three waypoints, so there is no waypoint 7 to take the mark.
    EXPECT_FALSE(otherBuilder->addEventMark(7, QGeoCoordinate(59.871, 10.70), second));
    // A default QGeoCoordinate is not a valid position, and the move to it is refused.
    EXPECT_FALSE(otherBuilder->moveEventMark(second, QGeoCoordinate()));
}

TEST_F(RoutesEventModelTest, AnEqualWaypointIndexChangesNothing)
{
    // With marks in the table, a needless reset would throw away the view's state, which is why an
    // equal index must stay silent.
    addThree();
    QSignalSpy reset(&model, &QAbstractItemModel::modelReset);
    QSignalSpy changed(&model, &RoutesEventModel::waypointIndexChanged);
    model.setWaypointIndex(1);
    EXPECT_EQ(reset.count(), 0);
    EXPECT_EQ(changed.count(), 0);
    model.setWaypointIndex(0);
    EXPECT_EQ(reset.count(), 1);
    EXPECT_EQ(changed.count(), 1);
    // The marks belong to waypoint 1, so the table of waypoint 0 is empty.
    EXPECT_EQ(model.rowCount(), 0);
    EXPECT_EQ(model.waypointIndex(), 0);
}

TEST_F(RoutesEventModelTest, DeletingRowsZeroAndOneOfThreeLeavesTheThird)
{
    addThree();
    // Remembered by id, because the row numbers shift once marks are deleted.
    const uint64_t third = marks()[2].id;
    // Rows 5 and -1 do not exist and are passed over. Deleting 0 and then 1 without allowing for
    // the shift would hit the former row 2, the very mark that has to stay.
    model.btnDeletePointsClicked({0, 1, 5, -1});
    ASSERT_EQ(marks().size(), 1u);
    EXPECT_EQ(marks().front().id, third);
    const Route drawn = builder->route();
    ASSERT_EQ(drawn.waypoints[1].eventMarks.size(), 1u);
    EXPECT_EQ(drawn.waypoints[1].eventMarks.front().id, third);
    EXPECT_EQ(drawnMarks(mainScene()->snapshot().layers).size(), 1u);
}

// Marks that share an id (made without a builder, or kept in a stored route) are deleted by
// the rows chosen, not by the first mark with the id.
TEST_F(RoutesEventModelTest, DeletedRowsAreTheChosenMarksEvenWhenTheirIdsAreEqual)
{
    // Without a builder no distinct ids are handed out, so the three marks end up with equal ones.
    model.setRoute(nullptr, route);
    addThree();
    for (size_t i = 0; i < marks().size(); ++i) {
        // The descriptions "0", "1" and "2" tell the marks apart where the ids cannot.
        marks()[i].description = std::to_wstring(i);
    }
    ASSERT_EQ(marks()[0].id, marks()[2].id);
    // The rows come unsorted and row 2 comes twice; it must count once, leaving the mark described
    // as "1".
    model.btnDeletePointsClicked({2, 0, 2});
    ASSERT_EQ(marks().size(), 1u);
    EXPECT_EQ(marks().front().description, L"1");
}

TEST_F(RoutesEventModelTest, AnUnknownIdIsRefusedAndChangesNothing)
{
    addThree();
    // A copy, since marks() would show the changed state after a wrong deletion or move.
    const std::vector<RouteEventMark> before = marks();
    QSignalSpy selected(&model, &RoutesEventModel::selectPoint);
    QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
    // Lies well above the highest id made here, so no mark of this route can have it.
    const unsigned long unknown = before.back().id + 1000;
    EXPECT_FALSE(model.deleteEventPoint(unknown));
    EXPECT_FALSE(model.setEventPointPosition(unknown, QGeoCoordinate(59.9, 10.72)));
    EXPECT_FALSE(model.setSelectedEventPoint(unknown));
    // A mark of another waypoint is not one of the shown waypoint's.
    model.setWaypointIndex(0);
    EXPECT_FALSE(model.deleteEventPoint(before.front().id));
    model.setWaypointIndex(1);
    ASSERT_EQ(marks().size(), 3u);
    for (size_t i = 0; i < before.size(); ++i) {
        EXPECT_EQ(marks()[i].position, before[i].position);
    }
    EXPECT_EQ(selected.count(), 0);
    EXPECT_EQ(changed.count(), 0);
    EXPECT_EQ(builder->route().waypoints[1].eventMarks.size(), 3u);

    EXPECT_TRUE(model.setSelectedEventPoint(before[2].id));
    ASSERT_EQ(selected.count(), 1);
    // The signal carries the row, 2, and not the id that was passed in.
    EXPECT_EQ(selected.front().front().toInt(), 2);
}

// Texts that do not read leave the mark as it was; a role that the model does not have does
// nothing at all.
TEST_F(RoutesEventModelTest, EditedFieldsAndWhatIsRefused)
{
    addThree();
    const QGeoCoordinate before = marks()[1].position;
    QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
    struct Case {
        const char* role;
        QVariant value;
        bool changes;
    };
    // The first latitude has 61 minutes, and the longitude has two degree digits where the table
    // writes three, as in 010°42.000'E. "LatRole" shows that role names are matched by case, and
    // "nameRole" is not a role of this model.
    const Case cases[] = {
        {"latRole", QString::fromUtf8("59°61.000'N"), false},
        {"latRole", QStringLiteral("abc"), false},
        {"lonRole", QString::fromUtf8("10°42.000'E"), false},
        {"distAlarmRole", QStringLiteral("far"), false},
        {"timeAlarmRole", QStringLiteral("soon"), false},
        {"LatRole", QString::fromUtf8("59°54.000'N"), false},
        {"nameRole", QStringLiteral("x"), false},
    };
    for (const Case& c : cases) {
        model.setRouteEventData(1, QString::fromLatin1(c.role), c.value);
        EXPECT_EQ(marks()[1].position, before) << c.role;
    }
    EXPECT_EQ(changed.count(), 0);
    EXPECT_EQ(marks()[1].distAlarm, 0.0);
    EXPECT_EQ(marks()[1].timeAlarm, 0);

    model.setRouteEventData(1, "descriptionRole", QStringLiteral("Call the pilot"));
    model.setRouteEventData(1, "distAlarmRole", 1.25);
    // A number sent as text is accepted as long as it converts, unlike "soon" above.
    model.setRouteEventData(1, "timeAlarmRole", QStringLiteral("15"));
    model.setRouteEventData(3, "descriptionRole", QStringLiteral("no such row"));
    // Four calls but three signals: row 3 is past the last mark and is ignored.
    EXPECT_EQ(changed.count(), 3);
    EXPECT_EQ(value(1, EventRoles::descriptionRole).toString(), "Call the pilot");
    EXPECT_EQ(value(1, EventRoles::distAlarmRole).toDouble(), 1.25);
    EXPECT_EQ(value(1, EventRoles::timeAlarmRole).toInt(), 15);
}

// The texts a row shows, sent back as the editors do when a cell is left unchanged, keep a
// mark that lies off the table's resolution where it is.
TEST_F(RoutesEventModelTest, TheShownTextSentBackKeepsTheMark)
{
    // The latitude has 53.8274 minutes, which three decimals cut to 53.827, or about 59.897117
    // degrees when read back. The longitude is the closest double below 10.7 and is shown as
    // exactly 42 minutes. Storing either text as read would shift the mark.
    const QGeoCoordinate offGrid(59.89712345678, std::nextafter(10.7, 0.0));
    ASSERT_TRUE(model.createEventPoint(offGrid));
    QSignalSpy edited(&model, &RoutesEventModel::marksEdited);
    for (const int role : {int(EventRoles::latRole), int(EventRoles::lonRole)}) {
        const QString shown = value(0, role).toString();
        // Edits are addressed by role name, so the number is looked up in roleNames() first.
        model.setRouteEventData(0, QString::fromUtf8(model.roleNames().value(role)), shown);
    }
    EXPECT_EQ(marks().front().position, offGrid);
    EXPECT_EQ(value(0, EventRoles::lonRole).toString(), QString::fromUtf8("010°42.000'E"));
    EXPECT_EQ(edited.count(), 0);
}

TEST_F(RoutesEventModelTest, ATypedLatitudeStaysOffTheChartAndADragMovesBoth)
{
    addThree();
    const uint64_t id = marks()[0].id;
    const QGeoCoordinate drawnBefore = builder->route().waypoints[1].eventMarks[0].position;
    model.setRouteEventData(0, "latRole", QString::fromUtf8("59°54.000'N"));
    // 54 minutes are 54/60 of a degree, hence 59.9.
    EXPECT_DOUBLE_EQ(marks()[0].position.latitude(), 59.9);
    // The typed value is in the editor's copy alone; the builder and the picture keep the old
    // place until something moves the mark there, as the drag below does.
    EXPECT_EQ(builder->route().waypoints[1].eventMarks[0].position, drawnBefore);
    EXPECT_EQ(drawnMarks(mainScene()->snapshot().layers).front(), drawnBefore);

    // Set up after the typed edit, so that the single signal counted belongs to the drag.
    QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
    const QGeoCoordinate dragged(59.8992, 10.7188);
    ASSERT_TRUE(model.setEventPointPosition(id, dragged));
    ASSERT_EQ(changed.count(), 1);
    const QVector<int> roles = changed.front().at(2).value<QVector<int>>();
    // Both coordinates are announced in one signal, so a view does not show a half-moved mark.
    EXPECT_EQ(roles, (QVector<int>{EventRoles::latRole, EventRoles::lonRole}));
    EXPECT_EQ(marks()[0].position, dragged);
    EXPECT_EQ(builder->route().waypoints[1].eventMarks[0].position, dragged);
    EXPECT_EQ(drawnMarks(mainScene()->snapshot().layers).front(), dragged);
}

TEST_F(RoutesEventModelTest, TheMainSceneCentresOnAMarkAndGivesTheCentreForANewOne)
{
    addThree();
    auto scene = mainScene();
    model.centerOnRouteEvent(2);
    QGeoCoordinate centre;
    ASSERT_TRUE(scene->getSceneCenter(centre));
    EXPECT_NEAR(centre.latitude(), marks()[2].position.latitude(), 1e-9);
    EXPECT_NEAR(centre.longitude(), marks()[2].position.longitude(), 1e-9);
    // Rows outside the marks leave the chart where it is.
    model.centerOnRouteEvent(3);
    model.centerOnRouteEvent(-1);
    QGeoCoordinate still;
    ASSERT_TRUE(scene->getSceneCenter(still));
    // Compared exactly, not within a tolerance: a refused row must not touch the centre at all.
    EXPECT_EQ(still, centre);

    // The button takes no position; the new mark goes to the centre of the main scene, so the
    // centre is first moved to a known place away from the marks.
    ASSERT_TRUE(scene->setSceneCenter(QGeoCoordinate(59.90, 10.72)));
    model.btnCreatePointClicked();
    // The new mark is appended, which makes it row 3.
    ASSERT_EQ(marks().size(), 4u);
    EXPECT_NEAR(marks()[3].position.latitude(), 59.90, 1e-9);
    EXPECT_NEAR(marks()[3].position.longitude(), 10.72, 1e-9);
    EXPECT_FALSE(app->logger->contains("failed to get coords"));
}

} // namespace
