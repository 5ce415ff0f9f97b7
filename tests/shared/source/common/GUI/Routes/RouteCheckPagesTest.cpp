/*
 * Drives the route check settings, hazard list and event mark pages in a running application, with
 * clicks and key presses as a user would give them. One application serves the whole suite; for
 * each test the fixture puts its own edit, event and hazard models into the root QML context and
 * opens the routes widget. Tests choose a page through the widget mode of the routes list model,
 * act on items found by name, and then check both what the page shows and what reached the models.
 * The models must be in the context before a page loads, and the pages must be gone before the
 * models are taken away. QML warnings raised during a test fail it.
 */
#include <gtest/gtest.h>

#include <QAbstractTableModel>
#include <QColor>
#include <QDir>
#include <QQmlContext>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>
#include <QtQuickTest/quicktest.h>

#include <memory>

#include "GUI/GuiBase.h"
#include "GUI/Other/TableViewManager.h"
#include "GUI/SceneControls/VLMWindow.h"
#include "GUI/Routes/RouteHazardsModel.h"
#include "GUI/Routes/RoutesEventModel.h"
#include "GUI/Routes/RoutesListModel.h"
#include "QmlWarnings.h"
#include "QuickPageHelpers.h"
#include "Settings/EcsSettings.h"
#include "Settings/Settings.h"
#include "StartedApplication.h"
#include "chart/ChartFixture.h"
#include "chart/ChartObjectStandIn.h"
#include "managers/RouteBuilderStandIn.h"
#include "managers/RoutesManagerStandIn.h"
#include "scene/SdkScene.h"

using velmora::ecs::App;
using ES = velmora::ecs::settings::EcsSettings;

namespace {

// The route editor as the check, hazard and event-mark pages see it: answers set by the test,
// and every call recorded.
// A table without waypoints, so that the planning page, which the check pages return to,
// loads over it too.
class RecordingRoutesEditModel : public QAbstractTableModel {
    Q_OBJECT
    Q_PROPERTY(double fullDistance READ fullDistance CONSTANT)
    Q_PROPERTY(bool isBusy READ isBusy CONSTANT)
public:
    int rowCount(const QModelIndex& = QModelIndex()) const override { return 0; }
    int columnCount(const QModelIndex& = QModelIndex()) const override { return 12; }
    QVariant data(const QModelIndex&, int) const override { return {}; }
    double fullDistance() const { return 0.0; }
    bool isBusy() const { return false; }
    Q_INVOKABLE QString editRouteName() const { return QStringLiteral("Fjord run"); }
    // Names count from one while indexes count from zero: index 1 gives "WP 2", which the page
    // titles are checked against. A negative index gives an empty name.
    Q_INVOKABLE QString getWpName(int index) const
    {
        return index >= 0 ? QStringLiteral("WP ") + QString::number(index + 1) : QString();
    }
    Q_INVOKABLE int getHazardsWpIndex() const { return hazardsWpIndex; }
    // Keeps each index in order of arrival. The settings and back buttons of the hazard list both
    // send -1, so the test tells them apart by the length of this list and by the widget mode that
    // follows.
    Q_INVOKABLE void btnShowDangersClicked(int index) { shownDangers.push_back(index); }
    Q_INVOKABLE QVariantMap getRouteCheckSettings() const { return checkSettings; }
    // Each call adds an entry, so a test can also prove that Cancel saved nothing by checking that
    // the count did not grow.
    Q_INVOKABLE void setRouteCheckSettings(int catzoc, int minDist, double skp, bool isBouy, QVariantMap settings)
    {
        saved.push_back({catzoc, minDist, skp, isBouy, settings});
    }
    Q_INVOKABLE void stopEventMarkEdit() { ++stoppedEventMarkEdits; }

    struct Saved {
        int catzoc;
        int minDist;
        double skp;
        bool buoys;
        QVariantMap criteria;
    };
    // Read by the hazard list page for its title; 1 stands for the second waypoint.
    int hazardsWpIndex = 1;
    QVariantMap checkSettings;
    std::vector<int> shownDangers;
    std::vector<Saved> saved;
    int stoppedEventMarkEdits = 0;
};

// The on-screen keyboard's switch, as the pages set it.
class RecordingKeyboardModel : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool isKeyboardVisible MEMBER isKeyboardVisible NOTIFY isKeyboardVisibleChanged)
public:
    // Pages write this through the QML property; the test reads the field directly to see whether
    // a field's focus switched the keyboard on or off.
    bool isKeyboardVisible = false;
signals:
    void isKeyboardVisibleChanged();
};

// The 20 criteria exchanged with the settings page: 100 and 300 stand alone, 200 and 400 are
// groups followed by their members. The buoy check is not among them, as it travels as an argument
// of its own.
const char* const kFilterKeys[] = {"100", "200", "201", "202", "203", "204", "205", "206", "207", "208", "209",
                                   "210", "211", "212", "300", "400", "401", "402", "403", "404"};

using ecs_test::findQuickItem;

// Searches the item and then its children, depth first, for a visible item whose text matches in
// full, line breaks included. An item without a text property reads as an empty string, so the
// function is meant for non-empty texts.
bool showsText(QQuickItem* root, const QString& text)
{
    if (root == nullptr) {
        return false;
    }
    if (root->isVisible() && root->property("text").toString() == text) {
        return true;
    }
    for (QQuickItem* child : root->childItems()) {
        if (showsText(child, text)) {
            return true;
        }
    }
    return false;
}

// Gives the first harbour feature with this acronym, or null when there is none.
std::shared_ptr<IChartObject> checkedFeature(const QString& acronym)
{
    for (const auto& object : platform::ChartFixture::harbourFixture()->features()) {
        if (object->data().acronym == acronym) {
            return object;
        }
    }
    return nullptr;
}

// Starting the application is costly state shared by the suite, while the three models are members
// and so new for each test. What a test changes in the application itself, such as the widget mode
// or a setting, outlasts it unless it is put back.
class RouteCheckPagesTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        // Installed before the application starts and removed after it is deleted, so that
        // warnings from loading and from shutdown fall in between.
        ecs_test::QmlWarnings::install();
        app = new ecs_test::StartedApplication;
        // The start is held to be complete once the routes list model exists, because listModel()
        // hands that pointer to the tests without a check.
        app->start([] { return App::GetInstance()->GetGui()->m_routesListModel != nullptr; });
    }
    static void TearDownTestSuite()
    {
        delete app;
        app = nullptr;
        ecs_test::QmlWarnings::remove();
    }
    void SetUp() override
    {
        // The result is dropped on purpose: warnings from before this test must not count against
        // it in TearDown.
        ecs_test::QmlWarnings::take();
        context()->setContextProperty("RoutesEditModel", &editModel);
        context()->setContextProperty("RoutesEventModel", &eventModel);
        context()->setContextProperty("RoutesHazardsModel", &hazardsModel);
        // A function written in QML takes its arguments as QVariant when called through the
        // meta-object system, hence the wrapping of both the name and the flag.
        QMetaObject::invokeMethod(item("basement"), "showBasementWidget", Q_ARG(QVariant, QString("Routes")),
                                  Q_ARG(QVariant, true));
        // A fatal failure in SetUp makes GoogleTest skip the test body, so no test runs against a
        // widget that never appeared. TearDown still runs.
        ASSERT_TRUE(ecs_test::waitUntil([] { return shown(item("routesWidget")); }));
        QMetaObject::invokeMethod(item("basement"), "maximize");
    }
    void TearDown() override
    {
        // The order matters. The mode is reset and events are processed first, so that the open
        // page can go away while its models still exist. Then the route is released and its
        // editing cancelled, and only after that are the context names cleared, since they point
        // at members of this fixture. Bindings still alive at that moment would read from null and
        // produce warnings.
        listModel()->setWidgetMode(0);
        QCoreApplication::processEvents();
        eventModel.setRoute(nullptr, nullptr);
        app->sdk->sdkManager()->routesManager()->cancelRouteEdit();
        context()->setContextProperty("KeyboardModel", QVariant());
        for (const char* name : {"RoutesEditModel", "RoutesEventModel", "RoutesHazardsModel"}) {
            context()->setContextProperty(name, QVariant());
        }
        // Read last, so that warnings caused by closing the page and clearing the names are
        // counted too.
        const QStringList warnings = ecs_test::QmlWarnings::take();
        EXPECT_TRUE(warnings.isEmpty()) << warnings.join("\n").toStdString();
    }

    static QQmlContext* context() { return App::GetInstance()->GetGui()->engine()->rootContext(); }
    static velmora::ecs::gui::TableViewManager* tables() { return App::GetInstance()->GetGui()->m_tableViewManager; }
    static velmora::ecs::gui::RoutesListModel* listModel() { return App::GetInstance()->GetGui()->m_routesListModel; }
    static QQuickWindow* window() { return App::GetInstance()->GetGui()->getQuickWindow(0); }
    // Searches from the window's root on each call and keeps nothing, so an item that the page has
    // created anew is found as it is now. The result can be null.
    static QQuickItem* item(const QString& name) { return findQuickItem(window()->contentItem(), name); }
    static bool shown(QQuickItem* it) { return ecs_test::shownOnPage(it); }
    // Reports a timeout with EXPECT because ASSERT can only be used in functions returning void.
    // After a failure the caller still gets whatever the lookup gives.
    static QQuickItem* shownItem(const QString& name)
    {
        EXPECT_TRUE(ecs_test::waitUntil([&] { return shown(item(name)); })) << name.toStdString();
        QQuickItem* it = item(name);
        ecs_test::settleItem(it);
        return it;
    }
    // The assertion leaves this helper, not the calling test, so the test goes on after a page
    // that did not show.
    static void showMode(int mode, const QString& pageName)
    {
        listModel()->setWidgetMode(mode);
        ASSERT_TRUE(ecs_test::waitUntil([&] { return shown(item(pageName)); })) << pageName.toStdString();
    }
    // Scrolls the page's flickable, if any, until the item is in view.
    static void reveal(QQuickItem* it)
    {
        // Goes through all ancestors, so with nested flickables the innermost is scrolled first
        // and the outer ones follow.
        for (QQuickItem* p = it->parentItem(); p != nullptr; p = p->parentItem()) {
            if (!p->inherits("QQuickFlickable")) {
                continue;
            }
            auto* content = p->property("contentItem").value<QQuickItem*>();
            // Measured in the content's own coordinates, which scrolling does not change, and thus
            // comparable with contentY.
            const QPointF top = it->mapToItem(content, QPointF(0, 0));
            const double visibleHeight = p->height();
            // Content shorter than the view would give a negative limit; std::clamp needs its
            // upper bound to be no lower than the lower one.
            const double maxY = std::max(0.0, p->property("contentHeight").toDouble() - visibleHeight);
            double y = p->property("contentY").toDouble();
            if (top.y() < y || top.y() + it->height() > y + visibleHeight) {
                // Leaves 8 pixels above the item where there is room. With a view of 400, content
                // of 1000 and an item at 700, the wish is 692, but the limit of 600 applies; the
                // view then covers 600 to 1000 and the item is in it.
                y = std::clamp(top.y() - 8.0, 0.0, maxY);
                p->setProperty("contentY", y);
                QQuickTest::qWaitForItemPolished(p, 2000);
            }
        }
    }
    static void click(QQuickItem* it, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        ASSERT_NE(it, nullptr);
        // The click is sent to a place in the window, so the item has to be scrolled into view
        // first.
        reveal(it);
        ASSERT_TRUE(ecs_test::clickWhenClickable(window(), [it] { return it; }, modifiers)) << it->objectName().toStdString();
    }
    static void click(const QString& name, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        click(shownItem(name), modifiers);
    }
    // Typed into the field as a user does; the field keeps the focus.
    static void type(QQuickItem* field, const QString& text)
    {
        ASSERT_NE(field, nullptr);
        field->forceActiveFocus();
        // With the old text selected, the first key replaces it. An empty text sends no keys, so
        // Backspace is needed to remove the selection. Keys go one by one, which lets the field
        // refuse a single digit: "1000" can end up as "100". The text must be Latin-1, since each
        // character is sent as one byte.
        QMetaObject::invokeMethod(field, "selectAll");
        if (text.isEmpty()) {
            QTest::keyClick(window(), Qt::Key_Backspace);
        }
        for (const QChar c : text) {
            QTest::keyClick(window(), c.toLatin1());
        }
        QCoreApplication::processEvents();
    }
    static void leaveField(QQuickItem* field)
    {
        // Fields send or restore their value when they lose the focus, so it is taken from the
        // field and given to the window's root item before the result is checked.
        field->setFocus(false);
        window()->contentItem()->forceActiveFocus();
        QCoreApplication::processEvents();
    }
    // The editable text inside a spin box is its contentItem; typing and colour checks go there
    // rather than to the box itself.
    static QQuickItem* spinText(const QString& name)
    {
        QQuickItem* spin = shownItem(name);
        return spin != nullptr ? spin->property("contentItem").value<QQuickItem*>() : nullptr;
    }
    static QColor colour(QQuickItem* it) { return it->property("color").value<QColor>(); }
    static void screenshot(const char* name) { ecs_test::saveScreenshot(window(), name); }

    static ecs_test::StartedApplication* app;
    RecordingRoutesEditModel editModel;
    velmora::ecs::gui::RoutesEventModel eventModel;
    velmora::ecs::gui::RouteHazardsModel hazardsModel;
};

ecs_test::StartedApplication* RouteCheckPagesTest::app = nullptr;

TEST_F(RouteCheckPagesTest, CheckSettingsShowTheRouteValuesAndSaveEveryCriterion)
{
    QVariantMap settings{{"CATZOC", 25}, {"MINIMUM_DISTANCE", 185}, {"SKP", 7.5}, {"IS_NEED_BOUY_CHECK", true}};
    for (const char* key : kFilterKeys) {
        settings.insert(key, true);
    }
    // One member off while the rest are on: this is what makes group 200 open as partly ticked.
    settings.insert("212", false);
    editModel.checkSettings = settings;
    // The mode that Save and Cancel return to. Here it is 1, and the Cancel part below uses 6,
    // which proves that the target is not fixed.
    listModel()->setPrevWidgetMode(1);
    // No keyboard model yet: the fields work without it.
    showMode(5, "routesCheckSettingsPage");
    QQuickItem* page = item("routesCheckSettingsPage");

    EXPECT_EQ(shownItem("checkSettingsTitle")->property("text").toString(), "Route Check Settings: Fjord run");
    struct Spin {
        const char* name;
        int from;
        int to;
        QString text;
    };
    for (const Spin& s : {Spin{"catzocValue", 0, 999, "25"}, Spin{"skpValue", 0, 999, "7.5"},
                          Spin{"minimumDistanceValue", 0, 9260, "185"}}) {
        QQuickItem* spin = shownItem(s.name);
        EXPECT_EQ(spin->property("from").toInt(), s.from) << s.name;
        EXPECT_EQ(spin->property("to").toInt(), s.to) << s.name;
        EXPECT_EQ(spin->property("displayText").toString(), s.text) << s.name;
    }
    // SKP holds tenths of a metre: its top is 99.9 m.
    QQuickItem* skp = shownItem("skpValue");
    skp->setProperty("value", 999);
    EXPECT_EQ(skp->property("displayText").toString(), "99.9");
    // Puts back 7.5 in tenths, since the value is saved further down and expected unchanged.
    skp->setProperty("value", 75);

    for (const char* text :
         {"Accuracy of mapping of relief forms", "Expected positioning error\n(RMS)", "Minimum distance to hazards",
          "Navigation hazards, AtoN and/or prohibited areas,\nareas for which special conditions exist",
          "Route Check Criteria", "Save", "Cancel"}) {
        EXPECT_TRUE(showsText(page, QString::fromUtf8(text))) << text;
    }
    EXPECT_TRUE(showsText(page, "The parameters entered are used to calculate\nthe minimum allowable lateral "
                                "displacement of the vessel.\nThe position uncertainty of relief forms is read from "
                                "the ENC\nNear by the WPs. If the encoded CATZOC value > 2\n(i.e. RMS > 20 m)then "
                                "value entered manually is used."));
    const std::pair<const char*, const char*> labels[] = {
        {"100", "Navigational hazards"},
        {"Buoys", "Safe Water Buoys"},
        {"300", "Safety contour"},
        {"200", "Areas for which special conditions exist"},
        {"201", "Anchorage area"},
        {"202", "Caution area"},
        {"203", "Military practice area"},
        {"204", "Marine farm/aquaculture"},
        {"205", "Seaplane landing area"},
        {"206", "Inshore traffic zone"},
        {"207", "Offshore production area"},
        {"208", "Restricted area"},
        {"209", "Areas to be avoided"},
        {"210", "PSSA (Particularly Sensitive Sea Area)"},
        {"211", "Submarine transit lane"},
        {"212", "Traffic separation zone"},
        {"400", "User defined areas to be avoided"},
        {"401", "Anchorage area, cargo transhipment area, fishery zone"},
        {"402", "Marine Protected areas, Dumping ground, Incineration areas,\nPipeline areas, Precautionary areas, "
                "Cable areas,\nFairway, Territorial sea areas"},
        {"403", "Ferry route, Deep water route centerline"},
        {"404", "Miscellaneous (Depth contour, Continental shelf area,\nExclusive economic zone)"},
    };
    for (const auto& [key, text] : labels) {
        QQuickItem* box = item(QStringLiteral("criterion") + key);
        ASSERT_NE(box, nullptr) << key;
        EXPECT_EQ(box->property("text").toString(), QString::fromUtf8(text)) << key;
    }
    screenshot("route-check-settings");

    // Group 200 is partly ticked while 212 is off; a click ticks all its members, the next
    // clears them; one member ticked makes it partial again.
    const auto state = [](const char* key) {
        // Looks the box up again on each call and gives its three-way state as an int: off, partly
        // ticked or ticked.
        return item(QStringLiteral("criterion") + key)->property("checkState").toInt();
    };
    const auto ticked = [](const char* key) { return item(QStringLiteral("criterion") + key)->property("checked").toBool(); };
    EXPECT_EQ(state("200"), Qt::PartiallyChecked);
    EXPECT_EQ(state("400"), Qt::Checked);
    click("criterion200");
    EXPECT_EQ(state("200"), Qt::Checked);
    EXPECT_TRUE(ticked("212"));
    click("criterion200");
    EXPECT_EQ(state("200"), Qt::Unchecked);
    for (const char* key : {"201", "205", "212"}) {
        EXPECT_FALSE(ticked(key)) << key;
    }
    // The group was just cleared, so 205 is now its one ticked member. It is the only member of
    // 200 that the save below should report as true.
    click("criterion205");
    EXPECT_EQ(state("200"), Qt::PartiallyChecked);
    // All of group 400 was ticked, so this click takes 402 out and leaves 401 in, as the saved
    // values must show.
    click("criterion402");
    EXPECT_EQ(state("400"), Qt::PartiallyChecked);

    // The buoy check only while navigational hazards are looked for.
    EXPECT_TRUE(item("criterionBuoys")->isEnabled());
    // Two clicks bring criterion 100 back to ticked, so it is saved as true. The buoy box is then
    // cleared by a click of its own, which is possible only while 100 is ticked.
    click("criterion100");
    EXPECT_FALSE(item("criterionBuoys")->isEnabled());
    click("criterion100");
    EXPECT_TRUE(item("criterionBuoys")->isEnabled());
    click("criterionBuoys");

    // A value the field cannot hold is refused as it is typed; one that is not finished is
    // red and cannot be saved.
    QQuickItem* catzocText = spinText("catzocValue");
    // The fourth digit would make 1000, above the limit of 999, so the field stays at "100".
    type(catzocText, "1000");
    EXPECT_EQ(catzocText->property("text").toString(), "100");
    type(catzocText, "");
    EXPECT_EQ(colour(catzocText), QColor("#C11C1C"));
    EXPECT_FALSE(item("checkSettingsSave")->isEnabled());
    type(catzocText, "40");
    EXPECT_NE(colour(catzocText), QColor("#C11C1C"));
    EXPECT_TRUE(item("checkSettingsSave")->isEnabled());
    leaveField(catzocText);

    click("checkSettingsSave");
    // Fatal, because the reference taken next needs an entry to exist.
    ASSERT_EQ(editModel.saved.size(), 1u);
    const RecordingRoutesEditModel::Saved& saved = editModel.saved.front();
    EXPECT_EQ(saved.catzoc, 40);
    EXPECT_EQ(saved.minDist, 185);
    EXPECT_DOUBLE_EQ(saved.skp, 7.5);
    EXPECT_FALSE(saved.buoys);
    // The 20 criterion keys and nothing else: distance, SKP, CATZOC and buoys come as separate
    // arguments.
    EXPECT_EQ(saved.criteria.size(), 20);
    for (const char* key : kFilterKeys) {
        ASSERT_TRUE(saved.criteria.contains(key)) << key;
    }
    EXPECT_TRUE(saved.criteria.value("100").toBool());
    EXPECT_TRUE(saved.criteria.value("200").toBool()) << "partly ticked: its ticked member is still looked for";
    EXPECT_TRUE(saved.criteria.value("205").toBool());
    EXPECT_FALSE(saved.criteria.value("201").toBool());
    EXPECT_FALSE(saved.criteria.value("402").toBool());
    EXPECT_TRUE(saved.criteria.value("401").toBool());
    EXPECT_EQ(listModel()->getWidgetMode(), 1);

    // Cancel returns to the page the settings were opened from, and saves nothing.
    listModel()->setPrevWidgetMode(6);
    showMode(5, "routesCheckSettingsPage");
    click("checkSettingsCancel");
    EXPECT_EQ(listModel()->getWidgetMode(), 6);
    EXPECT_EQ(editModel.saved.size(), 1u);
}

TEST_F(RouteCheckPagesTest, TheHazardListNamesWhatWasFoundAndCentresOnIt)
{
    auto result = std::make_shared<WaypointCheckResult>();
    // Two features go in, but only ACHARE gets a row; the second row comes from beyond85. Row 0
    // therefore stands for hazards[1], which is why the coordinates are taken from that element
    // below.
    result->hazards = {checkedFeature("DISMAR"), checkedFeature("ACHARE")};
    result->beyond85 = true;
    hazardsModel.setWaypointCheckResults(result);
    ASSERT_EQ(hazardsModel.rowCount(), 2);
    editModel.hazardsWpIndex = 1;
    // The user's column widths come back under the table's name.
    tables()->setColumnsWidth("RouteDangersTable", {60, 420});
    showMode(6, "routeDangerListPage");
    EXPECT_EQ(item("RouteDangersTable")->property("columnWidths").toList(), (QVariantList{60, 420}));
    QQuickItem* page = item("routeDangerListPage");
    EXPECT_EQ(shownItem("dangerListTitle")->property("text").toString(), "List of hazards near WP: WP 2");
    EXPECT_TRUE(showsText(page, "Description"));
    EXPECT_EQ(shownItem("hazardText_0")->property("text").toString(), "ACHARE: Anchorage area");
    EXPECT_EQ(shownItem("hazardText_1")->property("text").toString(),
              QString::fromUtf8("The route passes beyond 85° latitude"));
    EXPECT_TRUE(shown(item("hazardLocate_0")));
    // The latitude notice belongs to no chart object, so there is no place to centre on and no
    // button for it.
    EXPECT_FALSE(shown(item("hazardLocate_1")));
    EXPECT_NE(item("RouteDangersTable"), nullptr);
    screenshot("route-danger-list");

    auto scene = app->sdk->scene("main");
    // Moves the view away from the hazard first, so that the check below depends on the click
    // having moved it.
    ASSERT_TRUE(scene->setSceneCenter(QGeoCoordinate(59.95, 10.80)));
    click("hazardLocate_0");
    std::vector<QGeoCoordinate> points;
    ASSERT_TRUE(result->hazards[1]->getCoordinates(points));
    QGeoCoordinate centre;
    ASSERT_TRUE(scene->getSceneCenter(centre));
    // The view is centred on the first of the object's points. The tolerance of 1e-6 degrees is
    // about 0.1 m in latitude.
    EXPECT_NEAR(centre.latitude(), points.front().latitude(), 1e-6);
    EXPECT_NEAR(centre.longitude(), points.front().longitude(), 1e-6);

    click("dangerListSettings");
    EXPECT_EQ(editModel.shownDangers, std::vector<int>{-1});
    EXPECT_EQ(listModel()->getWidgetMode(), 5);
    // The settings page is told to come back here, to mode 6, and not to the page the list itself
    // was opened from.
    EXPECT_EQ(listModel()->getPrevWidgetMode(), 6);
    showMode(6, "routeDangerListPage");
    click("dangerListBack");
    // The second -1 comes from the back button; the first was sent by the settings button.
    EXPECT_EQ(editModel.shownDangers, (std::vector<int>{-1, -1}));
    EXPECT_EQ(listModel()->getWidgetMode(), 1);
}

TEST_F(RouteCheckPagesTest, EventMarksAreEditedInTheUsersUnitsAndSentInMiles)
{
    RecordingKeyboardModel keyboard;
    context()->setContextProperty("KeyboardModel", &keyboard);
    ES* ecs = App::GetInstance()->GetSettings()->ecsSettings();
    // Value 1 shows distances in kilometres, as the column heading confirms, while the marks keep
    // miles. The setting belongs to the shared application and is put back to 0 at the end.
    ecs->setSetting(ES::UNITS_DISTANCE, 1, false);

    auto route = std::make_shared<Route>();
    for (const QGeoCoordinate& p : {QGeoCoordinate(59.870, 10.700), QGeoCoordinate(59.895, 10.705),
                                    QGeoCoordinate(59.905, 10.730)}) {
        Waypoint wp;
        wp.position = p;
        route->waypoints.push_back(wp);
    }
    auto builder = app->sdk->sdkManager()->routesManager()->createRouteBuilder(route);
    eventModel.setRoute(builder, route);
    // Marks belong to one waypoint. Index 1 is the middle one, named "WP 2" in the title.
    eventModel.setWaypointIndex(1);
    ASSERT_TRUE(eventModel.createEventPoint(QGeoCoordinate(59.8975, 10.7125)));
    ASSERT_TRUE(eventModel.createEventPoint(QGeoCoordinate(59.8990, 10.7180)));
    // A reference to the list itself, not to a mark, so it stays good while marks are added and
    // deleted. What marks[0] means changes with each deletion, which is why ids are copied before
    // one.
    std::vector<RouteEventMark>& marks = route->waypoints[1].eventMarks;
    // 100 miles are shown as 185.20 km. Written straight into the route before the page opens, so
    // the page reads them as it loads.
    marks[0].distAlarm = 100.0;
    marks[0].timeAlarm = 12;
    marks[0].description = L"Call the pilot";

    tables()->setColumnsWidth("RouteEventsTable", {40, 150, 160, 300, 170, 170, 50});
    showMode(7, "routeEventMarksPage");
    QQuickItem* page = item("routeEventMarksPage");
    EXPECT_EQ(item("RouteEventsTable")->property("columnWidths").toList(),
              (QVariantList{40, 150, 160, 300, 170, 170, 50}));
    EXPECT_EQ(App::GetInstance()->GetGui()->getWindow(0)->getCurrentStateType(), 2);
    EXPECT_EQ(shownItem("eventMarksTitle")->property("text").toString(), "Events by route: Fjord run for WP 2");
    for (const char* text : {"№", "LAT", "LON", "DESCRIPTION", "NOTIFICATION FOR\n(km)", "NOTIFICATION FOR\n(min)",
                             "Create event", "Delete event", "Select", "Back"}) {
        EXPECT_TRUE(showsText(page, QString::fromUtf8(text))) << text;
    }
    EXPECT_NE(item("RouteEventsTable"), nullptr);
    EXPECT_EQ(shownItem("eventNumber_1")->property("text").toString(), "2");
    // The fraction of 59.8975 degrees is 0.8975 × 60 = 53.85 minutes.
    EXPECT_EQ(shownItem("latRoleEdit_0")->property("text").toString(), QString::fromUtf8("59°53.850"));
    EXPECT_EQ(shownItem("latRoleHemisphere_0")->property("text").toString(), "'N");
    EXPECT_EQ(shownItem("eventDescription_0")->property("text").toString(), "Call the pilot");
    // One mile is 1.852 km exactly, both ways.
    QQuickItem* distance = shownItem("eventDistance_0");
    EXPECT_EQ(distance->property("text").toString(), "185.20");
    EXPECT_EQ(shownItem("eventTime_0")->property("text").toString(), "12");
    screenshot("route-event-marks");

    type(distance, "3.70");
    EXPECT_TRUE(keyboard.isKeyboardVisible);
    leaveField(distance);
    EXPECT_FALSE(keyboard.isKeyboardVisible);
    // 3.70 km divided by 1.852 is about 1.998 miles; the mark must hold the unrounded quotient, so
    // the tolerance is tiny.
    EXPECT_NEAR(marks[0].distAlarm, 3.70 / 1.852, 1e-12);
    EXPECT_EQ(shownItem("eventDistance_0")->property("text").toString(), "3.70");

    // Digits beyond the range are refused as they are typed; an unfinished entry is red, is
    // not sent, and gives way to the mark's value when the field is left.
    type(distance, "1000");
    EXPECT_EQ(distance->property("text").toString(), "100");
    type(distance, "");
    EXPECT_EQ(colour(distance), QColor("#C11C1C"));
    leaveField(distance);
    EXPECT_NEAR(marks[0].distAlarm, 3.70 / 1.852, 1e-12);
    EXPECT_EQ(distance->property("text").toString(), "3.70");
    QQuickItem* minutes = shownItem("eventTime_1");
    // Five digits fit and the sixth is refused; 99999 typed afterwards is accepted, clears the red
    // and is sent on leaving.
    type(minutes, "100000");
    EXPECT_EQ(minutes->property("text").toString(), "10000");
    type(minutes, "");
    EXPECT_EQ(colour(minutes), QColor("#C11C1C"));
    type(minutes, "99999");
    EXPECT_NE(colour(minutes), QColor("#C11C1C"));
    leaveField(minutes);
    EXPECT_EQ(marks[1].timeAlarm, 99999);

    // Minutes of 60 and more are red; the hemisphere toggles and is sent with the number.
    QQuickItem* latitude = shownItem("latRoleEdit_1");
    // Only digits are typed, and they fall into the places around the degree sign and the point:
    // 5961000 reads 59°61.000, whose 61 minutes cannot be. 5954000 reads 59°54.000, which is 59.9
    // degrees.
    type(latitude, "5961000");
    EXPECT_EQ(colour(latitude), QColor("#C11C1C"));
    type(latitude, "5954000");
    EXPECT_NE(colour(latitude), QColor("#C11C1C"));
    leaveField(latitude);
    EXPECT_DOUBLE_EQ(marks[1].position.latitude(), 59.9);
    // The click alone sends the change, without leaving a field: the number stays and its sign
    // turns, 59.9 becoming -59.9.
    click("latRoleHemisphere_1");
    EXPECT_DOUBLE_EQ(marks[1].position.latitude(), -59.9);
    EXPECT_EQ(shownItem("latRoleHemisphere_1")->property("text").toString(), "'S");

    // Selection: a row's number, Shift extends, Ctrl+A takes all; deletion takes the selected.
    EXPECT_FALSE(item("deleteEventButton")->isEnabled());
    ASSERT_TRUE(app->sdk->scene("main")->setSceneCenter(QGeoCoordinate(59.9, 10.72)));
    click("createEventButton");
    ASSERT_EQ(eventModel.rowCount(), 3);
    click("eventNumber_0");
    EXPECT_EQ(page->property("selectedRows").toList(), QVariantList{0});
    // Shift takes the range from the row clicked before, 0, to this one. The plain click that
    // follows replaces the whole selection with row 1.
    click("eventNumber_2", Qt::ShiftModifier);
    EXPECT_EQ(page->property("selectedRows").toList(), (QVariantList{0, 1, 2}));
    click("eventNumber_1");
    EXPECT_EQ(page->property("selectedRows").toList(), QVariantList{1});
    // While this button is on, a click adds to the selection: row 1 was chosen already, row 2
    // joins it, and the button counts 2. Pressing it again ends that mode.
    click("selectEventsButton");
    click("eventNumber_2");
    EXPECT_EQ(shownItem("selectEventsButton")->property("text").toString(), "Select (2)");
    click("selectEventsButton");
    // Ctrl+A has to reach the page; a text field holding the focus would select its own text
    // instead.
    window()->contentItem()->forceActiveFocus();
    QTest::keyClick(window(), Qt::Key_A, Qt::ControlModifier);
    EXPECT_EQ(page->property("selectedRows").toList(), (QVariantList{0, 1, 2}));
    click("eventNumber_0");
    // Copied before the deletion, because the marks behind row 0 move up by one and ids are what
    // still identifies them.
    const uint64_t kept1 = marks[1].id;
    const uint64_t kept2 = marks[2].id;
    click("deleteEventButton");
    ASSERT_EQ(marks.size(), 2u);
    EXPECT_EQ(marks[0].id, kept1);
    EXPECT_EQ(marks[1].id, kept2);
    EXPECT_TRUE(page->property("selectedRows").toList().isEmpty());

    // The chart selecting a mark selects its row.
    ASSERT_TRUE(eventModel.setSelectedEventPoint(kept2));
    EXPECT_EQ(page->property("selectedRows").toList(), QVariantList{1});
    EXPECT_EQ(page->property("currentRow").toInt(), 1);

    // A mark deleted on the chart moves the rows after it; the selection moves with them, so
    // that "Delete event" takes the mark that was chosen and no other.
    ASSERT_TRUE(eventModel.createEventPoint(QGeoCoordinate(59.9000, 10.7200)));
    // The new mark is appended, so the list is now kept1, kept2, added, with kept2 selected in row
    // 1.
    const uint64_t added = marks[2].id;
    // Removing kept1 moves kept2 to row 0, and the selection has to follow it there. Had it stayed
    // at 1, the button would delete the added mark; as it is, kept2 goes and the added one
    // remains.
    ASSERT_TRUE(eventModel.deleteEventPoint(kept1));
    EXPECT_EQ(page->property("selectedRows").toList(), QVariantList{0});
    EXPECT_EQ(page->property("currentRow").toInt(), 0);
    click("deleteEventButton");
    ASSERT_EQ(marks.size(), 1u);
    EXPECT_EQ(marks[0].id, added);

    click("eventMarksBack");
    // Leaving the page has to tell the editor, once, that mark editing is over.
    EXPECT_EQ(editModel.stoppedEventMarkEdits, 1);
    EXPECT_EQ(listModel()->getWidgetMode(), 1);
    ecs->setSetting(ES::UNITS_DISTANCE, 0, false);
    eventModel.setWaypointIndex(-1);
}

} // namespace

#include "RouteCheckPagesTest.moc"
