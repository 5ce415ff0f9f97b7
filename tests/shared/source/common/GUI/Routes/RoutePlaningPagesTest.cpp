#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QQmlContext>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QTest>
#include <QtQuickTest/quicktest.h>

#include <algorithm>
#include <functional>
#include <memory>

#include "GUI/GuiBase.h"
#include "GUI/Routes/RoutesEditModel.h"
#include "GUI/Routes/RoutesEventModel.h"
#include "GUI/Routes/RoutesListModel.h"
#include "GUI/SceneControls/VLMWindow.h"
#include "QmlWarnings.h"
#include "QuickPageHelpers.h"
#include "SdkManagerStandIn.h"
#include "Settings/EcsSettings.h"
#include "Settings/Settings.h"
#include "Settings/VesselSettings.h"
#include "StartedApplication.h"
#include "Voyage/Routes.h"
#include "managers/RouteBuilderStandIn.h"
#include "managers/RoutesManagerStandIn.h"
#include "routesdb/RoutesStandIn.h"
#include "scene/SdkScene.h"

using velmora::ecs::App;
using velmora::ecs::RouteSP;
using velmora::ecs::gui::RoutesEditModel;
using velmora::ecs::gui::RoutesListModel;
using ES = velmora::ecs::settings::EcsSettings;
using VS = velmora::ecs::settings::VesselSettings;

// The on-screen keyboard's model as the pages see it, recording what they set.
class RecordingKeyboardModel : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool isKeyboardVisible READ isKeyboardVisible WRITE setKeyboardVisible NOTIFY isKeyboardVisibleChanged)
public:
    // The getter, setter and signal back the Q_PROPERTY, so QML can bind to the value and assign
    // it as it would with the real model.
    bool isKeyboardVisible() const { return m_visible; }
    void setKeyboardVisible(bool visible)
    {
        // Counted before the comparison, so a write that leaves the value as it was is counted
        // too. The signal below goes out only on a real change, which keeps a QML binding that
        // writes the property back from looping.
        ++sets;
        if (m_visible != visible) {
            m_visible = visible;
            emit isKeyboardVisibleChanged();
        }
    }
    // Nothing sets this back to zero, so it counts the writes since the suite began and not those
    // of a single test.
    int sets = 0;

signals:
    void isKeyboardVisibleChanged();

private:
    bool m_visible = false;
};

namespace {

using ecs_test::findQuickItem;

// Fixture with suite-wide state: the static members are built once, and SetUp() and TearDown()
// only deal with warnings and with an edit left open. A test must set every setting it relies on,
// since an earlier one may have changed it.
class RoutePlaningPagesTest : public ::testing::Test {
protected:
    // The order matters. The warning handler goes in first so that it also sees the start, the
    // database needs the application's root directory and logger, and the application must have
    // its database manager before start().
    static void SetUpTestSuite()
    {
        ecs_test::QmlWarnings::install();
        app = new ecs_test::StartedApplication;
        db = std::make_shared<platform::RoutesStandIn>(platform::RoutesStandIn::defaultLocation(app->root.path()),
                                                       app->logger);
        App::GetInstance()->setRoutesDatabaseManager(db->getRoutesDatabaseManager());
        app->start();
        // Set after start(). A context property does not take ownership of the object, so the
        // suite keeps the pointer and deletes it in TearDownTestSuite().
        keyboard = new RecordingKeyboardModel;
        App::GetInstance()->GetRootContext()->setContextProperty("KeyboardModel", keyboard);
    }
    // Takes things down roughly in reverse: the QML context lets go of the keyboard model first,
    // then the application goes while the model and the database still exist, and these two are
    // released last.
    static void TearDownTestSuite()
    {
        if (App::GetInstance()->GetRootContext() != nullptr) {
            App::GetInstance()->GetRootContext()->setContextProperty("KeyboardModel", nullptr);
        }
        delete app;
        app = nullptr;
        delete keyboard;
        keyboard = nullptr;
        db.reset();
        ecs_test::QmlWarnings::remove();
    }
    // The result is dropped on purpose: it empties the collected warnings, so that those from the
    // start or from between tests are not charged to this test.
    void SetUp() override { ecs_test::QmlWarnings::take(); }
    void TearDown() override
    {
        // A running operation has to end before the edit is cancelled. Cancelling leaves the next
        // test with no route being edited, and it comes before the warnings are read so that
        // warnings from leaving the page count as well.
        idle();
        if (editor()->isEditing()) {
            editor()->btnCancelEditRouteClicked();
        }
        const QStringList warnings = ecs_test::QmlWarnings::take();
        EXPECT_TRUE(warnings.isEmpty()) << warnings.join("\n").toStdString();
    }

    static QQuickWindow* window() { return App::GetInstance()->GetGui()->getQuickWindow(0); }
    // Searches from the window's content item at each call. List rows are made and destroyed as
    // the model changes, so tests look items up again instead of keeping pointers for long.
    static QQuickItem* item(const QString& name) { return findQuickItem(window()->contentItem(), name); }
    static RoutesEditModel* editor() { return App::GetInstance()->GetGui()->m_routesEditModel; }
    static RoutesListModel* list() { return App::GetInstance()->GetGui()->m_routesListModel; }
    static ES* ecs() { return App::GetInstance()->GetSettings()->ecsSettings(); }
    static VS* vessel() { return App::GetInstance()->GetSettings()->vesselSettings(); }
    static std::shared_ptr<platform::SdkScene> mainScene() { return app->sdk->scene("main"); }
    // Waits until the edit model is no longer busy. A failed assertion here returns from this
    // helper only and the calling test runs on, although the failure is recorded. The same holds
    // for the other void helpers with ASSERT macros.
    static void idle() { ASSERT_TRUE(ecs_test::waitUntil([] { return !editor()->isBusy(); })); }
    static bool shown(QQuickItem* it) { return ecs_test::shownOnPage(it); }
    static void click(const QString& name, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        // The item is handed over as a lookup and not as a pointer, so the helper can resolve the
        // name itself.
        ASSERT_TRUE(ecs_test::clickWhenClickable(window(), [&] { return item(name); }, modifiers)) << name.toStdString();
    }
    // Clicks up to five times and gives the condition five seconds after each click, so a wait can
    // last some 25 seconds plus the clicks. Because the click may be repeated, it suits buttons
    // that open a page or dialog and not toggles, where a second click would undo the first.
    static bool clickUntil(const QString& name, const std::function<bool()>& condition)
    {
        for (int attempt = 0; attempt < 5; ++attempt) {
            click(name);
            if (ecs_test::waitUntil(condition, 5000)) {
                return true;
            }
        }
        return false;
    }
    static QString text(const QString& name) { return item(name)->property("text").toString(); }
    static bool enabled(const QString& name) { return item(name) != nullptr && item(name)->isEnabled(); }
    // Replaces a field's text as the user types it, and leaves it with Enter.
    static void type(const QString& name, const QString& value)
    {
        // A row's field is made at the list's next layout, after the row is in the model.
        ASSERT_TRUE(ecs_test::waitUntil([&] { return item(name) != nullptr; })) << name.toStdString();
        // From here on the same pointer is used to the end, so the row must not be rebuilt while
        // its text is being typed.
        QQuickItem* field = item(name);
        field->forceActiveFocus();
        ASSERT_TRUE(ecs_test::waitUntil([field] { return field->hasActiveFocus(); })) << name.toStdString();
        // With everything selected, the first typed character replaces the old text. An empty
        // value has no such character, which is why Delete is sent for it.
        QMetaObject::invokeMethod(field, "selectAll");
        if (value.isEmpty()) {
            QTest::keyClick(window(), Qt::Key_Delete);
        }
        for (const QChar c : value) {
            // toLatin1() gives 0 for a character outside Latin-1, so values passed to type() have
            // to stay within that set.
            QTest::keyClick(window(), c.toLatin1());
        }
        QTest::keyClick(window(), Qt::Key_Return);
        // Done typing: the user taps elsewhere, which takes the on-screen keyboard away too.
        field->setFocus(false);
        // Lets handlers queued by the loss of focus run before the caller looks at the result.
        QCoreApplication::processEvents();
    }
    static void screenshot(const char* name) { ecs_test::saveScreenshot(window(), name); }
    static void showRoutes()
    {
        QQuickItem* basement = item("basement");
        ASSERT_NE(basement, nullptr);
        // The function is called by name through the meta-object system. Untyped parameters of a
        // QML function are QVariants, so both arguments have to be wrapped to match its signature.
        QMetaObject::invokeMethod(basement, "showBasementWidget", Q_ARG(QVariant, QString("Routes")),
                                  Q_ARG(QVariant, true));
        ASSERT_TRUE(ecs_test::waitUntil([] { return shown(item("routesWidget")); }));
    }
    // A new route in the planning page, with waypoints at these positions.
    static void planNew(const std::vector<QGeoCoordinate>& points)
    {
        showRoutes();
        // An earlier test may have left the widget on another page. Mode 0 is the one in which the
        // create button can be reached.
        if (list()->getWidgetMode() != 0) {
            list()->setWidgetMode(0);
        }
        ASSERT_TRUE(clickUntil("createButton", [] { return shown(item("routePlaningPage")); }));
        idle();
        for (size_t i = 0; i < points.size(); ++i) {
            // Each insertion is waited for before the next, so the index i always equals the
            // number of waypoints already there and the points keep the order of the vector.
            editor()->insertWaypoint(static_cast<unsigned>(i), points[i]);
            idle();
        }
        // The model has the rows before the view does. Waiting for the last row means that tests
        // can address the row items straight away; with no points there is nothing to wait for.
        ASSERT_TRUE(ecs_test::waitUntil([&points] {
            return points.empty() || shown(item("planingRow_" + QString::number(points.size() - 1)));
        }));
    }

    // These three are created in SetUpTestSuite() and are null outside the suite's run. The
    // keyboard and the database must outlive the application that uses them.
    static ecs_test::StartedApplication* app;
    static std::shared_ptr<platform::RoutesStandIn> db;
    static RecordingKeyboardModel* keyboard;
};

ecs_test::StartedApplication* RoutePlaningPagesTest::app = nullptr;
std::shared_ptr<platform::RoutesStandIn> RoutePlaningPagesTest::db;
RecordingKeyboardModel* RoutePlaningPagesTest::keyboard = nullptr;

// Start point of most routes here. The others are derived from it with a distance in metres and an
// azimuth in degrees, so leg lengths are known without writing out coordinates.
const QGeoCoordinate kHarbour(59.860, 10.690);

TEST_F(RoutePlaningPagesTest, TheButtonsFollowTheRowsAndTheName)
{
    planNew({});
    EXPECT_EQ(text("routeNameField"), "New route");
    // The chart window's state is read next to the page: 2 while the route is edited, and 1 again
    // after the cancel at the end.
    auto* window = qobject_cast<velmora::ecs::gui::VLMWindow*>(App::GetInstance()->GetGui()->getWindow(0));
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->getCurrentStateType(), 2);
    // The buttons are checked before the insertion, so the passes see routes of 0, 1 and 2
    // waypoints, and only the last finds them enabled. The third insertion leaves a route of three
    // for the name checks below.
    for (int waypoints = 0; waypoints < 3; ++waypoints) {
        SCOPED_TRACE(waypoints);
        EXPECT_EQ(enabled("saveRouteButton"), waypoints >= 2);
        EXPECT_EQ(enabled("checkRouteButton"), waypoints >= 2);
        EXPECT_EQ(enabled("calculateXtdButton"), waypoints >= 2);
        // The distance grows with the count: 0 m, which is the harbour itself, then 500 m and 1000
        // m along the same bearing.
        editor()->insertWaypoint(static_cast<unsigned>(waypoints), kHarbour.atDistanceAndAzimuth(500.0 * waypoints, 30));
        idle();
        ASSERT_TRUE(ecs_test::waitUntil([waypoints] { return shown(item("planingRow_" + QString::number(waypoints))); }));
    }
    // There are enough waypoints by now, so the empty name alone is what disables saving. The
    // model takes the empty text instead of keeping the old name.
    type("routeNameField", "");
    EXPECT_EQ(editor()->editRouteName(), "");
    EXPECT_FALSE(enabled("saveRouteButton"));
    EXPECT_GT(keyboard->sets, 0);
    type("routeNameField", "Tarnvik-2");
    EXPECT_EQ(editor()->editRouteName(), "Tarnvik-2");
    EXPECT_TRUE(enabled("saveRouteButton"));

    // Cancel goes back to the table and the chart's viewing state.
    click("cancelRouteButton");
    ASSERT_TRUE(ecs_test::waitUntil([] { return shown(item("routesTablePage")); }));
    EXPECT_FALSE(editor()->isEditing());
    EXPECT_EQ(window->getCurrentStateType(), 1);
}

// Rows picked with the multi-selection (and Shift for a range) are deleted together; the
// chart's selection of a waypoint leaves the multi-selection for that one row.
TEST_F(RoutePlaningPagesTest, SelectedRowsAreDeletedTogether)
{
    std::vector<QGeoCoordinate> points;
    for (int i = 0; i < 5; ++i) {
        points.push_back(kHarbour.atDistanceAndAzimuth(400.0 * i, 30));
    }
    planNew(points);
    for (int i = 0; i < 5; ++i) {
        // Names the rows P1 to P5. Row numbers shift on deletion, so the names are what tells
        // which waypoints survived.
        editor()->wpDataNewValue({i}, "nameRole", QString("P%1").arg(i + 1));
    }
    QQuickItem* page = item("routePlaningPage");
    EXPECT_FALSE(enabled("deleteWpButton"));
    click("selectButton");
    ASSERT_TRUE(page->property("multiSelect").toBool());
    // Rows 1 and 3 are P2 and P4. They are not adjacent, so deleting row 1 moves P4 to row 2
    // before its turn could come; the result P1, P3, P5 shows that the shift did no harm.
    click("indexCell_1");
    click("indexCell_3");
    EXPECT_EQ(text("selectButton"), "Select (2)");
    ASSERT_TRUE(enabled("deleteWpButton"));
    click("deleteWpButton");
    idle();
    ASSERT_EQ(editor()->rowCount(), 3);
    EXPECT_EQ(editor()->getWpName(0), "P1");
    EXPECT_EQ(editor()->getWpName(1), "P3");
    EXPECT_EQ(editor()->getWpName(2), "P5");

    // Multi-selection is still on after the deletion. The plain click gives the range its start
    // and the Shift click its end, so rows 0, 1 and 2 are selected although row 1 was not clicked.
    click("indexCell_0");
    click("indexCell_2", Qt::ShiftModifier);
    EXPECT_EQ(page->property("selectedRows").toList().size(), 3);
    // Emits the model's signal directly in place of a chart click. Row 1 was already part of the
    // range, so the shrink to one row shows that the old selection is replaced and not added to.
    emit editor()->selectWp(1);
    EXPECT_FALSE(page->property("multiSelect").toBool());
    const QVariantList selected = page->property("selectedRows").toList();
    ASSERT_EQ(selected.size(), 1);
    EXPECT_EQ(selected.at(0).toInt(), 1);
}

TEST_F(RoutePlaningPagesTest, CheckRouteAsksFirstOnlyWhenKindsAreLeftOut)
{
    planNew({kHarbour, kHarbour.atDistanceAndAzimuth(800, 20)});
    const auto engine = app->sdk->sdkManager()->routesManager();
    // The engine lives as long as the suite, so checks are counted relative to this number and not
    // from zero.
    const int checks = engine->checkCount();
    click("checkRouteButton");
    ASSERT_TRUE(ecs_test::waitUntil([&] { return engine->checkCount() == checks + 1; }));
    EXPECT_FALSE(shown(item("planingAuditQuestion")));
    // The first check must have ended before the settings change, or the second click could meet a
    // busy editor.
    idle();

    QVariantMap settings = editor()->getRouteCheckSettings();
    // The settings map goes back as it was read. With false as the fourth argument the question
    // appears and names the safe water buoys.
    editor()->setRouteCheckSettings(0, 0, 0.0, false, settings);
    ASSERT_TRUE(clickUntil("checkRouteButton", [] { return shown(item("planingAuditQuestion")); }));
    EXPECT_EQ(item("planingAuditQuestion")->property("text").toString(), "Safe Water Buoys");
    // While the question is open no check has started. It runs only after the answer, which is
    // given by emitting the dialog's applied signal by name.
    EXPECT_EQ(engine->checkCount(), checks + 1);
    QMetaObject::invokeMethod(item("planingAuditQuestion"), "applied");
    ASSERT_TRUE(ecs_test::waitUntil([&] { return engine->checkCount() == checks + 2; }));

    ASSERT_TRUE(clickUntil("calculateXtdButton", [] { return shown(item("calculateXtdQuestion")); }));
    EXPECT_EQ(item("calculateXtdQuestion")->property("title").toString(), "Calculate route XTD?");
    // Closed without applying, so the test ends with no cross-track calculation begun.
    QMetaObject::invokeMethod(item("calculateXtdQuestion"), "close");
}

TEST_F(RoutePlaningPagesTest, ShortDistancesInCablesOrMetresAndTheStatusColours)
{
    planNew({kHarbour, kHarbour.atDistanceAndAzimuth(800, 20), kHarbour.atDistanceAndAzimuth(1600, 20)});
    vessel()->setSetting(VS::TURN_RADIUS, 0.1, false);
    // The first argument is a list of rows, so one call gives waypoints 0 and 1 the same radius,
    // half of the vessel's 0.1.
    editor()->wpDataNewValue({0, 1}, "turnRadiusRole", 0.05);
    idle();
    // The stored 0.05 nautical miles never changes, only its display does. Setting 0 shows cables,
    // ten to the mile, so 0.50; setting 1 shows metres, 0.05 * 1852 = 92.6, rounded to 93.
    ecs()->setSetting(ES::UNITS_SMALL_DISTANCE, 0, false);
    ASSERT_TRUE(ecs_test::waitUntil([] { return text("turnRadiusField_0") == "0.50"; })) << text("turnRadiusField_0").toStdString();
    ecs()->setSetting(ES::UNITS_SMALL_DISTANCE, 1, false);
    ASSERT_TRUE(ecs_test::waitUntil([] { return text("turnRadiusField_0") == "93"; })) << text("turnRadiusField_0").toStdString();

    const QColor orange("#FFA100");
    EXPECT_NE(item("turnRadiusField_1")->property("color").value<QColor>(), orange);
    // Row 1 goes to 0.2, above the vessel's 0.1, and turns orange, while row 0 stays at 0.05 and
    // keeps its colour. The colour is therefore decided for each row.
    editor()->wpDataNewValue({1}, "turnRadiusRole", 0.2);
    ASSERT_TRUE(ecs_test::waitUntil([&] { return item("turnRadiusField_1")->property("color").value<QColor>() == orange; }));
    EXPECT_NE(item("turnRadiusField_0")->property("color").value<QColor>(), orange);

    // A limit above the minimum distance to hazards, recoloured after the change.
    QVariantMap settings = editor()->getRouteCheckSettings();
    editor()->setRouteCheckSettings(0, 100, 0.0, true, settings);
    // The two sides differ by a factor of ten so that one wait can prove both: port at 0.1 has to
    // turn orange while starboard at 0.01 does not, which shows that each side is judged
    // separately.
    editor()->wpDataNewValue({0}, "devPortRole", 0.1);
    editor()->wpDataNewValue({0}, "devStarRole", 0.01);
    ASSERT_TRUE(ecs_test::waitUntil([&] {
        return item("xtdPortField_0")->property("color").value<QColor>() == orange &&
               item("xtdStbdField_0")->property("color").value<QColor>() != orange;
    }));

    // Typed in metres, stored in nautical miles.
    type("turnRadiusField_2", "185");
    idle();
    // 185 / 1852 is about 0.0999. The tight tolerance means that the typed number is converted as
    // it is, without rounding to the digits the table shows.
    EXPECT_NEAR(editor()->editableRoute()->waypoints[2].turnRadius, 185.0 / 1852.0, 1e-9);
    screenshot("route-planning-mode-1");
}

// A latitude typed into the table: minutes the model would not read are red and not sent, the
// field then shows the waypoint's value again; the hemisphere toggles with the number.
TEST_F(RoutePlaningPagesTest, CoordinatesAreTypedWithTheirHemisphere)
{
    planNew({kHarbour, kHarbour.atDistanceAndAzimuth(800, 20)});
    const QString shownBefore = text("latRoleEdit_1");
    const double before = editor()->editableRoute()->waypoints[1].position.latitude();
    // Typed by hand and not with type(), because that helper ends with Enter and drops the focus,
    // while the colour has to be read with the text still in the field.
    QQuickItem* field = item("latRoleEdit_1");
    ASSERT_NE(field, nullptr);
    field->forceActiveFocus();
    ASSERT_TRUE(ecs_test::waitUntil([field] { return field->hasActiveFocus(); }));
    QMetaObject::invokeMethod(field, "selectAll");
    // The digits fill the field as 59 degrees and 75.000 minutes, and minutes of 60 or more are
    // not a valid latitude.
    for (const char c : std::string("5975000")) {
        QTest::keyClick(window(), c);
    }
    EXPECT_EQ(field->property("color").value<QColor>(), QColor("#C11C1C"));
    field->setFocus(false);
    window()->contentItem()->forceActiveFocus();
    QCoreApplication::processEvents();
    // Compared exactly: the refused entry must not touch the value at all, not even by rounding it
    // to what the table shows.
    EXPECT_EQ(editor()->editableRoute()->waypoints[1].position.latitude(), before);
    EXPECT_EQ(text("latRoleEdit_1"), shownBefore);

    type("latRoleEdit_1", "5954000");
    idle();
    // 59 degrees and 54.000 minutes is 59 + 54 / 60 = 59.9.
    EXPECT_DOUBLE_EQ(editor()->editableRoute()->waypoints[1].position.latitude(), 59.9);
    EXPECT_NE(item("latRoleEdit_1")->property("color").value<QColor>(), QColor("#C11C1C"));
    click("lonRoleHemisphere_1");
    idle();
    // The hemisphere is kept as the sign of the longitude, so one click turns about 10.69 east
    // into the same number west, below zero.
    EXPECT_LT(editor()->editableRoute()->waypoints[1].position.longitude(), 0.0);
    ASSERT_TRUE(ecs_test::waitUntil([] { return text("lonRoleHemisphere_1") == "'W"; }));
}

// Escape in a coordinate cell nobody edited sends nothing: the waypoint off the table's
// resolution stays where it is. After an edit, Escape applies it as leaving the cell does.
TEST_F(RoutePlaningPagesTest, EscapeInAnUntouchedCoordinateCellSendsNothing)
{
    planNew({kHarbour, kHarbour.atDistanceAndAzimuth(800, 20)});
    const QGeoCoordinate before = editor()->editableRoute()->waypoints[1].position;
    // The spy catches a write that the position check might miss, for example one that sends the
    // same value again.
    QSignalSpy changes(editor(), &QAbstractItemModel::dataChanged);
    for (const char* name : {"latRoleEdit_1", "lonRoleEdit_1"}) {
        SCOPED_TRACE(name);
        QQuickItem* field = item(name);
        ASSERT_NE(field, nullptr);
        field->forceActiveFocus();
        ASSERT_TRUE(ecs_test::waitUntil([field] { return field->hasActiveFocus(); }));
        // Both columns are visited, and each must give up the focus on Escape. If leaving sent the
        // displayed text, the calculated position would be rounded to the digits shown.
        QTest::keyClick(window(), Qt::Key_Escape);
        ASSERT_TRUE(ecs_test::waitUntil([field] { return !field->hasActiveFocus(); }));
        QCoreApplication::processEvents();
    }
    idle();
    EXPECT_EQ(changes.count(), 0);
    EXPECT_EQ(editor()->editableRoute()->waypoints[1].position, before);

    QQuickItem* field = item("latRoleEdit_1");
    field->forceActiveFocus();
    ASSERT_TRUE(ecs_test::waitUntil([field] { return field->hasActiveFocus(); }));
    QMetaObject::invokeMethod(field, "selectAll");
    for (const char c : std::string("5954000")) {
        QTest::keyClick(window(), c);
    }
    // The same key after typing takes the other path: the latitude becomes 59.9, and the exact
    // comparison of the longitude shows that only the edited column was written.
    QTest::keyClick(window(), Qt::Key_Escape);
    idle();
    EXPECT_DOUBLE_EQ(editor()->editableRoute()->waypoints[1].position.latitude(), 59.9);
    EXPECT_EQ(editor()->editableRoute()->waypoints[1].position.longitude(), before.longitude());
}

TEST_F(RoutePlaningPagesTest, LegGeometryTogglesBetweenGreatCircleAndRhumbLine)
{
    planNew({kHarbour, kHarbour.atDistanceAndAzimuth(800, 20)});
    // A new leg is a great circle, stored as 1; a rhumb line is stored as 0. The two clicks go
    // from 1 to 0 and back.
    EXPECT_EQ(text("legGeometry_0"), "GC");
    click("legGeometryCell_0");
    idle();
    EXPECT_EQ(editor()->editableRoute()->waypoints[0].legGeometry, 0);
    ASSERT_TRUE(ecs_test::waitUntil([] { return text("legGeometry_0") == "RL"; }));
    // The route builder holds a route of its own, which is checked as well so that the change is
    // known to have reached it and not only the table's model.
    const auto builder = app->sdk->sdkManager()->routesManager()->routeBuilder();
    ASSERT_TRUE(builder);
    EXPECT_EQ(builder->route().waypoints[0].legGeometry, 0);
    click("legGeometryCell_0");
    idle();
    EXPECT_EQ(editor()->editableRoute()->waypoints[0].legGeometry, 1);
}

TEST_F(RoutePlaningPagesTest, TheScheduleTakesStaysAndDeparturesButNotOnTheEnds)
{
    // 1852 m is one nautical mile, so the three waypoints lie one and two miles from the start on
    // one bearing.
    planNew({kHarbour, kHarbour.atDistanceAndAzimuth(1852, 20), kHarbour.atDistanceAndAzimuth(3704, 20)});
    ASSERT_TRUE(clickUntil("scheduleButton", [] { return shown(item("routesSchedulePage")); }));
    EXPECT_EQ(text("scheduleTitle"), "Schedule planning");
    ASSERT_TRUE(ecs_test::waitUntil([] { return shown(item("stayText_0")); }));
    // The first waypoint has no arrival and takes no stay, so its row shows a placeholder text in
    // place of an entry field.
    EXPECT_EQ(text("stayText_0"), "-- -- --");
    EXPECT_FALSE(shown(item("stayField_0")));
    EXPECT_EQ(text("scheduleEta_0"), RoutesEditModel::kNoTime);

    type("stayField_1", "010203");
    idle();
    // The six digits are days, hours and minutes: 1 * 86400 + 2 * 3600 + 3 * 60 = 93780 seconds.
    EXPECT_EQ(editor()->editableRoute()->waypoints[1].stayTime, 93780);
    ASSERT_TRUE(ecs_test::waitUntil([] { return text("stayField_1") == "01 02 03"; }));

    // No picker on the last row; a picker with the shown time on the others.
    click("scheduleEtdCell_2");
    EXPECT_FALSE(shown(item("scheduleEtdDialog")));
    click("scheduleEtdCell_1");
    ASSERT_TRUE(ecs_test::waitUntil([] { return shown(item("scheduleEtdDialog")); }));
    EXPECT_EQ(text("scheduleEtdField"), text("scheduleEtd_1"));
    screenshot("route-schedule-mode-11");
    // Before the arrival is refused.
    const int64_t eta = editor()->routeWaypointSchedule()->at(1).eta;
    item("scheduleEtdField")->setProperty("text", QDateTime::fromSecsSinceEpoch(eta - 3600).toString("dd.MM.yyyy hh:mm"));
    // A refused time leaves the dialog open and the stay at its old value, so the user can correct
    // the entry.
    QMetaObject::invokeMethod(item("scheduleEtdDialog"), "applied");
    EXPECT_TRUE(shown(item("scheduleEtdDialog")));
    EXPECT_EQ(editor()->editableRoute()->waypoints[1].stayTime, 93780);
    // Cuts the arrival to a whole minute and adds ten, because the field has no seconds and would
    // lose them. An eta of 1000 gives 960 + 600 = 1560.
    const int64_t later = (eta / 60) * 60 + 600;
    item("scheduleEtdField")->setProperty("text", QDateTime::fromSecsSinceEpoch(later).toString("dd.MM.yyyy hh:mm"));
    QMetaObject::invokeMethod(item("scheduleEtdDialog"), "applied");
    EXPECT_FALSE(shown(item("scheduleEtdDialog")));
    idle();
    // The stay comes in whole minutes, one more than the full minutes between arrival and
    // departure. With the eta of 1000 the difference is 560 seconds, 9 full minutes, so 540 + 60 =
    // 600 is expected.
    EXPECT_EQ(editor()->editableRoute()->waypoints[1].stayTime, ((later - eta) / 60) * 60 + 60);
    click("scheduleBackButton");
    ASSERT_TRUE(ecs_test::waitUntil([] { return shown(item("routePlaningPage")); }));
}

// As a navigator new to the console: a route created in the table, clicked onto the harbour
// chart, one waypoint dragged, a radius and a name typed, checked against the wreck and its
// hazard list read, an event mark clicked onto the chart, a stay planned, a check criterion
// left out, and saved. The stored route is version 1 and valid RTZ 1.2.
TEST_F(RoutePlaningPagesTest, ANewUserPlansARouteOnTheHarbourChart)
{
    // The steps of planNew() are repeated without its waypoints, which are to come from clicks on
    // the chart.
    showRoutes();
    list()->setWidgetMode(0);
    ASSERT_TRUE(clickUntil("createButton", [] { return shown(item("routePlaningPage")); }));
    idle();
    auto scene = mainScene();
    ASSERT_TRUE(scene);
    // The harbour approach above the routes widget, which covers the chart's lower part.
    scene->setSceneCenter(QGeoCoordinate(59.845, 10.672));
    scene->setScale(30000);
    QCoreApplication::processEvents();
    const std::vector<QGeoCoordinate> points{{59.8300, 10.6700}, {59.8350, 10.6560}, {59.8510, 10.6560},
                                             {59.8600, 10.6800}, {59.8680, 10.6950}};
    // Turns a position into a window pixel. The scene takes longitude as x and latitude as y, the
    // reverse of QGeoCoordinate's constructor, and its result is relative to the chart item, hence
    // mapToScene(). It uses the current view, so call it after the centre and scale are set.
    const auto pixel = [&scene](const QGeoCoordinate& p) {
        QPointF out;
        EXPECT_TRUE(scene->convertCoordinate(5, QPointF(p.longitude(), p.latitude()), out));
        QQuickItem* main = findQuickItem(window()->contentItem(), "main");
        return main->mapToScene(out).toPoint();
    };
    // No waypoint's event marks are edited, so the clicks add waypoints.
    ASSERT_EQ(editor()->eventModel()->waypointIndex(), -1);
    // Each click waits for its row, so the waypoints are appended in the order of the points and a
    // lost click is reported with its index.
    for (size_t i = 0; i < points.size(); ++i) {
        QTest::mouseClick(window(), Qt::LeftButton, Qt::NoModifier, pixel(points[i]));
        ASSERT_TRUE(ecs_test::waitUntil([i] { return editor()->rowCount() == static_cast<int>(i + 1); }))
            << "click " << i;
        idle();
    }
    // Refers to the route being edited, so later checks see each change without fetching it again.
    // It is read only up to the save; after that the stored copy is loaded instead.
    const Route& route = *editor()->editableRoute();
    for (size_t i = 0; i < points.size(); ++i) {
        // A click lands on a whole pixel, so the position can only be close to the intended one;
        // 30 metres is the allowance.
        EXPECT_LT(route.waypoints[i].position.distanceTo(points[i]), 30.0) << i;
    }

    // Drag the fourth waypoint a little east.
    const QPoint from = pixel(route.waypoints[3].position);
    const QPoint to = from + QPoint(40, 0);
    QTest::mousePress(window(), Qt::LeftButton, Qt::NoModifier, from);
    // The move is split into four steps of 10 pixels, ending at the release point, so that the
    // chart receives a drag and not a press and release far apart.
    for (int step = 1; step <= 4; ++step) {
        QTest::mouseMove(window(), from + QPoint(10 * step, 0));
    }
    QTest::mouseRelease(window(), Qt::LeftButton, Qt::NoModifier, to);
    idle();
    EXPECT_GT(route.waypoints[3].position.longitude(), points[3].longitude());

    type("turnRadiusField_2", "300");
    idle();
    EXPECT_NEAR(route.waypoints[2].turnRadius, 300.0 / 1852.0, 1e-9);
    type("wpNameField_1", "Wreck side");
    EXPECT_EQ(route.waypoints[1].name, L"Wreck side");
    type("routeNameField", "Harbour approach");
    screenshot("walkthrough-mode-1-route");

    click("checkRouteButton");
    // The question comes only when some kinds are left out of the check, which depends on the
    // settings in force, so it is answered if it is there and passed over if not.
    if (shown(item("planingAuditQuestion"))) {
        QMetaObject::invokeMethod(item("planingAuditQuestion"), "applied");
    }
    // Results appearing is what shows that the check took place; idle() alone could return before
    // it had begun.
    ASSERT_TRUE(ecs_test::waitUntil([] { return !editor()->checkResults().empty(); }));
    idle();
    const int wreckRow = 1;
    EXPECT_EQ(editor()->data(editor()->index(wreckRow, 0), RoutesEditModel::dangerRole).toInt(), 4);
    ASSERT_TRUE(ecs_test::waitUntil([] { return text("dangerIcon_1") == QString::fromUtf8("\u26A1"); }));
    // Asks the page's own function for the colour of a status, so the test compares meanings and
    // does not repeat colour values. A QML function returns a QVariant, which must be the declared
    // return type here.
    const auto dangerColor = [](int status) {
        QVariant colour;
        QMetaObject::invokeMethod(item("routePlaningPage"), "dangerColor", Q_RETURN_ARG(QVariant, colour),
                                  Q_ARG(QVariant, status));
        return colour.value<QColor>();
    };
    const QColor red = dangerColor(4);
    EXPECT_EQ(item("dangerIcon_1")->property("color").value<QColor>(), red);
    // Status 4 has to stand out from 2 and 3, or the row by the wreck would look like a lesser
    // finding.
    EXPECT_NE(red, dangerColor(2));
    EXPECT_NE(red, dangerColor(3));
    screenshot("walkthrough-mode-1-checked");
    // The whole chart with the route the builder draws.
    QQuickItem* basement = item("basement");
    // Hiding the basement does not end the edit: showRoutes() brings back the planning page with
    // the same route.
    QMetaObject::invokeMethod(basement, "hideBasement");
    screenshot("walkthrough-chart-route");
    showRoutes();
    ASSERT_TRUE(ecs_test::waitUntil([] { return shown(item("routePlaningPage")); }));

    // The flash of the wreck's waypoint opens its hazard list, which names the wreck.
    click("dangerIcon_1");
    ASSERT_TRUE(ecs_test::waitUntil([] { return shown(item("routeDangerListPage")); }));
    EXPECT_EQ(list()->getWidgetMode(), 6);
    EXPECT_EQ(text("dangerListTitle"), "List of hazards near WP: Wreck side");
    QStringList hazards;
    // The number of hazards depends on the chart, so rows are read until the next one is not
    // shown.
    for (int r = 0; shown(item("hazardText_" + QString::number(r))); ++r) {
        hazards << text("hazardText_" + QString::number(r));
    }
    EXPECT_TRUE(hazards.contains("WRECKS: Wreck")) << hazards.join(" | ").toStdString();
    // Scrolled to the wreck, as the navigator does in the low routes widget.
    QMetaObject::invokeMethod(item("RouteDangersTable"), "positionViewAtRow",
                              Q_ARG(QVariant, hazards.indexOf("WRECKS: Wreck")));
    screenshot("walkthrough-mode-6");
    click("dangerListBack");
    ASSERT_TRUE(ecs_test::waitUntil([] { return shown(item("routePlaningPage")); }));

    // An event mark for waypoint 2, clicked onto the chart beside its leg.
    auto* marks = editor()->eventModel();
    // With no waypoint's marks open, a chart click would add a waypoint. Opening the page below
    // changes that by setting the index to 1.
    ASSERT_EQ(marks->waypointIndex(), -1);
    // The marks page opens for the selected row, so the row has to be picked before the button is
    // clicked.
    click("indexCell_1");
    ASSERT_TRUE(clickUntil("eventMarksButton", [] { return shown(item("routeEventMarksPage")); }));
    EXPECT_EQ(list()->getWidgetMode(), 7);
    EXPECT_EQ(marks->waypointIndex(), 1);
    EXPECT_EQ(text("eventMarksTitle"), "Events by route: Harbour approach for Wreck side");
    const QGeoCoordinate markPoint(59.8400, 10.6640);
    QTest::mouseClick(window(), Qt::LeftButton, Qt::NoModifier, pixel(markPoint));
    ASSERT_TRUE(ecs_test::waitUntil([&route] { return route.waypoints[1].eventMarks.size() == 1; }));
    // The click went to the mark: the waypoint has one, and the route still has its five rows.
    EXPECT_EQ(editor()->rowCount(), 5);
    EXPECT_LT(route.waypoints[1].eventMarks[0].position.distanceTo(markPoint), 30.0);
    ASSERT_TRUE(ecs_test::waitUntil([] { return shown(item("eventDescription_0")); }));
    type("eventDescription_0", "Call the pilot");
    EXPECT_EQ(route.waypoints[1].eventMarks[0].description, L"Call the pilot");
    screenshot("walkthrough-mode-7");
    click("eventMarksBack");
    ASSERT_TRUE(ecs_test::waitUntil([] { return shown(item("routePlaningPage")); }));
    // Leaving the page clears the index, so that chart clicks add waypoints again.
    EXPECT_EQ(marks->waypointIndex(), -1);

    ASSERT_TRUE(clickUntil("scheduleButton", [] { return shown(item("routesSchedulePage")); }));
    type("stayField_2", "000030");
    idle();
    // The last two digits are minutes: 30 * 60 = 1800 seconds.
    EXPECT_EQ(route.waypoints[2].stayTime, 1800);
    screenshot("walkthrough-mode-11");
    click("scheduleBackButton");
    ASSERT_TRUE(ecs_test::waitUntil([] { return shown(item("routePlaningPage")); }));

    // The safety contour left out of the check.
    ASSERT_TRUE(clickUntil("checkSettingsButton", [] { return shown(item("routesCheckSettingsPage")); }));
    // The page that opened the settings is remembered as the previous mode, here 1 for planning,
    // and saving leads back to it.
    EXPECT_EQ(list()->getPrevWidgetMode(), 1);
    EXPECT_EQ(text("checkSettingsTitle"), "Route Check Settings: Harbour approach");
    screenshot("walkthrough-mode-5");
    click("criterion300");
    click("checkSettingsSave");
    ASSERT_TRUE(ecs_test::waitUntil([] { return shown(item("routePlaningPage")); }));
    // The fallback is true, so a missing entry would fail the check; only a filter stored as false
    // passes.
    EXPECT_FALSE(route.checkSettings.filters.value(SAFETY_CONTOUR, true));
    EXPECT_EQ(editor()->getOffCheckSettings(),
              QStringList{velmora::ecs::Routes::getTrStringFromHazard(SAFETY_CONTOUR)});

    // Saving ends the edit by itself, and TearDown() then finds nothing to cancel.
    ASSERT_TRUE(clickUntil("saveRouteButton", [] { return !editor()->isEditing(); }));
    ASSERT_TRUE(ecs_test::waitUntil([] { return shown(item("routesTablePage")); }));
    int row = -1;
    // The table is filled after the save, so the search is repeated until the name turns up. The
    // row is then used to read the version and the identifier.
    ASSERT_TRUE(ecs_test::waitUntil([&row] {
        for (int r = 0; r < list()->rowCount(); ++r) {
            if (list()->data(list()->index(r, 0), RoutesListModel::NameRole).toString() == "Harbour approach") {
                row = r;
                return true;
            }
        }
        return false;
    }));
    EXPECT_EQ(list()->data(list()->index(row, 0), RoutesListModel::VersionRole).toInt(), 1);
    screenshot("walkthrough-route-table");
    const QString uid = list()->data(list()->index(row, 0), RoutesListModel::UidRole).toString();
    Route saved;
    // Read back from the store and not from the editor, so that the marks, the stay and the
    // left-out criterion are known to have survived the saving.
    ASSERT_TRUE(db->store()->getRoute(uid.toStdWString(), saved));
    ASSERT_EQ(saved.waypoints.size(), 5u);
    ASSERT_EQ(saved.waypoints[1].eventMarks.size(), 1u);
    EXPECT_EQ(saved.waypoints[1].eventMarks[0].description, L"Call the pilot");
    EXPECT_EQ(saved.waypoints[2].stayTime, 1800);
    EXPECT_FALSE(saved.checkSettings.filters.value(SAFETY_CONTOUR, true));
    QByteArray rtz;
    ASSERT_TRUE(db->storedText(uid, rtz));
    const QString file = app->root.path() + "/saved.rtz";
    QFile out(file);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    out.write(rtz);
    // Closing flushes the text to disk; before that the other process could read an incomplete
    // file.
    out.close();
    QProcess xmllint;
    // xmllint has to be on the search path, and the schema directory comes from a macro given by
    // the build. With --noout it only validates, and an exit code of 0 means that the document
    // fits the schema.
    xmllint.start("xmllint", {"--noout", "--schema", QString(ECS_RTZ_SCHEMAS) + "/RTZ Schema version 1_2.xsd", file});
    ASSERT_TRUE(xmllint.waitForFinished(20000));
    EXPECT_EQ(xmllint.exitCode(), 0) << xmllint.readAllStandardError().toStdString();
}

// An emptied cross-track limit is 0; an entry outside its range is not taken, and the field
// shows the stored value again instead of the refused text. Turn radius and speed, which have
// no empty value, go back to the stored one.
TEST_F(RoutePlaningPagesTest, EmptiedOrOutOfRangeEntriesAreAppliedOrPutBack)
{
    planNew({kHarbour, kHarbour.atDistanceAndAzimuth(800, 20)});
    // Set here because the unit is shared by the suite; the texts below, such as 1.00 for 0.1
    // nautical miles, hold for cables only.
    ecs()->setSetting(ES::UNITS_SMALL_DISTANCE, 0, false);
    editor()->wpDataNewValue({0}, "devPortRole", 0.1);
    editor()->wpDataNewValue({0}, "devStarRole", 0.2);
    editor()->wpDataNewValue({0}, "turnRadiusRole", 0.05);
    idle();
    ASSERT_TRUE(ecs_test::waitUntil([] { return text("xtdPortField_0") == "1.00"; })) << text("xtdPortField_0").toStdString();
    const Waypoint& wp = editor()->editableRoute()->waypoints[0];

    type("xtdPortField_0", "");
    idle();
    EXPECT_EQ(wp.xtdPort, 0.0);
    EXPECT_TRUE(ecs_test::waitUntil([] { return text("xtdPortField_0") == "0.00"; })) << text("xtdPortField_0").toStdString();

    // 6000 cables would be 600 nautical miles. The limit stays at 0.2, and the field returns to
    // 2.00.
    type("xtdStbdField_0", "6000");
    idle();
    EXPECT_DOUBLE_EQ(wp.xtdStbd, 0.2);
    EXPECT_TRUE(ecs_test::waitUntil([] { return text("xtdStbdField_0") == "2.00"; })) << text("xtdStbdField_0").toStdString();

    // The speed was never set in this test, so whatever the new waypoint got is remembered and
    // compared later.
    const double speed = wp.plannedSpeed;
    for (const char* name : {"turnRadiusField_0", "speedField_0"}) {
        SCOPED_TRACE(name);
        // The text is taken before the field is emptied, so the loop works for both columns
        // whatever their format is.
        const QString before = text(name);
        type(name, "");
        idle();
        EXPECT_TRUE(ecs_test::waitUntil([&] { return text(name) == before; })) << text(name).toStdString();
    }
    EXPECT_DOUBLE_EQ(wp.turnRadius, 0.05);
    EXPECT_DOUBLE_EQ(wp.plannedSpeed, speed);
}

// In multi-selection, an entry field or a click in the leg-geometry or current column selects
// its row without taking a selected row out of the selection.
TEST_F(RoutePlaningPagesTest, FieldsAndCellsKeepTheMultiSelection)
{
    planNew({kHarbour, kHarbour.atDistanceAndAzimuth(800, 20), kHarbour.atDistanceAndAzimuth(1600, 20)});
    QQuickItem* page = item("routePlaningPage");
    click("selectButton");
    ASSERT_TRUE(page->property("multiSelect").toBool());
    click("indexCell_0");
    click("indexCell_1");
    // Sorted because the page's list need not be in row order; only which rows are selected
    // matters here.
    const auto selected = [page] {
        QList<int> rows;
        for (const QVariant& row : page->property("selectedRows").toList()) {
            rows << row.toInt();
        }
        std::sort(rows.begin(), rows.end());
        return rows;
    };
    ASSERT_EQ(selected(), (QList<int>{0, 1}));

    // In this loop the name editor is the string and hides the fixture's function. The named item
    // wraps the entry field and hands it out through its field property, so the focus goes to that
    // inner item.
    for (const char* editor : {"latEdit_1", "lonEdit_1"}) {
        SCOPED_TRACE(editor);
        QQuickItem* field = item(editor) != nullptr ? item(editor)->property("field").value<QQuickItem*>() : nullptr;
        ASSERT_NE(field, nullptr);
        // Focus alone is enough to select the row, without a click. Row 1 is already selected, so
        // an implementation that toggled would drop it here.
        field->forceActiveFocus();
        ASSERT_TRUE(ecs_test::waitUntil([field] { return field->hasActiveFocus(); }));
        EXPECT_EQ(selected(), (QList<int>{0, 1}));
        field->setFocus(false);
        QCoreApplication::processEvents();
    }
    for (const char* cell : {"legGeometryCell_1", "currentArrow_1"}) {
        SCOPED_TRACE(cell);
        // The click on the leg geometry also changes the route, so the editor has to settle before
        // the selection is read.
        click(cell);
        idle();
        EXPECT_EQ(selected(), (QList<int>{0, 1}));
    }
    // A row not yet selected joins the selection.
    QQuickItem* field = item("latEdit_2") != nullptr ? item("latEdit_2")->property("field").value<QQuickItem*>() : nullptr;
    ASSERT_NE(field, nullptr);
    field->forceActiveFocus();
    ASSERT_TRUE(ecs_test::waitUntil([field] { return field->hasActiveFocus(); }));
    // Row 2 was not selected before, so this is the other half of the rule: focusing a field adds
    // its row and keeps rows 0 and 1.
    EXPECT_EQ(selected(), (QList<int>{0, 1, 2}));
    field->setFocus(false);
    QCoreApplication::processEvents();
}

} // namespace

#include "RoutePlaningPagesTest.moc"
