/*
 * Drives the running application's main window and checks the grounding check as a user sees it:
 * chart and strip, hazard page, settings and filter pages, indication group. One application is
 * started for the suite and shared by the tests, so a setting changed in one test is still in
 * force in the next unless it is put back. Tests set a fix or a setting, wait until the QML items
 * or the chart scene follow, then read item properties or click at an item's place in the window.
 * Items are found by object name. After each test the collected QML warnings must be empty, and
 * screenshots are written when ECS_SCREENSHOT_DIR is set.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include <QDir>
#include <QImage>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QTest>

#include "GUI/Alerts/alertsmodel.h"
#include "GUI/GroundCheck/GroundCheckWidgetModel.h"
#include "GUI/GuiBase.h"
#include "GUI/Settings/SettingsModel.h"
#include "GUI/Settings/SettingsNode.h"
#include "GroundingCheck/GroundingCheck.h"
#include "QmlWarnings.h"
#include "SensorRoad.h"
#include "Settings/ChartSettings.h"
#include "Settings/EcsSettings.h"
#include "Settings/GroundingCheckSettings.h"
#include "Settings/Settings.h"
#include "Settings/VesselSettings.h"
#include "scene/SdkScene.h"
#include "sdk/IScene.h"

using velmora::ecs::App;
using velmora::ecs::GroundingCheck;
using velmora::ecs::gui::GroundCheckWidgetModel;
using velmora::ecs::gui::SettingsNode;
using CS = velmora::ecs::settings::ChartSettings;
using ES = velmora::ecs::settings::EcsSettings;
using GCS = velmora::ecs::settings::GroundingCheckSettings;
using VS = velmora::ecs::settings::VesselSettings;

namespace {

QQuickWindow* window() { return App::GetInstance()->GetGui()->getQuickWindow(0); }

// Depth-first search over the visual children. The root itself is not compared, and a null root
// gives null, so a search below a missing item simply finds nothing. With duplicate names the
// first one met in that order wins.
QQuickItem* findItem(QQuickItem* root, const QString& name)
{
    if (root == nullptr) {
        return nullptr;
    }
    for (QQuickItem* child : root->childItems()) {
        if (child->objectName() == name) {
            return child;
        }
        if (QQuickItem* found = findItem(child, name)) {
            return found;
        }
    }
    return nullptr;
}

// Looks the item up afresh on each call, so a wait condition that uses it also sees items the QML
// creates only while the wait is running.
QQuickItem* item(const QString& name) { return findItem(window()->contentItem(), name); }

void screenshot(const QString& name)
{
    const QString dir = qEnvironmentVariable("ECS_SCREENSHOT_DIR");
    // An unset and an empty variable are treated alike: no directory is made and no window is
    // grabbed.
    if (dir.isEmpty()) {
        return;
    }
    QDir().mkpath(dir);
    // An image that can't be saved fails the test but does not stop it, so the checks after the
    // screenshot still run.
    EXPECT_TRUE(window()->grabWindow().save(dir + "/" + name + ".png")) << name.toStdString();
}

// Unlike findItem this tests the node itself before its children. Matching the end of the source
// lets the caller leave out whatever path or scheme stands in front of the file name.
SettingsNode* nodeWithSource(SettingsNode* node, const QString& ending)
{
    if (node == nullptr) {
        return nullptr;
    }
    if (node->property("source").toString().endsWith(ending)) {
        return node;
    }
    for (uint i = 0; i < node->getChildrenCount(); ++i) {
        if (SettingsNode* found = nodeWithSource(node->getChild(i), ending)) {
            return found;
        }
    }
    return nullptr;
}

class GroundCheckPagesTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        // Installed before the application starts, so that warnings raised while the QML is first
        // loaded can be caught too.
        ecs_test::QmlWarnings::install();
        road = new ecs_test::SensorRoad;
        road->app.start([] { return App::GetInstance()->groundingCheck() != nullptr; });
        auto* settings = App::GetInstance()->GetSettings();
        settings->vesselSettings()->setSetting(VS::VESSEL_CCRP_A, 40.0, false);
        settings->vesselSettings()->setSetting(VS::VESSEL_CCRP_B, 10.0, false);
        settings->vesselSettings()->setSetting(VS::VESSEL_CCRP_C, 6.0, false);
        settings->vesselSettings()->setSetting(VS::VESSEL_CCRP_D, 6.0, false);
        settings->ecsSettings()->setSetting(ES::UKC_MANAGEMENT_ENABLED, false, false);
        // The indication group test reads this value back as the text "10.0"; change the two
        // together.
        settings->chartSettings()->setSetting(CS::SAFETY_DEPTH, 10.0, false);
        settings->chartSettings()->setSetting(CS::SAFETY_CONTOUR, 11.0, false);
        settings->chartSettings()->setSetting(CS::OWNSHIP_VELOCITY_VECTOR_LENGTH, 360, false);
        auto* gc = settings->groundingCheckSettings();
        gc->setSetting(GCS::GUARD_ZONE_ANGLE, 30.0, false);
        gc->setSetting(GCS::DRAW_SECTOR, true, false);
        gc->setSetting(GCS::DRAW_ALERT_BEAMS, true, false);
        gc->setSetting(GCS::DISTANCE_TYPE, 0, false);
        gc->setSetting(GCS::DISTANCE_TIME_VALUE, 6.0, false);
    }
    static void TearDownTestSuite()
    {
        // The application goes first and the warning capture last, so the capture is still in
        // place while the QML is being destroyed.
        delete road;
        road = nullptr;
        ecs_test::QmlWarnings::remove();
    }
    void TearDown() override
    {
        // Delivers pending events first, so that a warning they raise counts against the test that
        // caused it and not against the next one.
        QCoreApplication::processEvents();
        const QStringList warnings = ecs_test::QmlWarnings::take();
        EXPECT_TRUE(warnings.isEmpty()) << warnings.join("\n").toStdString();
    }

    // The cast gives null if the application holds another implementation of the check.
    static GroundingCheck* check() { return dynamic_cast<GroundingCheck*>(App::GetInstance()->groundingCheck()); }
    static platform::SdkScene* mainScene()
    {
        IScene* scene = App::GetInstance()->GetGui()->getScene("main");
        return scene == nullptr ? nullptr : dynamic_cast<platform::SdkScene*>(scene->getSDKScene());
    }
    // Under way north on the rock, and the check of this fix shown.
    static void sailTowardsTheRock()
    {
        auto* own = road->ownShip();
        own->setRMS(0.0);
        own->setSog(12.0);
        own->setStw(12.0, 0.0);
        own->setCog(0.0);
        own->setHdg(0.0, 0.0);
        // The spy must exist before the position is set, or a signal sent during that call would
        // be missed and the wait below would run out.
        QSignalSpy hazards(App::GetInstance()->GetGui()->m_groundCheckWidgetModel, &GroundCheckWidgetModel::newHazards);
        own->SetPosition(59.850, 10.7085, 0.0f, 0.0f, 0.0, 0.0);
        check()->waitForJobs();
        // The assertion returns from this helper only, which is why it has to be void; a calling
        // test carries on after it.
        ASSERT_TRUE(ecs_test::waitUntil([&] { return hazards.count() > 0; }));
    }

    // Shared by the tests of the suite, and valid only between SetUpTestSuite and
    // TearDownTestSuite.
    static ecs_test::SensorRoad* road;
};

ecs_test::SensorRoad* GroundCheckPagesTest::road = nullptr;

TEST_F(GroundCheckPagesTest, TheChartAndTheStripShowTheCheck)
{
    sailTowardsTheRock();
    ASSERT_NE(mainScene(), nullptr);
    mainScene()->setScale(12000);
    mainScene()->setSceneCenter(QGeoCoordinate(59.856, 10.7085));
    auto* strip = item("groundCheckWidget");
    ASSERT_NE(strip, nullptr);
    // The course set by the helper reaches the text through the model and its binding, so it is
    // waited for instead of read at once.
    ASSERT_TRUE(ecs_test::waitUntil([] { return item("groundCheckCourse")->property("text").toString() == "0.0\u00B0"; }));
    // Hazards of both kinds: the rock in the manoeuvre zone, depth areas beside it.
    const auto& hazards = App::GetInstance()->GetGui()->m_groundCheckWidgetModel->hazards();
    bool inZone = false, beside = false;
    for (const auto& h : hazards) {
        inZone = inZone || h.inManeurZone;
        beside = beside || !h.inManeurZone;
    }
    EXPECT_TRUE(inZone);
    EXPECT_TRUE(beside);
    // The condition never holds, so this just keeps waiting for the given 300 and lets the picture
    // settle before it is grabbed. The result is false by design and is ignored.
    ecs_test::waitUntil([] { return false; }, 300);
    screenshot("ground-check-chart-and-strip");
    // The strip alone, enlarged.
    const QString dir = qEnvironmentVariable("ECS_SCREENSHOT_DIR");
    if (!dir.isEmpty()) {
        // Item coordinates are mapped to the scene because the grab covers the whole window; the
        // aligned rectangle is widened to whole pixels, so no partly covered edge is cut off.
        const QRectF area = strip->mapRectToScene(QRectF(0, 0, strip->width(), strip->height()));
        const QImage image = window()->grabWindow().copy(area.toAlignedRect());
        // Four times the size in both directions, with Qt's default fast scaling, which repeats
        // pixels and does not blend them.
        EXPECT_TRUE(image.scaled(image.size() * 4).save(dir + "/ground-check-strip.png"));
    }
}

TEST_F(GroundCheckPagesTest, TheHazardPageHighlightsOnTheChart)
{
    sailTowardsTheRock();
    QVariant result;
    // Functions written in QML take and return QVariant, so the arguments and the result have to
    // be wrapped as such for the call to be matched.
    ASSERT_TRUE(QMetaObject::invokeMethod(window(), "showBasementWidget", Q_RETURN_ARG(QVariant, result),
                                          Q_ARG(QVariant, QStringLiteral("alertsWidget")), Q_ARG(QVariant, true)));
    QQuickItem* loader = item("alertsWidget");
    ASSERT_NE(loader, nullptr);
    // The named item is a loader whose "item" stays null until its content has been created; the
    // page's properties can be set only after that.
    ASSERT_TRUE(ecs_test::waitUntil([loader] { return loader->property("item").value<QObject*>() != nullptr; }));
    auto* page = loader->property("item").value<QObject*>();
    page->setProperty("showHazards", true);
    // The rows appear some time after the page is switched, so the first row is awaited before its
    // position is used.
    ASSERT_TRUE(ecs_test::waitUntil([] { return item("hazardLocation0") != nullptr; }));
    QQuickItem* location = item("hazardLocation0");
    // Mouse events take window coordinates, so the middle of the item is mapped out of its own
    // coordinate system first.
    const QPointF centre = location->mapToScene(QPointF(location->width() / 2, location->height() / 2));
    QTest::mouseClick(window(), Qt::LeftButton, Qt::NoModifier, centre.toPoint());
    ASSERT_TRUE(ecs_test::waitUntil([] { return mainScene()->highlighted() != nullptr; }));
    QVariant name;
    // Shows that the highlighted object is the expected rock, and not merely that something is
    // highlighted.
    ASSERT_TRUE(mainScene()->highlighted()->getAttribute(116, name));
    EXPECT_EQ(name.toString(), "Kvitskjaer");
    ecs_test::waitUntil([] { return false; }, 300);
    screenshot("ground-check-hazard-page");
    QQuickItem* back = item("hazardBack");
    ASSERT_NE(back, nullptr);
    const QPointF backCentre = back->mapToScene(QPointF(back->width() / 2, back->height() / 2));
    QTest::mouseClick(window(), Qt::LeftButton, Qt::NoModifier, backCentre.toPoint());
    // Going back has two effects: the highlight leaves the chart, and the page resets the
    // showHazards property that this test set.
    EXPECT_TRUE(ecs_test::waitUntil([] { return mainScene()->highlighted() == nullptr; }));
    EXPECT_FALSE(page->property("showHazards").toBool());
}

TEST_F(GroundCheckPagesTest, TheSettingsPagesAreBuilt)
{
    auto* model = App::GetInstance()->GetGui()->m_settingsModel;
    ASSERT_NE(model, nullptr);
    QVariant result;
    ASSERT_TRUE(QMetaObject::invokeMethod(window(), "showBasementWidget", Q_RETURN_ARG(QVariant, result),
                                          Q_ARG(QVariant, QStringLiteral("Settings")), Q_ARG(QVariant, true)));
    // The node is looked up by the page it shows, so the test does not depend on where it stands
    // in the settings tree.
    SettingsNode* node = nodeWithSource(model->getRootNode(), "Alarms/GroundCheck.qml");
    ASSERT_NE(node, nullptr);
    model->changeNode(node);
    ASSERT_TRUE(ecs_test::waitUntil([] { return item("groundCheckSettingsPage") != nullptr; }));
    EXPECT_EQ(item("gcCatzoc")->property("text").toString(), "CATZOC=6.Survey category ZOC U. RMS N/D");
    screenshot("ground-check-settings");
    // The safety values follow the chosen depth unit.
    auto* ecs = App::GetInstance()->GetSettings()->ecsSettings();
    // Kept so that the user's unit can be put back below; the tests that follow read texts from
    // the same settings.
    const QVariant depthUnit = ecs->getSetting(velmora::ecs::settings::EcsSettings::UNITS_DEPTH);
    ecs->setSetting(velmora::ecs::settings::EcsSettings::UNITS_DEPTH, 0, false);
    // Unit 0 must end the text in " m" and unit 1 in " ft". The text is printed on failure to show
    // what was there when the wait ran out.
    EXPECT_TRUE(ecs_test::waitUntil([] { return item("gcSafetyValue1")->property("text").toString().endsWith(" m"); }))
        << item("gcSafetyValue1")->property("text").toString().toStdString();
    ecs->setSetting(velmora::ecs::settings::EcsSettings::UNITS_DEPTH, 1, false);
    EXPECT_TRUE(ecs_test::waitUntil([] { return item("gcSafetyValue1")->property("text").toString().endsWith(" ft"); }))
        << item("gcSafetyValue1")->property("text").toString().toStdString();
    ecs->setSetting(velmora::ecs::settings::EcsSettings::UNITS_DEPTH, depthUnit, false);
    model->changeNode(QStringLiteral("GcFilter"));
    ASSERT_TRUE(ecs_test::waitUntil([] { return item("alarmFilterPage") != nullptr; }));
    // The safety-contour box follows its key.
    auto* gc = App::GetInstance()->GetSettings()->groundingCheckSettings();
    gc->setSetting(GCS::FILTER_SAFETY_CONTOUR, false, false);
    EXPECT_TRUE(ecs_test::waitUntil([] { return !item("filterSafetyContour")->property("checked").toBool(); }));
    gc->setSetting(GCS::FILTER_SAFETY_CONTOUR, true, false);
    // A click on a group box sets every member, from a partly ticked group to all ticked and back.
    const GCS::E_GroundingCheckSettings members[] = {
        GCS::FILTER_ANCHORAGE_AREA,          GCS::FILTER_CAUTION_AREA,
        GCS::FILTER_MILLITARY_PRACTICE_AREA, GCS::FILTER_MARINE_FARM_CULTURE,
        GCS::FILTER_SEA_PLANE_LANDING_AREA,  GCS::FILTER_INSHORE_TRAFFIC_ZONE,
        GCS::FILTER_OFFSHORE_PRODUCTION_AREA, GCS::FILTER_RESTRICTED_AREA,
        GCS::FILTER_AREAS_TO_BE_AVIODED,     GCS::FILTER_PARTICULARLY_SENSITIVE_SEA_AREA,
        GCS::FILTER_SUBMARINE_TRANSIT_LANE,  GCS::FILTER_TRAFFIC_SEPARATION_ZONE};
    for (const auto key : members) {
        // Exactly one of the twelve members is on, which is what makes the group box partly
        // ticked.
        gc->setSetting(key, key == GCS::FILTER_CAUTION_AREA, false);
    }
    QQuickItem* group = item("filterSpecialAreas");
    ASSERT_NE(group, nullptr);
    ASSERT_TRUE(ecs_test::waitUntil([group] { return group->property("checkState").toInt() == Qt::PartiallyChecked; }));
    auto clickGroup = [group] {
        // Half the height is used for x as well as y, so the click lands near the left end of the
        // item and not in the middle of its width.
        const QPointF centre = group->mapToScene(QPointF(group->height() / 2, group->height() / 2));
        QTest::mouseClick(group->window(), Qt::LeftButton, Qt::NoModifier, centre.toPoint());
    };
    clickGroup();
    // The stored settings are examined, not the boxes, so this proves that the click was written
    // through.
    EXPECT_TRUE(ecs_test::waitUntil([gc, &members] {
        return std::all_of(std::begin(members), std::end(members), [gc](auto key) { return gc->getSetting(key).toBool(); });
    }));
    clickGroup();
    EXPECT_TRUE(ecs_test::waitUntil([gc, &members] {
        return std::none_of(std::begin(members), std::end(members), [gc](auto key) { return gc->getSetting(key).toBool(); });
    }));
    // Switches the members on again, so that the screenshot and later tests do not start from an
    // emptied filter.
    for (const auto key : members) {
        gc->setSetting(key, true, false);
    }
    screenshot("ground-check-filter");
}

TEST_F(GroundCheckPagesTest, TheIndicationGroupFollowsAndSwitchesTheSettings)
{
    auto* gc = App::GetInstance()->GetSettings()->groundingCheckSettings();
    QQuickItem* sector = item("gcSectorButton");
    ASSERT_NE(sector, nullptr);
    gc->setSetting(GCS::DRAW_SECTOR, true, false);
    // Full opacity stands for a setting that is on and 0.5 for one that is off. The wait makes
    // sure the button shows the on state before the click turns it off.
    ASSERT_TRUE(ecs_test::waitUntil([sector] { return sector->opacity() == 1.0; }));
    const QPointF centre = sector->mapToScene(QPointF(sector->width() / 2, sector->height() / 2));
    QTest::mouseClick(window(), Qt::LeftButton, Qt::NoModifier, centre.toPoint());
    EXPECT_TRUE(ecs_test::waitUntil([gc] { return !gc->getSetting(GCS::DRAW_SECTOR).toBool(); }));
    EXPECT_TRUE(ecs_test::waitUntil([sector] { return sector->opacity() == 0.5; }));
    gc->setSetting(GCS::FILTER_NAVIGATIONAL_HAZARDS, false, false);
    EXPECT_TRUE(ecs_test::waitUntil([] { return item("gcNavHaz")->opacity() == 0.5; }));
    // The neighbouring indicator must stay lit, so that one filter dims only its own mark.
    EXPECT_EQ(item("gcSafeCnt")->opacity(), 1.0);
    gc->setSetting(GCS::FILTER_NAVIGATIONAL_HAZARDS, true, false);
    // Undoes the click, since the sector setting is shared with the chart tests.
    gc->setSetting(GCS::DRAW_SECTOR, true, false);
    EXPECT_TRUE(ecs_test::waitUntil([] { return item("gcNavHaz")->opacity() == 1.0; }));
    EXPECT_EQ(item("ukcSafetyDepth")->property("text").toString(), "10.0");
}

} // namespace
