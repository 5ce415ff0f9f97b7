/*
 * Drives the QML controls around the chart inside one started application and checks them against
 * the scene and the stored settings. The fixture starts the application once for the suite, and
 * each test fetches the window afresh, finds its items by object name, then calls their QML
 * functions, emits window signals or sends mouse events. Results are read back from item
 * properties, from the scene or from the settings. Because the application is shared, settings,
 * scene centre and modes changed by one test reach the next, so several tests put them back before
 * they end.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QGuiApplication>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>

#include <cmath>

#include "GUI/GuiBase.h"
#include "GUI/Settings/TooltipController.h"
#include "GUI/SceneControls/VLMWindow.h"
#include "Settings/ChartSettings.h"
#include "Settings/EcsSettings.h"
#include "layers/ZoomToolLayerStandIn.h"
#include "scene/SdkScene.h"
#include "Vessel/OwnShip.h"
#include "Voyage/VoyageProcessor.h"
#include <QSignalSpy>
#include "Settings/Settings.h"
#include "StartedApplication.h"
#include "app/App.h"

using velmora::ecs::App;
using velmora::ecs::gui::VLMWindow;
using velmora::ecs::settings::EcsSettings;

namespace {

// Owned by the suite: created in SetUpTestSuite and deleted in TearDownTestSuite, so it is valid
// in each test body but null outside the suite's run.
ecs_test::StartedApplication* g_chartAreaControlsApp = nullptr;

// Stands in for the application-mode manager that QML follows.
class ScriptedModeManager : public QObject {
    Q_OBJECT
signals:
    void appModeChanged(int mode);
};

// Searches depth first through the visual children, the item itself before its descendants, and
// returns the first match. A null item gives null, so a failed lookup can be passed on without a
// check here.
QQuickItem* findItem(QQuickItem* item, const QString& name)
{
    if (item == nullptr) {
        return nullptr;
    }
    if (item->objectName() == name) {
        return item;
    }
    for (QQuickItem* child : item->childItems()) {
        if (QQuickItem* found = findItem(child, name)) {
            return found;
        }
    }
    return nullptr;
}

class ChartAreaControlsTest : public ::testing::Test {
public:
    static void SetUpTestSuite()
    {
        g_chartAreaControlsApp = new ecs_test::StartedApplication;
        // Started once for the whole suite rather than for each test, which is why state left
        // behind by a test matters.
        g_chartAreaControlsApp->start();
    }
    static void TearDownTestSuite()
    {
        delete g_chartAreaControlsApp;
        g_chartAreaControlsApp = nullptr;
    }

protected:
    void SetUp() override
    {
        window = App::GetInstance()->GetGui()->getWindow(0);
        ASSERT_NE(window, nullptr);
        // The window's scale factor: sizes in the tests are written in unscaled units and
        // multiplied by it. Zero would make those size checks meaningless, hence the assertion.
        sf = window->property("sf").toDouble();
        ASSERT_GT(sf, 0.0);
    }
    QQuickItem* item(const char* name) const { return findItem(window->contentItem(), QString::fromLatin1(name)); }
    // Calls a QML function, whose parameters and result are QVariants to the meta-object system.
    // At most four arguments are passed on and further ones are dropped. A failed call is reported
    // under the function's name and gives an invalid QVariant.
    static QVariant call(QObject* object, const char* function, const QVariantList& args = {})
    {
        QVariant result;
        // Default-constructed entries count as absent, so the same invokeMethod call serves
        // functions with zero to four parameters.
        QGenericArgument a[4];
        for (int i = 0; i < args.size() && i < 4; ++i) {
            // The argument keeps only a pointer to the list element, so args has to outlive the
            // invokeMethod call below.
            a[i] = Q_ARG(QVariant, args[i]);
        }
        EXPECT_TRUE(QMetaObject::invokeMethod(object, function, Q_RETURN_ARG(QVariant, result), a[0], a[1], a[2], a[3]))
            << function;
        return result;
    }
    // Saved for a look when ECS_SCREENSHOT_DIR names a directory.
    void screenshot(const char* name) const
    {
        const QString dir = qEnvironmentVariable("ECS_SCREENSHOT_DIR");
        if (dir.isEmpty()) {
            return;
        }
        // Creates the directory with its parents, since saving an image does not create missing
        // directories.
        QDir().mkpath(dir);
        window->grabWindow().save(dir + "/" + name + ".png");
    }

    VLMWindow* window = nullptr;
    double sf = 1.0;
};

TEST_F(ChartAreaControlsTest, TheContextMenuFitsItsNamesAndKeepsClearOfTheEdges)
{
    QQuickItem* menu = item("objectSelectionMenu");
    ASSERT_NE(menu, nullptr);
    QStringList ten;
    for (int i = 0; i < 10; ++i) {
        ten << QStringLiteral("AIS target %1").arg(244000000 + i);
    }
    call(menu, "open", {100, 100, ten});
    // The height is capped: three names below take 90, which is 30 a row, so ten would need 300
    // but the menu stops at 200.
    EXPECT_DOUBLE_EQ(menu->height(), 200 * sf);
    auto* list = findItem(menu, "contextMenuList");
    ASSERT_NE(list, nullptr);
    EXPECT_GT(list->property("contentHeight").toDouble(), menu->height()) << "ten rows scroll";

    // Opening again without closing first must resize the menu to the new list, from 200 down to 3
    // * 30 = 90.
    call(menu, "open", {100, 100, QStringList{"AIS target 1", "Event Buoy", "POI 4"}});
    EXPECT_DOUBLE_EQ(menu->height(), 90 * sf);
    EXPECT_DOUBLE_EQ(menu->x(), 100);

    const double w = menu->property("parentWidth").toDouble();
    const double h = menu->property("parentHeight").toDouble();
    // Five pixels from the bottom right corner there is no room, so the menu is moved back until
    // its far edges stand 10 scaled units inside the parent.
    call(menu, "open", {w - 5, h - 5, QStringList{"AIS target 1", "Event Buoy"}});
    EXPECT_DOUBLE_EQ(menu->x() + menu->width(), w - 10 * sf);
    EXPECT_DOUBLE_EQ(menu->y() + menu->height(), h - 10 * sf);
    call(menu, "open", {200, 150, QStringList{"AIS target 244660274", "Event Buoy"}});
    screenshot("object_selection_menu");
    call(menu, "close");
    EXPECT_FALSE(menu->isVisible());
}

TEST_F(ChartAreaControlsTest, TheRadialMenuOpensClearOfTheEdgeAndSwitchesWithTheMode)
{
    QQuickItem* menu = item("radialStateMenu");
    ASSERT_NE(menu, nullptr);
    const double maxHeight = menu->property("maxHeight").toDouble();
    // The full height is the diameter of the ring; the position check below uses half of it as the
    // smallest distance from the edge.
    EXPECT_DOUBLE_EQ(maxHeight, 230 * sf);
    EXPECT_EQ(menu->property("currentStateType").toInt(), -1);

    emit window->openRadialMenu(QPointF(10, 300));
    // The menu's size and place are final only when opening has ended, so the geometry is checked
    // after that.
    ASSERT_TRUE(ecs_test::waitUntil([&] { return !menu->property("opening").toBool(); }, 5000));
    EXPECT_DOUBLE_EQ(menu->height(), maxHeight);
    // Opened at x = 10, the ring would stick out on the left. Its centre moves right to half its
    // height, 115 at a scale factor of 1, while y = 300 has room and stays.
    EXPECT_DOUBLE_EQ(menu->x() + menu->width() / 2, maxHeight / 2);
    EXPECT_DOUBLE_EQ(menu->y() + menu->height() / 2, 300);
    const QVariantList chart{1, 4, 5, 6, 7, 14};
    EXPECT_EQ(menu->property("buttons").toList(), chart);
    screenshot("radial_menu_day");

    auto* settings = App::GetInstance()->GetSettings()->ecsSettings();
    settings->setSetting(EcsSettings::SYSTEM_DISPLAY_PALETTE, 2, false);
    // The palette reaches QML through its name, so the name is awaited before the night picture is
    // taken.
    ASSERT_TRUE(ecs_test::waitUntil([&] { return menu->property("paletteName").toString() == "Night"; }, 2000));
    ASSERT_TRUE(ecs_test::waitUntil([&] { return window->grabWindow().pixelColor(10, 10).isValid(); }, 2000));
    screenshot("radial_menu_night");
    // Back to the first palette, as the later tests run in the same application.
    settings->setSetting(EcsSettings::SYSTEM_DISPLAY_PALETTE, 0, false);

    // A scripted switch to radar mode replaces the buttons and closes the menu.
    ScriptedModeManager modes;
    QQmlContext* context = qmlEngine(window)->rootContext();
    // Replacing the context property makes QML listen to the scripted object, so this has to come
    // before the first signal.
    context->setContextProperty("AppModeManager", &modes);
    emit modes.appModeChanged(1);
    // The lists are compared in order, so the place of each button counts as well as its presence.
    EXPECT_EQ(menu->property("buttons").toList(), QVariantList({1, 6, 4, 14}));
    EXPECT_FALSE(menu->isVisible());
    emit modes.appModeChanged(0);
    EXPECT_EQ(menu->property("buttons").toList(), chart);
    // Taken out while the scripted object still exists, since the context does not own it and the
    // root context outlives this test.
    context->setContextProperty("AppModeManager", QVariant());
}

TEST_F(ChartAreaControlsTest, ShowingTheSameMarkAgainKeepsTheUsersEdits)
{
    QQuickItem* editor = item("operationalMarkEdit");
    ASSERT_NE(editor, nullptr);
    // The value -1 means that no mark is being edited.
    EXPECT_EQ(editor->property("number").toInt(), -1);
    emit window->showEventEditWidget(QPointF(120, 80), 3, "Buoy", "Checked");
    ASSERT_TRUE(editor->isVisible());
    QQuickItem* name = findItem(editor, "markNameField");
    ASSERT_NE(name, nullptr);
    EXPECT_EQ(name->property("text").toString(), "Buoy");
    name->setProperty("text", "Buoy 2");
    // The same number 3 arrives with a new position and the stored name. Neither may be taken
    // over: the typed "Buoy 2" stays and x remains 120, not 300.
    emit window->showEventEditWidget(QPointF(300, 200), 3, "Buoy", "Checked");
    EXPECT_EQ(name->property("text").toString(), "Buoy 2");
    EXPECT_DOUBLE_EQ(editor->x(), 120);
    call(editor, "hide");
    // Hiding forgets the mark: the number returns to -1 and the typed name is emptied.
    EXPECT_EQ(editor->property("number").toInt(), -1);
    EXPECT_EQ(name->property("text").toString(), QString());
}

TEST_F(ChartAreaControlsTest, TheCursorReadOutShowsPositionBearingAndDistance)
{
    QQuickItem* latitude = item("cursorLatitude");
    QQuickItem* bearing = item("cursorBearing");
    QQuickItem* distance = item("cursorDistance");
    ASSERT_TRUE(latitude && bearing && distance);
    emit window->cursorGeoPositionChanged(QGeoCoordinate(59.9, 10.7), 7.26, 1.0);
    // Bearings are padded to three whole digits and rounded to one decimal: 7.26 becomes 007.3,
    // and 245.04 below becomes 245.0.
    EXPECT_EQ(bearing->property("text").toString(), QStringLiteral("BRG 007.3\u00b0"));
    // Just the number is compared; the unit after it is left open.
    EXPECT_TRUE(distance->property("text").toString().startsWith("DIST 1.0 ")) << distance->property("text").toString().toStdString();
    // The zero text is what a read-out without a position would show, so any other text proves
    // that the coordinate arrived.
    EXPECT_NE(latitude->property("text").toString(), QStringLiteral("00\u00b000.000"));
    emit window->cursorGeoPositionChanged(QGeoCoordinate(59.9, 10.7), 245.04, 12.34);
    EXPECT_EQ(bearing->property("text").toString(), QStringLiteral("BRG 245.0\u00b0"));
}

TEST_F(ChartAreaControlsTest, TheScaleSelectorSetsBestFixedAndListedScales)
{
    QQuickItem* combo = item("comboboxScale");
    QQuickItem* main = item("main");
    ASSERT_TRUE(combo && main);
    // Asks the chart item itself for its scale, not the text of the selector. It gives 0 if the
    // call fails, which none of the expected scales equals.
    auto scaleOf = [&] {
        double scale = 0;
        QMetaObject::invokeMethod(main, "sceneScale", Q_RETURN_ARG(double, scale));
        return scale;
    };
    QMetaObject::invokeMethod(main, "setSceneScale", Q_ARG(double, 22000.0));
    // The item reports its scale with the next frame.
    QQuickItem* text = findItem(combo, "scaleText");
    ASSERT_NE(text, nullptr);
    EXPECT_TRUE(ecs_test::waitUntil([&] { return text->property("text").toString() == "1 : 22 000"; }, 5000))
        << text->property("text").toString().toStdString();

    call(combo, "openList");
    QQuickItem* list = findItem(combo, "scaleList");
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->property("count").toInt(), 21);
    // Nine rows of 30 are visible out of 21, so the list has to scroll: 270 units high for 630
    // units of rows.
    EXPECT_DOUBLE_EQ(list->height(), 9 * 30 * sf);
    screenshot("scale_selector_list");

    // The index counts from the top of the list, where entries 0 and 1 are the best and fixed
    // scale choices used below. Choosing also closes the list.
    call(combo, "choose", {5});
    EXPECT_DOUBLE_EQ(scaleOf(), 4000);
    EXPECT_FALSE(list->isVisible());

    // Far from every chart the window has no best scale: the scale stays.
    auto* sdkMain = g_chartAreaControlsApp->sdk->scene("main").get();
    QGeoCoordinate centre;
    // Kept so that the chart can be moved back once the remote position has been tested.
    ASSERT_TRUE(sdkMain->getSceneCenter(centre));
    sdkMain->setSceneCenter(QGeoCoordinate(-40.0, -150.0));
    // Confirms the premise of the next step: not-a-number is how the window says that it has no
    // best scale here.
    ASSERT_TRUE(std::isnan(window->getSceneBestScale(main)));
    call(combo, "choose", {0});
    EXPECT_DOUBLE_EQ(scaleOf(), 4000);
    sdkMain->setSceneCenter(centre);

    // "Fix Scale" follows the fixed display scale.
    EXPECT_FALSE(combo->property("fixed").toBool());
    call(combo, "choose", {1});
    // Compared with the stored setting, not with a constant: the control counts as fixed when the
    // stored scale is not zero.
    EXPECT_EQ(combo->property("fixed").toBool(),
              App::GetInstance()->GetSettings()->chartSettings()->getSetting(
                  velmora::ecs::settings::ChartSettings::FIX_CHART_SCALE).toDouble() != 0.0);
    // Releasing the fixed scale through the window must reach the control too, and leaves later
    // tests free to change the scale.
    window->setChartFixScaleEnabled(false);
    EXPECT_FALSE(combo->property("fixed").toBool());
}

TEST_F(ChartAreaControlsTest, HoveringTheChartReadsOutPositionBearingAndDistance)
{
    QQuickItem* main = item("main");
    ASSERT_NE(main, nullptr);
    auto* ownShip = App::GetInstance()->GetOwnShip();
    ASSERT_NE(ownShip, nullptr);
    QSignalSpy readOut(window, &VLMWindow::cursorGeoPositionChanged);
    const QPointF local(300, 200);
    // Mouse events take window coordinates, so the point inside the chart item is mapped first.
    QTest::mouseMove(window, main->mapToScene(local).toPoint());
    ASSERT_TRUE(ecs_test::waitUntil([&] { return readOut.count() > 0; }, 5000));
    // One movement may give several signals; the last one belongs to the final pointer position.
    const auto last = readOut.takeLast();
    const QGeoCoordinate position = last.at(0).value<QGeoCoordinate>();
    QPointF expected;
    // Conversion 4 turns a point of the scene into geographic degrees, with longitude in x and
    // latitude in y.
    ASSERT_TRUE(g_chartAreaControlsApp->sdk->scene("main")->convertCoordinate(4, local, expected));
    EXPECT_NEAR(position.longitude(), expected.x(), 1e-9);
    EXPECT_NEAR(position.latitude(), expected.y(), 1e-9);
    EXPECT_DOUBLE_EQ(last.at(1).toDouble(), ownShip->position().azimuthTo(position));
    // QGeoCoordinate measures in metres, and a nautical mile is 1852 of them: 3704 m reads as 2.0.
    EXPECT_DOUBLE_EQ(last.at(2).toDouble(), ownShip->position().distanceTo(position) / 1852.0);
}

TEST_F(ChartAreaControlsTest, TheZoomRectangleIsDrawnWhileDragging)
{
    QQuickItem* main = item("main");
    ASSERT_NE(main, nullptr);
    window->activateState(velmora::ecs::gui::ZoomToolStateType);
    const QPoint from = main->mapToScene(QPointF(300, 200)).toPoint();
    // The button stays down across both moves, so they count as one drag whose rectangle grows to
    // 320 by 180 pixels.
    QTest::mousePress(window, Qt::LeftButton, {}, from);
    QTest::mouseMove(window, from + QPoint(150, 100));
    QTest::mouseMove(window, from + QPoint(320, 180));
    auto* layer = dynamic_cast<platform::ZoomToolLayerStandIn*>(g_chartAreaControlsApp->sdk->scene("main")->layer(VLMWindow::ZoomToolLayer));
    ASSERT_NE(layer, nullptr);
    // The rectangle is held by its four corners, and it has to be on the layer before the button
    // is released.
    EXPECT_EQ(layer->rectangle().size(), 4u);
    ASSERT_TRUE(ecs_test::waitUntil([&] { return !window->grabWindow().isNull(); }, 2000));
    screenshot("zoom_rectangle");
    // Too small to zoom: the release leaves the scale, and the tool hands back.
    QTest::mouseRelease(window, Qt::LeftButton, {}, from + QPoint(20, 10));
    window->deactivateState();
    // Leaving the tool must bring the window back to its viewing state, where the other tests
    // expect it.
    EXPECT_EQ(window->getCurrentStateType(), velmora::ecs::gui::ViewingStateType);
}

TEST_F(ChartAreaControlsTest, ScaleStepsFollowTheList)
{
    QQuickItem* main = item("main");
    ASSERT_NE(main, nullptr);
    auto scaleOf = [&] {
        double scale = 0;
        QMetaObject::invokeMethod(main, "sceneScale", Q_RETURN_ARG(double, scale));
        return scale;
    };
    struct Case {
        double start;
        bool larger;
        double expected;
    };
    // A step goes to the nearest listed scale strictly beyond the current one: 22000 goes down to
    // 12000 or up to 25000. At the ends it stays, so 500 remains 500 and 100000000 remains as it
    // is. A start below the list, 300, goes to 500 in both directions.
    const Case cases[] = {
        {600, false, 500},        {500, false, 500},       {300, false, 500},          {22000, false, 12000},
        {22000, true, 25000},     {500, true, 1000},       {300, true, 500},           {100000000, true, 100000000},
    };
    for (const Case& c : cases) {
        QMetaObject::invokeMethod(main, "setSceneScale", Q_ARG(double, c.start));
        // The tolerance is relative, since the scales span from hundreds to a hundred million: at
        // 22000 it is 0.022.
        ASSERT_NEAR(scaleOf(), c.start, 1e-6 * c.start);
        if (c.larger) {
            emit window->increaseSceneScale("main");
        } else {
            emit window->decreaseSceneScale("main");
        }
        // Read straight after the signal, without waiting, so the step has to be done by the time
        // the emit returns.
        EXPECT_NEAR(scaleOf(), c.expected, 1e-6 * c.expected) << c.start << (c.larger ? " larger" : " smaller");
    }
}

// Course-up and leg-up are reached by the orientation button of the single-action column: each
// click stores the next orientation, and the chart turns with the own ship's next heading.
TEST_F(ChartAreaControlsTest, TheOrientationButtonStepsTheOrientationAndTurnsTheChart)
{
    QQuickItem* button = item("buttonCourse");
    ASSERT_NE(button, nullptr);
    ASSERT_TRUE(button->isVisible());
    auto* ecs = App::GetInstance()->GetSettings()->ecsSettings();
    auto* voyage = App::GetInstance()->GetVoyageProcessor();
    auto* ownShip = App::GetInstance()->GetOwnShip();
    ASSERT_TRUE(ecs && voyage && ownShip);
    auto* main = g_chartAreaControlsApp->sdk->scene("main").get();
    // A known start for the table below: orientation 0 and heading 0, so that the first click must
    // lead to 1.
    ecs->setSetting(EcsSettings::MOTION_MODE, 0, false);
    ecs->setSetting(EcsSettings::CHART_ORIENTATION, 0, false);
    ownShip->setHdg(0.0, 0.0);
    ASSERT_DOUBLE_EQ(main->getRotation(), 0.0);
    const QPoint centre = button->mapToScene(QPointF(button->width() / 2, button->height() / 2)).toPoint();

    struct Case {
        bool voyageActive;
        int orientation;
        const char* icon;
        double heading;
        // Not-a-number means that the rotation is not checked for that case.
        double rotation;
    };
    // The cases build on each other, as every click starts from the orientation the previous one
    // stored. Without a voyage the cycle is 1, 2, 0; with one it is 1, 2, 3, 0. Headings differ
    // from case to case, so a rotation left from the case before cannot pass for a new one.
    const Case cases[] = {
        {false, 1, "Cup.png", 40.0, -40.0},   // course-stabilised up turns to the heading
        {false, 2, "Course.png", 75.0, -75.0}, // course-up follows it
        {false, 0, "N.png", 80.0, 0.0},        // leg-up needs a voyage: back to north-up
        {true, 1, "Cup.png", 120.0, -120.0},
        {true, 2, "Course.png", 130.0, -130.0},
        {true, 3, "M.png", 140.0, std::nan("")}, // leg-up: the leg's direction, not the heading
        {true, 0, "N.png", 150.0, 0.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.orientation);
        // Set before the click, because the click decides whether orientation 3 can be reached.
        voyage->setIsVoyageActivated(c.voyageActive);
        QTest::mouseClick(window, Qt::LeftButton, {}, centre);
        EXPECT_EQ(ecs->getSetting(EcsSettings::CHART_ORIENTATION).toInt(), c.orientation);
        EXPECT_TRUE(button->property("source").toString().endsWith(c.icon))
            << button->property("source").toString().toStdString();
        ownShip->setHdg(c.heading, 0.0);
        if (!std::isnan(c.rotation)) {
            // The rotation is the negative heading: heading 040 turns the chart by -40, which puts
            // the bow at the top.
            EXPECT_TRUE(ecs_test::waitUntil([&] { return main->getRotation() == c.rotation; }, 5000))
                << main->getRotation();
        }
    }
    screenshot("orientation_north_up_again");
    voyage->setIsVoyageActivated(false);
    ownShip->setHdg(0.0, 0.0);
}

// The map line under the scale names the ENC in use; its tooltip says so in words.
TEST_F(ChartAreaControlsTest, TheScaleBoxsMapLineHasTheEncInUseTooltip)
{
    QQuickItem* line = item("scaleEnc");
    ASSERT_NE(line, nullptr);
    ASSERT_TRUE(line->isVisible());
    auto* tooltips = App::GetInstance()->GetGui()->m_tooltipController;
    ASSERT_NE(tooltips, nullptr);
    tooltips->setEnabled(true);
    QObject* attached = nullptr;
    // The tooltip of a QML item is an attached object among its plain children, not its visual
    // ones. Its C++ type is private to Qt, so it is recognised by class name.
    for (QObject* child : line->children()) {
        if (QByteArray(child->metaObject()->className()).contains("ToolTipAttached")) {
            attached = child;
        }
    }
    ASSERT_NE(attached, nullptr) << "no tooltip on the map line";
    EXPECT_EQ(attached->property("text").toString(),
              tooltips->getAbbrevStr(velmora::ecs::gui::TooltipController::ENC_IN_USE));
    EXPECT_FALSE(attached->property("text").toString().isEmpty());
    QTest::mouseMove(window, line->mapToScene(QPointF(line->width() / 2, line->height() / 2)).toPoint());
    EXPECT_TRUE(ecs_test::waitUntil([&] { return attached->property("visible").toBool(); }, 5000));
    screenshot("scale_box_enc_tooltip");
    // Moving the pointer off the line has to hide the tooltip again.
    QTest::mouseMove(window, QPoint(300, 300));
    EXPECT_TRUE(ecs_test::waitUntil([&] { return !attached->property("visible").toBool(); }, 5000));
    // Switched off again for the tests that share this application.
    tooltips->setEnabled(false);
}

} // namespace

#include "ChartAreaControlsTest.moc"
